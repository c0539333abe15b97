/*
 * Builds file paths out of scene names, sentence texts and typed names, and tests or creates
 * folders. Both component cleaners work in the same order: drop or replace characters, limit the
 * length, then look for a name that ended up empty, "." or "..", because dropping characters can
 * leave one. The path builders clean each level separately and join the levels with "/"
 * afterwards, so a separator inside a name cannot add a level. Of the built paths, the recording
 * path is also tested with staysInside, which compares link-resolved forms. No state is kept
 * between calls.
 */
#include "library/PathRules.h"

#include "platform/NameComponent.h"
#include "startup/ModPublic.h"

#include <QDir>
#include <QFileInfo>

namespace PathRules {

namespace {

bool isUnholdable(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

QString replaceEach(QString text, QStringView chars, QChar with)
{
    // One character replaces one character, so the length and all positions stay as they were.
    for (QChar &c : text) {
        if (chars.contains(c))
            c = with;
    }
    return text;
}

// The absolute, clean form of a path with the longest existing start resolved through its links.
QString resolved(const QString &path)
{
    QString clean = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
    QString existing = clean;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash < 0)
            return clean;
        // Moves the last missing level from existing to the front of rest. With only "/a" present,
        // "/a/b/c" ends as existing "/a" and rest "/b/c". An empty existing means that even the
        // first level is missing, and the root is used instead.
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing.isEmpty() ? QStringLiteral("/") : existing).canonicalFilePath();
    return canonical.isEmpty() ? clean : QDir::cleanPath(canonical + rest);
}

// A recording name component: Linux holds every character but "/" and NUL, so besides what the recording rule
// makes blanks only control characters go and "/" and "\" become blanks; a colon in a lesson title stays.
QString cleanRecordingComponent(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            continue;
        out += (c == u'/' || c == u'\\') ? QChar(u' ') : c;
    }
    out = limitNameComponent(out);
    // Tested after the loop because dropped control characters can turn a harmless looking name
    // into "..", for instance a dot, a control character and another dot.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}

} // namespace

QString cleanNameComponent(const QString &name, const QString &replacement)
{
    return cleanNameComponent(name, replacement, QString());
}

QString cleanNameComponent(const QString &name, const QString &replacement, const QString &extension)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            continue;
        if (isUnholdable(c))
            out += replacement;
        else
            out += c;
    }
    out = ::limitNameComponent(out, extension);
    // The limited name already ends in the extension, so the test looks at the part before it. A
    // name of ".." with ".mp3" has the stem ".." and becomes "_.mp3".
    const QStringView stem = QStringView(out).chopped(extension.size());
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        return QStringLiteral("_") + extension;
    return out;
}

QString defaultMp3Folder(const QString &home)
{
    return QDir::cleanPath((home.isEmpty() ? QDir::homePath() : home) + QStringLiteral("/MarvolenMP3"));
}

bool makeFolders(const QString &folder)
{
    return !folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

bool isAbsolutePath(const QString &path)
{
    return path.startsWith(u'/');
}

bool staysInside(const QString &folder, const QString &path)
{
    const QString base = resolved(folder);
    const QString target = resolved(path);
    // The closing "/" keeps a sibling with the same beginning out: "/rec2/a" does not start with
    // "/rec/". A root folder already ends in "/" and gets no second one.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    return target.startsWith(prefix) && target.size() > prefix.size();
}

QString swapExtension(const QString &path, const QString &from, const QString &to)
{
    // Without a "/" lastIndexOf gives -1, so nameStart is 0 and the whole path is the file name.
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const QStringView name = QStringView(path).sliced(nameStart);
    // The name must be longer than the extension, so a file called just ".mp3" is not emptied:
    // swapping to ".lrc" gives ".mp3.lrc".
    if (name.size() > from.size() && name.endsWith(from, Qt::CaseInsensitive))
        return path.left(path.size() - from.size()) + to;
    return path + to;
}

QString lyricPath(const QString &mp3Path)
{
    return swapExtension(mp3Path, QStringLiteral(".mp3"), QStringLiteral(".lrc"));
}

std::optional<QString> recordingFilePath(const QString &recordFolder,
    const QString &bigScene,
    const QString &smallScene,
    qint64 orderNo,
    const QString &englishShown)
{
    QString path = QDir::cleanPath(recordFolder);
    // Each level of the big scene's name is one folder.
    for (const QString &level : bigScene.split(u'\\', Qt::SkipEmptyParts))
        path += u'/' + cleanRecordingComponent(level);
    // The title loses "!" as well, while the sentence text below keeps it. Changing either set
    // changes the names under which existing recordings are looked up.
    const QString title = replaceEach(smallScene, u"\\/.*?!", u' ').trimmed();
    path += u'/' + cleanRecordingComponent(title);
    QString text = englishShown.left(30);
    // left counts UTF-16 units, so the cut at 30 can split a surrogate pair. The lone first half
    // is dropped, leaving 29 units.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    text = replaceEach(text, u"\\/.*?", u' ');
    // Pads to three digits without cutting longer numbers: 7 gives "007" and 1234 gives "1234".
    // With the text "How are you?" number 7 makes "007How are you .wav".
    const QString number = QStringLiteral("%1").arg(orderNo, 3, 10, QLatin1Char('0'));
    path += u'/' + cleanRecordingComponent(number + text + QStringLiteral(".wav"));
    if (!staysInside(recordFolder, path))
        return std::nullopt;
    return path;
}

qint64 recordingNumber(qint64 orderNo, qint64 positionInSet)
{
    return orderNo != 0 ? orderNo : positionInSet;
}

std::optional<QString> mp3OutputPath(const QString &typed, const QString &mp3Folder)
{
    QString name = typed.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    if (!name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        name += QStringLiteral(".mp3");
    name.replace(QStringLiteral("//"), QStringLiteral("/"));
    name.remove(u'?');
    name.replace(QStringLiteral(".."), QStringLiteral("."));
    name.remove(u'"');
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    // Decided only after the replacements above, so the test sees the name as it will be used.
    if (!isAbsolutePath(name))
        name = QDir::cleanPath(mp3Folder) + u'/' + name;
    if (name.endsWith(u'/') || QFileInfo(name).fileName().isEmpty())
        return std::nullopt;
    return name;
}

QString proposedMp3Path(const QString &mp3Folder, const QString &group, const QString &item)
{
    // The extension is attached before the clean-up so that a dot at the end of the item merges
    // with it: "b." gives "b..mp3", then "b.mp3".
    QString name = group.trimmed() + u'-' + item.trimmed() + QStringLiteral(".mp3");
    name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    name.remove(u'?');
    name.replace(QStringLiteral(".."), QStringLiteral("."));
    name.remove(u'"');
    // Must come before cleanNameComponent, which would turn the "\" into a blank instead of the
    // "-" wanted here.
    name.replace(QStringLiteral("真人语音\\"), QStringLiteral("真人语音-"));
    // The name is cut to fit before its extension, which stays whole (the clean-up above leaves it in place).
    const QString extension = QStringLiteral(".mp3");
    name.chop(extension.size());
    return QDir::cleanPath(mp3Folder) + u'/' + cleanNameComponent(name, QStringLiteral(" "), extension);
}

QString voiceClipPath(const QString &voiceFolder, const QString &bigScene, const QString &voiceFile)
{
    const QString relative =
        ModPublic::ReplaceAll(bigScene + QLatin1Char('\\') + voiceFile, QStringLiteral("真人语音\\"), QString());
    QString path = voiceFolder;
    // Each level is a copy, so it can be edited in the loop. A "\" inside voiceFile also starts a
    // new level, and doubled ones add none.
    for (QString level : relative.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        level.replace(QLatin1Char('/'), QLatin1Char(' '));
        level.replace(QChar(0), QLatin1Char(' '));
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String(".."))
            level = QStringLiteral("_");
        // A long scene name would make a name the file system refuses.
        path += QLatin1Char('/') + limitNameComponent(level);
    }
    return path;
}

} // namespace PathRules
