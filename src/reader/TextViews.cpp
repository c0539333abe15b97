/*
 * Splits two-language text into its English and Chinese parts, works out which stretches get which
 * font, colour or keyword mark, and maps a speed to its list entry. The splitting rests on one
 * scan for the first double-byte character. The reader window passes text through formattedText
 * first and then formatRuns, whose positions hold only for that same string. Nothing but the font
 * substitutions outlasts a call.
 */
#include "reader/TextViews.h"

#include "platform/CodePage.h"
#include "platform/Runtime.h"

#include <QFont>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

namespace TextViews {

void installFontSubstitutions()
{
    // Metric-compatible sans fonts first, then the ones every Debian desktop has.
    QFont::insertSubstitutions(EnglishFontName,
        { QStringLiteral("Liberation Sans"),
            QStringLiteral("Arimo"),
            QStringLiteral("Nimbus Sans"),
            QStringLiteral("DejaVu Sans") });
    // A CJK serif (Song/Ming style) first; a CJK sans when no serif is installed, so the Chinese still shows.
    QFont::insertSubstitutions(ChineseFontName,
        { QStringLiteral("AR PL UMing CN"),
            QStringLiteral("Noto Serif CJK SC"),
            QStringLiteral("Source Han Serif SC"),
            QStringLiteral("AR PL SungtiL GB"),
            QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Droid Sans Fallback") });
}

qsizetype firstDoubleByte(QStringView text, qsizetype from)
{
    // A negative start counts as 0, and a start past the end skips the loop and gives -1.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size(); ++i) {
        if (CodePage::isDoubleByte(text.at(i)))
            return i;
    }
    return -1;
}

QString englishView(const QString &text)
{
    const QStringList lines = text.split(CrLf);
    QString out;
    out.reserve(text.size() + 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += CrLf;
        const QString &line = lines.at(i);
        const qsizetype d = firstDoubleByte(line);
        out += d < 0 ? line : line.left(d);
    }
    // Text that ended in CR LF splits into a last empty line, so its line end is already back and
    // is not doubled.
    if (!out.endsWith(CrLf))
        out += CrLf;
    return out;
}

QString chineseView(const QString &text)
{
    QString out;
    for (const QString &line : text.split(CrLf)) {
        const qsizetype d = firstDoubleByte(line);
        // English after the first Chinese character stays: "Hi 你好 ok" gives "你好 ok".
        if (d >= 0)
            out += line.mid(d) + CrLf;
    }
    return out;
}

QString formattedText(const QString &text)
{
    QString t = text;
    if (!t.contains(CrLf))
        t += CrLf;
    // One character replaces one, so no position shifts.
    t.replace(QChar(0x00B7), QLatin1Char('.'));
    return t;
}

// For "Hi 你好\r\nBye" the runs are 0 to 3 English and 3 to 5 Chinese; "Bye" gets none.
QList<Run> formatRuns(const QString &formatted)
{
    QList<Run> runs;
    const qsizetype n = formatted.size();
    qsizetype s = 0;
    bool anyChinese = false;
    while (true) {
        const qsizetype d = firstDoubleByte(formatted, s);
        if (d < 0)
            break;
        anyChinese = true;
        if (d > s)
            runs.append({ s, d - s, false });
        qsizetype e = formatted.indexOf(CrLf, d);
        if (e < 0)
            e = n;
        runs.append({ d, e - d, true });
        // The next stretch starts at the CR LF itself, so the runs leave no gap between them.
        s = e;
    }
    if (!anyChinese && n > 0)
        runs.append({ 0, n, false });
    return runs;
}

QList<qsizetype> keywordMatches(const QString &text, const QString &keyword)
{
    QList<qsizetype> matches;
    const QString k = Runtime::trimBlanks(keyword);
    // An empty key would match without moving from on, and the loop would not end.
    if (k.isEmpty())
        return matches;
    qsizetype from = 0;
    while (true) {
        const qsizetype i = text.indexOf(k, from, Qt::CaseInsensitive);
        if (i < 0)
            break;
        matches.append(i);
        from = i + k.size();
    }
    return matches;
}

} // namespace TextViews

namespace ReaderSpeeds {

int indexOfSpeed(double speed)
{
    // NaN would pass through the clamp, so it and the infinities take the fastest entry.
    if (!std::isfinite(speed))
        return 0;
    const double raw = (Fastest - speed) / Step;
    // Bounding before rounding keeps huge values within integer range. Speed 150 gives 1.75, entry
    // 2; 200 gives 0.5, entry 0.
    const double bounded = std::clamp(raw, -1.0, static_cast<double>(Count));
    return static_cast<int>(std::clamp<qint64>(Runtime::roundHalfEven(bounded), 0, Count - 1));
}

} // namespace ReaderSpeeds
