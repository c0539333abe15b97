#include "platform/IniFile.h"

#include "platform/DataFolder.h"

#include <QFile>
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

QStringList splitLines(const QString &content)
{
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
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
};

std::mutex s_cacheMutex;
CachedFile s_cache;

QString readFile(const QString &path)
{
    struct stat info = {};
    const bool known = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    const std::lock_guard lock(s_cacheMutex);
    if (known && s_cache.path == path && s_cache.device == info.st_dev && s_cache.inode == info.st_ino
        && s_cache.size == info.st_size && s_cache.modified.tv_sec == info.st_mtim.tv_sec
        && s_cache.modified.tv_nsec == info.st_mtim.tv_nsec)
        return s_cache.text;
    s_cache = CachedFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    if (known && bytes.size() == info.st_size) {
        s_cache = CachedFile { path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, text };
    }
    return text;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

namespace IniFile {

std::optional<QString> value(const QString &content, const QString &section, const QString &key)
{
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString &line : splitLines(content)) {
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
    QStringList lines = splitLines(content);
    const QString entry = key + QLatin1Char('=') + newValue;
    qsizetype sectionLine = -1;
    qsizetype lastEntryLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto header = sectionHeader(lines[i])) {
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
        if (const auto kv = keyLine(lines[i]); kv && sameName(kv->key, key)) {
            lines[i] = entry;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        if (!lines[i].trimmed().isEmpty())
            lastEntryLine = i;
    }
    if (sectionLine >= 0) {
        lines.insert(lastEntryLine + 1, entry);
    } else {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString read(const QString &path, const QString &section, const QString &key)
{
    return value(readFile(path), section, key).value_or(QString());
}

bool write(
    const QString &path, const QString &section, const QString &key, const QString &newValue, QString *errorMessage)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(newValue) || section.contains(QLatin1Char(']'))
        || key.contains(QLatin1Char('=')) || key.trimmed().isEmpty()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("设置值不能包含换行符。");
        return false;
    }
    return DataFolder::writeFileAtomically(
        path, withValue(readFile(path), section, key, newValue).toUtf8(), errorMessage);
}

} // namespace IniFile
