#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The reader's text rules, apart from any widget. A text is lines separated by CR LF; the English part of a line
// runs up to its first double-byte character (in GBK), the Chinese part from there to the line's end. A line
// without a double-byte character is all English. Positions are model positions (CR LF counts two).
namespace TextViews {

// The font names the text's formats carry; installFontSubstitutions maps them to installed fonts.
inline const QString EnglishFontName = QStringLiteral("Arial");
inline const QString ChineseFontName = QStringLiteral("宋体");
// Colours as Windows colour values (0x00BBGGRR).
constexpr quint32 EnglishColour = 0x000000; // black
constexpr quint32 ChineseColour = 0xFF0000; // blue
constexpr quint32 KeywordColour = 0x0000FF; // red

// Registers the installed fonts that stand for "Arial" (a sans) and "宋体" (a CJK serif), best first. Idempotent.
void installFontSubstitutions();

// Index of the first double-byte character of text at or after from; -1 when there is none.
qsizetype firstDoubleByte(QStringView text, qsizetype from = 0);

// The English view: every line cut at its first double-byte character; a line without one is kept whole. The
// result always ends with CR LF.
QString englishView(const QString &text);
// The Chinese view: the Chinese part of every line that has one, each followed by CR LF; lines without Chinese
// leave nothing.
QString chineseView(const QString &text);

// The text as FormatText shows it: every "·" as ".", and a CR LF appended when it holds none at all.
QString formattedText(const QString &text);

// One stretch of a formatted text with its font and colour.
struct Run
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool chinese = false;

    bool operator==(const Run &) const = default;
};
// The runs FormatText gives a formatted text: for each Chinese part, the English stretch before it (from the end
// of the previous Chinese part, so it begins with that line's CR LF) and the Chinese part itself up to its line's
// CR LF. Text after the last Chinese part gets no run; a text without any Chinese is one English run. Empty
// stretches are left out.
QList<Run> formatRuns(const QString &formatted);

// Start positions of every occurrence of keyword (blanks trimmed) in text, case ignored, each search starting
// right after the previous match, so adjacent occurrences are all found. None for a blank keyword.
QList<qsizetype> keywordMatches(const QString &text, const QString &keyword);

} // namespace TextViews

// The reader's five reading speeds: entry i of the speed list ("高" to "低") is 220 - 40 * i.
namespace ReaderSpeeds {

constexpr int Count = 5;
constexpr int Fastest = 220;
constexpr int Step = 40;

inline int speedOfIndex(int index)
{
    return Fastest - Step * index;
}
// The list entry of a speed: (220 - speed) / 40 rounded half to even, kept within 0 to 4 for any speed.
int indexOfSpeed(double speed);

} // namespace ReaderSpeeds
