#pragma once

#include <QString>

#include <optional>

// The settings file with the Windows profile semantics the program relies on: section and key names match
// without regard to letter case, a missing file, section or key reads as "", other lines and comments are kept
// as they were, and each write replaces the file atomically. The file is UTF-8.
namespace IniFile {

// The raw value (untrimmed, uncut) of key in section, or nullopt when the section or key is missing.
std::optional<QString> value(const QString &content, const QString &section, const QString &key);
// content with key = value set in section (section and key created at the end when missing).
QString withValue(const QString &content, const QString &section, const QString &key, const QString &value);

QString read(const QString &path, const QString &section, const QString &key);
// Refuses (false with a message) names or values holding line breaks, and section names holding "]".
bool write(const QString &path,
    const QString &section,
    const QString &key,
    const QString &value,
    QString *errorMessage = nullptr);

} // namespace IniFile
