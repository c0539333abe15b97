#pragma once

#include <QtGlobal>

// What the old program read of the running Windows version. Linux answers with a platform id that belongs to
// neither Windows family; tests inject other answers.
struct OsVersionInfo
{
    quint32 packedVersion = 0; // major in the lowest byte, minor in the next
    int platformId = 0; // 1 = 9x family, 2 = NT family, anything else = another platform
    int extendedMinor = 0; // minor version of the extended version record
};

class OsVersionProvider
{
public:
    virtual ~OsVersionProvider() = default;
    virtual OsVersionInfo query() const = 0;

    // The provider start-up asks; nullptr restores the one for this platform.
    static const OsVersionProvider &current();
    static void setCurrent(const OsVersionProvider *provider);
};

class LinuxOsVersionProvider final : public OsVersionProvider
{
public:
    OsVersionInfo query() const override { return {}; }
};
