#pragma once

#include <QtGlobal>

#include <compare>

// A version as major.minor.revision, compared field by field as whole numbers (7.0.10 is newer than 7.0.9).
struct VersionNumber
{
    qint64 major = 0;
    qint64 minor = 0;
    qint64 revision = 0;

    auto operator<=>(const VersionNumber &) const = default;
};

// The program's own version, taken from the build (the project version in CMakeLists.txt).
namespace ProgramVersion {
VersionNumber current();
} // namespace ProgramVersion
