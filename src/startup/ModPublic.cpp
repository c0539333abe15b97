/*
 * Holds the start-up sequence and a set of helpers for folders, numbers, text and word look-up.
 * Main turns away a second copy, records the system code and only then shows the main window. The
 * text helpers return new strings and keep no state; those that work on bytes go through CodePage
 * first, so their positions and keys apply to ANSI bytes, not to QString characters.
 */
#include "startup/ModPublic.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/OsVersion.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"

#include <cmath>
#include <cstdio>

namespace ModPublic {

// Filled by Main before the main window is shown; it stays empty when a second copy is turned
// away.
QString OSVersionCode;

// The restart switch lets a new copy start while the old one still runs. It must be the whole
// command line, in either case. An empty showMainWindow counts as a failed start.
bool Main(const QString &commandLine, bool anotherCopyRuns, const std::function<bool()> &showMainWindow)
{
    const QString line = Runtime::trimBlanks(commandLine.toUpper());
    if (anotherCopyRuns && line != QString::fromLatin1(RestartSwitch).toUpper()) {
        std::fputs(AlreadyRunningLine, stderr);
        std::fflush(stderr);
        return false;
    }

    OSVersionCode = GetOSVersion(OsVersionProvider::current());
    Runtime::DoEvents();
    // The character language file of the old platform has no counterpart: our characters carry their own texts.

    if (!showMainWindow || !showMainWindow()) {
        MsgBox(QStringLiteral("某个驱动程序丢失，软件无法正常运行，请重新安装Marvolen完全安装版！"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen--错误提示"));
        return false;
    }
    return true;
}

// The low byte is the major version, the next one the minor: 0x0106 is 6.1, 601 / 100 rounds to 6,
// and platform 2 gives "7". Platforms other than 1 and 2 give an empty string.
QString GetOSVersion(const OsVersionProvider &provider)
{
    const OsVersionInfo info = provider.query();
    const int major = static_cast<int>(info.packedVersion & 0xFF);
    const int minor = static_cast<int>((info.packedVersion >> 8) & 0xFF);
    const qint64 ntMajor = Runtime::roundHalfEven((major * 100.0 + minor) / 100.0);
    switch (info.platformId) {
    case 1:
        return info.extendedMinor < 10 ? QStringLiteral("5") : QStringLiteral("8");
    case 2:
        if (ntMajor == 5)
            return minor != 0 ? QStringLiteral("9") : QStringLiteral("0");
        if (ntMajor == 6)
            return minor == 1 ? QStringLiteral("7") : QStringLiteral("6");
        return QStringLiteral("2");
    default:
        return QString();
    }
}

// Waits more than n and at most n + 1 seconds: with n = 2 at 10.3 s the end is 13.0 s, a wait of
// 2.7 s. A negative n returns at once.
void WaitSeconds(int n)
{
    Clock &clock = Clock::current();
    const qint64 startMs = clock.now().toMSecsSinceEpoch();
    const qint64 startSecond = startMs / 1000;
    // The wait ends once the clock, read in whole seconds, has moved on by more than n.
    const qint64 endMs = (startSecond + static_cast<qint64>(n) + 1) * 1000;
    if (endMs > startMs)
        clock.waitPumping(endMs - startMs);
}

// An empty path stays empty, as a slash alone would mean the root folder.
QString withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString GetWinDir()
{
    return withTrailingSlash(DataFolder::sharePath());
}

QString GetDataDir()
{
    return withTrailingSlash(DataFolder::path());
}

QString GetCharacterDir()
{
    return GetWinDir() + QStringLiteral("characters/");
}

// Rounds to seven significant digits: 1234567.8 gives "1234568" and 1e10 gives "1E+10". NaN,
// infinity and negative zero come out as "0".
QString SingleText(double value)
{
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single) || single == 0.0f)
        return QStringLiteral("0");
    // QString::number always writes the C locale's form.
    return QString::number(static_cast<double>(single), 'g', 7).toUpper();
}

// Apply it once only, since a second pass doubles the quotes again.
QString FixQuote(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return result;
}

// Bytes 1 to 0x7F are XORed with key1: 0x41 with key 5 gives 0x44. Any other byte takes the inner
// constant and pulls the next byte, whatever its value, along under the low byte of key2. Undoing
// it needs the same keys, and each scrambled byte must take the branch its plain byte took.
QByteArray ScrambleText(QByteArrayView bytes, quint8 key1, qint32 key2)
{
    const auto k1 = static_cast<unsigned char>(key1);
    const auto k2 = static_cast<unsigned char>(key2 & 0xFF);
    const auto inner = static_cast<unsigned char>(ScramblerInnerConstant);
    const qsizetype n = bytes.size();
    QByteArray out(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = in[i];
        if (b == 0 || b >= 0x80) {
            dst[i] = b ^ inner;
            if (i + 1 < n) {
                ++i;
                dst[i] = in[i] ^ k2;
            }
        } else {
            dst[i] = b ^ k1;
        }
    }
    return out;
}

QByteArray ScrambleText(const QString &plain, quint8 key1, qint32 key2)
{
    return ScrambleText(QByteArrayView(CodePage::toAnsi(plain)), key1, key2);
}

QString UnscrambleText(QByteArrayView scrambled, quint8 key1, qint32 key2)
{
    return CodePage::fromAnsi(ScrambleText(scrambled, key1, key2));
}

QString ReplaceAll(const QString &text, const QString &find, const QString &replacement)
{
    // QString::replace with an empty search text would insert the replacement around every
    // character.
    if (find.isEmpty())
        return text;
    QString result = text;
    result.replace(find, replacement, Qt::CaseSensitive);
    return result;
}

QString ReplaceFirst(const QString &text, const QString &find, const QString &replacement)
{
    const qsizetype p = find.isEmpty() ? -1 : text.indexOf(find, 0, Qt::CaseSensitive);
    if (p < 0)
        return text;
    return text.left(p) + replacement + text.mid(p + find.size());
}

// Digits and bytes from 0x80 up end a word, so words are plain ASCII. The apostrophe is not
// listed, which keeps "don't" whole.
bool IsWordDelimiter(quint8 c)
{
    if (c >= 0x80 || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case ' ':
    case '<':
    case '>':
    case '(':
    case ')':
    case ',':
    case '.':
    case '!':
    case ':':
    case '/':
    case ';':
    case '-':
    case '"':
    case '?':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

QString GetWordAtPos(const QString &text, qsizetype bytePos)
{
    return GetWordAtPos(text, bytePos, &IsWordDelimiter);
}

// A position on the delimiter right after a word still finds that word: in "Go home" byte 2 gives
// "Go" and byte 4 gives "home". One-letter words give an empty string.
QString GetWordAtPos(const QString &text, qsizetype bytePos, bool (*isDelimiter)(quint8))
{
    const QByteArray b = CodePage::toAnsi(text);
    if (bytePos < 0 || bytePos >= b.size())
        return QString();
    const auto byteAt = [&b](qsizetype i) {
        return static_cast<quint8>(b[i]);
    };
    qsizetype start = 0;
    for (qsizetype i = bytePos - 1; i >= 0; --i) {
        if (isDelimiter(byteAt(i))) {
            start = i + 1;
            break;
        }
    }
    qsizetype end = b.size() - 1;
    for (qsizetype i = bytePos; i < b.size(); ++i) {
        if (isDelimiter(byteAt(i))) {
            end = i - 1;
            break;
        }
    }
    if (end <= start)
        return QString();
    return CodePage::fromAnsi(QByteArrayView(b).sliced(start, end - start + 1));
}

namespace {

// Characters beyond ASCII all reach the test as 0x80, so it cannot tell them apart.
bool isDelimiterChar(QChar c, bool (*isDelimiter)(quint8))
{
    const char16_t u = c.unicode();
    return isDelimiter(u < 0x80 ? quint8(u) : quint8(0x80));
}

} // namespace

// Unlike GetWordAtPos, a position on a delimiter finds nothing. In "Go home" character 4 gives
// start 3 and length 4; a word needs at least two characters.
WordSpan GetWordSpanAtChar(QStringView text, qsizetype charPos, bool (*isDelimiter)(quint8))
{
    if (charPos < 0 || charPos >= text.size() || isDelimiterChar(text[charPos], isDelimiter))
        return {};
    qsizetype start = charPos;
    while (start > 0 && !isDelimiterChar(text[start - 1], isDelimiter))
        --start;
    qsizetype end = charPos + 1;
    while (end < text.size() && !isDelimiterChar(text[end], isDelimiter))
        ++end;
    if (end - start < 2)
        return {};
    return { start, end - start };
}

// sliced requires the span to lie within text, and that includes the default span returned for no
// word.
QString GetWordAtChar(QStringView text, qsizetype charPos, bool (*isDelimiter)(quint8))
{
    const WordSpan w = GetWordSpanAtChar(text, charPos, isDelimiter);
    return text.sliced(w.start, w.length).toString();
}

} // namespace ModPublic
