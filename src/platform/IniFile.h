#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The settings file with the Windows profile semantics the program relies on: section and key names match
// without regard to letter case, a missing file, section or key reads as "", other lines and comments are kept
// as they were (each with its own line break), and each write replaces the file atomically. The file is UTF-8; a
// file carried over in GBK is read as GBK and rewritten in UTF-8 at its first write, its original kept beside it as
// "<name>.gbk". A file that is neither, holds NUL bytes or is over MaxFileBytes is broken: it reads as empty and
// is never written to (setAside() moves it out of the way).
namespace IniFile {

// Larger files are not settings files: reading them whole would only cost time and memory.
constexpr qint64 MaxFileBytes = 1024 * 1024;

enum class Encoding
{
    Missing,
    Empty,
    Utf8,
    Gbk,
    Broken,
    // There, but this process may not read it (permissions): never written over.
    Unreadable,
};

struct Decoded
{
    Encoding encoding = Encoding::Missing;
    QString text;
};

// How the bytes of a settings file read: empty, UTF-8, else GBK, else broken (NUL bytes, too long, neither).
Decoded decode(QByteArrayView bytes);
// What the file at path is (Missing when there is none).
Encoding encodingOf(const QString &path);
// Moves the file at path to "<path>.bad" (or "<path>.bad.1", ... when that is taken, so nothing is lost) and
// returns the new name, or an empty text when it could not be moved.
QString setAside(const QString &path);

// The raw value (untrimmed, uncut) of key in section, or nullopt when the section or key is missing.
std::optional<QString> value(const QString &content, const QString &section, const QString &key);
// content with key = value set in section (section and key created at the end when missing).
QString withValue(const QString &content, const QString &section, const QString &key, const QString &value);

QString read(const QString &path, const QString &section, const QString &key);
// Refuses (false with a message) names or values holding line breaks or NUL, section names holding "]", a value the
// file cannot give back as it is (half a surrogate pair) or that would make it larger than MaxFileBytes, and a broken
// file: nothing is ever written in a form the reader refuses. False with a message too when the file cannot be
// written (a full disk). After every refusal or failure the file stays as it was.
bool write(const QString &path,
    const QString &section,
    const QString &key,
    const QString &value,
    QString *errorMessage = nullptr);

} // namespace IniFile
