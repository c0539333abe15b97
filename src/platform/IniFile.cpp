#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "platform/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <mutex>
#include <sys/stat.h>

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QStringView> sectionHeader(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.sliced(1, close - 1);
}

struct KeyLine
{
    QStringView key;
    QStringView value;
};

std::optional<KeyLine> keyLine(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.left(eq).trimmed().isEmpty())
        return std::nullopt;
    // The value is kept as written; readers trim what they need to.
    return KeyLine { line.left(eq).trimmed(), line.sliced(eq + 1) };
}

// The file's lines, each with the line break that ended it ("\r\n", "\n", or none for a last line without one), so
// a rewrite keeps every line it does not change byte for byte. A CR is part of the line break only before an LF: a
// value ending in CR keeps it.
struct Lines
{
    QStringList text;
    QStringList ends;

    // The line break new lines get: the file's first one, LF in a file without any.
    QString newline() const
    {
        for (const QString &end : ends) {
            if (!end.isEmpty())
                return end;
        }
        return QStringLiteral("\n");
    }

    void insert(qsizetype at, const QString &line)
    {
        // The line before gets a break of its own when it had none (the file's last line); a CR that ends it stays
        // its value's, so the break after it is a whole CR LF.
        if (at > 0 && ends[at - 1].isEmpty())
            ends[at - 1] = text[at - 1].endsWith(QLatin1Char('\r')) ? QStringLiteral("\r\n") : newline();
        ends.insert(at, newline());
        text.insert(at, line);
    }

    QString joined() const
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i)
            out += text[i] + ends[i];
        return out;
    }
};

Lines splitLines(const QString &content)
{
    Lines lines;
    qsizetype from = 0;
    while (from < content.size()) {
        const qsizetype lf = content.indexOf(QLatin1Char('\n'), from);
        if (lf < 0) {
            lines.text.append(content.mid(from));
            lines.ends.append(QString());
            break;
        }
        const bool cr = lf > from && content[lf - 1] == QLatin1Char('\r');
        lines.text.append(content.mid(from, lf - from - (cr ? 1 : 0)));
        lines.ends.append(cr ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        from = lf + 1;
    }
    return lines;
}

// The settings are read a value at a time, dozens in a row at start: the file's text is kept while the file is
// as it was when read (the same file, size and change time to the nanosecond; every write replaces the file, so a
// write anywhere shows), and each read then costs one look at the file instead of reading it whole.
struct CachedFile
{
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified {};
    QString text;
    IniFile::Encoding encoding = IniFile::Encoding::Missing;
};

std::mutex s_cacheMutex;
CachedFile s_cache;

// The decoded text of the file (empty when it is missing, too large or broken) and how it reads.
struct FileText
{
    IniFile::Encoding encoding = IniFile::Encoding::Missing;
    QString text;
};

FileText readFile(const QString &path)
{
    struct stat info = {};
    const bool known = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (known && info.st_size > IniFile::MaxFileBytes)
        return { IniFile::Encoding::Broken, QString() };
    const std::lock_guard lock(s_cacheMutex);
    if (known && s_cache.path == path && s_cache.device == info.st_dev && s_cache.inode == info.st_ino
        && s_cache.size == info.st_size && s_cache.modified.tv_sec == info.st_mtim.tv_sec
        && s_cache.modified.tv_nsec == info.st_mtim.tv_nsec)
        return { s_cache.encoding, s_cache.text };
    s_cache = CachedFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { known ? IniFile::Encoding::Unreadable : IniFile::Encoding::Missing, QString() };
    // Read one byte past the limit: a file that grew since the look above is still refused.
    const QByteArray bytes = file.read(IniFile::MaxFileBytes + 1);
    const IniFile::Decoded decoded = IniFile::decode(bytes);
    if (known && bytes.size() == info.st_size) {
        s_cache =
            CachedFile { path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, decoded.text, decoded.encoding };
    }
    return { decoded.encoding, decoded.text };
}

// A name beside path that holds no file yet: path + suffix, else path + suffix + ".1", ".2", ...
QString freeNameBeside(const QString &path, const QString &suffix)
{
    QString name = path + suffix;
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = path + suffix + QLatin1Char('.') + QString::number(n);
    return name;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Why a name or value cannot be held by the file, or an empty text when it can. A line break would end the line; a
// NUL makes the whole file one the reader refuses (see decode), so every setting would be lost.
QString unholdable(const QString &section, const QString &key, const QString &newValue)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(newValue) || section.contains(QLatin1Char(']'))
        || key.contains(QLatin1Char('=')) || key.trimmed().isEmpty())
        return QStringLiteral("设置值不能包含换行符。");
    if (section.contains(QChar(0)) || key.contains(QChar(0)) || newValue.contains(QChar(0)))
        return QStringLiteral("设置值不能包含空字符。");
    return QString();
}

} // namespace

namespace IniFile {

std::optional<QString> value(const QString &content, const QString &section, const QString &key)
{
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString &line : splitLines(content).text) {
        if (const auto header = sectionHeader(line)) {
            // Like the profile functions, only the first section of a name counts.
            if (inSection)
                return std::nullopt;
            inSection = !sectionSeen && sameName(*header, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = keyLine(line); kv && sameName(kv->key, key))
            return kv->value.toString();
    }
    return std::nullopt;
}

QString withValue(const QString &content, const QString &section, const QString &key, const QString &newValue)
{
    Lines lines = splitLines(content);
    const QString entry = key + QLatin1Char('=') + newValue;
    qsizetype sectionLine = -1;
    qsizetype lastEntryLine = -1;
    for (qsizetype i = 0; i < lines.text.size(); ++i) {
        if (const auto header = sectionHeader(lines.text[i])) {
            if (sectionLine >= 0)
                break;
            if (sameName(*header, section)) {
                sectionLine = i;
                lastEntryLine = i;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (const auto kv = keyLine(lines.text[i]); kv && sameName(kv->key, key)) {
            lines.text[i] = entry;
            return lines.joined();
        }
        if (!lines.text[i].trimmed().isEmpty())
            lastEntryLine = i;
    }
    if (sectionLine >= 0) {
        lines.insert(lastEntryLine + 1, entry);
    } else {
        lines.insert(lines.text.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        lines.insert(lines.text.size(), entry);
    }
    return lines.joined();
}

Decoded decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return { Encoding::Empty, QString() };
    if (bytes.size() > MaxFileBytes || bytes.contains('\0'))
        return { Encoding::Broken, QString() };
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return { Encoding::Utf8, text };
    // Valid GBK reads back to the same bytes; a byte sequence GBK does not hold comes back as "?".
    text = CodePage::fromAnsi(bytes);
    if (CodePage::toAnsi(text) == bytes)
        return { Encoding::Gbk, text };
    return { Encoding::Broken, QString() };
}

QString setAside(const QString &path)
{
    const QString target = freeNameBeside(path, QStringLiteral(".bad"));
    return QFile::rename(path, target) ? target : QString();
}

Encoding encodingOf(const QString &path)
{
    if (!QFileInfo::exists(path))
        return Encoding::Missing;
    return readFile(path).encoding;
}

QString read(const QString &path, const QString &section, const QString &key)
{
    return value(readFile(path).text, section, key).value_or(QString());
}

bool write(
    const QString &path, const QString &section, const QString &key, const QString &newValue, QString *errorMessage)
{
    if (const QString why = unholdable(section, key, newValue); !why.isEmpty()) {
        if (errorMessage)
            *errorMessage = why;
        return false;
    }
    const FileText current = readFile(path);
    if (current.encoding == Encoding::Unreadable) {
        // Writing now would replace the learner's settings, which could not be read, by this one value.
        if (errorMessage)
            *errorMessage = QStringLiteral("无法读取设置文件 %1，未写入。").arg(QFileInfo(path).fileName());
        return false;
    }
    if (current.encoding == Encoding::Broken) {
        // Keys are never added to a file that is not a settings file; the start-up check sets such a file aside.
        if (errorMessage)
            *errorMessage = QStringLiteral("设置文件 %1 已损坏，无法写入。").arg(QFileInfo(path).fileName());
        return false;
    }
    // The file is written only in a form its reader takes back with this value in it: a value that does not come
    // back as it is (half a surrogate pair, which UTF-8 cannot hold) or a file grown past the size the reader
    // accepts would lose the value or every setting.
    const QByteArray bytes = withValue(current.text, section, key, newValue).toUtf8();
    const Decoded written = decode(bytes);
    if (written.encoding != Encoding::Utf8 || value(written.text, section, key) != newValue) {
        if (errorMessage)
            *errorMessage =
                QStringLiteral("这个设置值无法保存在设置文件 %1 中，未写入。").arg(QFileInfo(path).fileName());
        return false;
    }
    if (current.encoding == Encoding::Gbk) {
        // A file carried over in GBK is rewritten in UTF-8; the original stays beside it, untouched.
        QFile original(path);
        if (!original.open(QIODevice::ReadOnly)
            || !DataFolder::writeFileAtomically(
                freeNameBeside(path, QStringLiteral(".gbk")), original.readAll(), errorMessage))
            return false;
    }
    return DataFolder::writeFileAtomically(path, bytes, errorMessage);
}

} // namespace IniFile
