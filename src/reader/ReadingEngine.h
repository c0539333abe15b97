#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class Connection;
struct Material;

// The reader's line-by-line reading rules, apart from any widget: taking the next line, preparing it for speech,
// the wait after it, the recorded-voice clip that belongs to it, and the line walks of the reading controls.
//
// Texts are model texts (lines end in CR LF). The reading position is 1-based, as the window keeps it: the first
// character of the line after the current one, 1 before a first line is taken. Caret positions are 0-based model
// positions. Every position and length is full width, so a text of any length reads to its end.
namespace ReadingEngine {

// ---- Waits, in one-second ticks ----

// No pause after a line is shorter than this.
inline constexpr int MinimumWait = 4;
// The pause after a line of length characters at speed: length × 18 / speed, then long lines shortened (÷ 1.2 above
// 17, then ÷ 1.4 above 28), each division rounded half to even; at least MinimumWait.
int lineWait(qint64 length, int speed);
// The pause after a clip from fromMs to endMs: its length in seconds + 1 (rounded half to even) when the end lies
// after the start, else the line's own wait + 1; at least MinimumWait.
int clipWait(int lineWait, qint64 fromMs, qint64 endMs);

// ---- Preparing a line ----

// The speed tag put before everything a character speaks in the reader, "\Spd=140\".
QString speedTag(int speed);
// The line up to its first double-byte character (not trimmed); the whole line when it has none.
QString englishPart(const QString &line);
// Cuts a speaker's name: when the first ":" is among the first 14 characters, the text before it is the speaker
// and the line becomes the text after it; then the speaker's echo at the end (the last as many characters as the
// name has, one more when the line ends in ":") is cut when it holds the name.
QString cutSpeaker(const QString &line);
// The respellings that make the voice pause at punctuation and say some Chinese names: "." and "," become ". ",
// dashes beside a blank become ".", " Hua." " Xiao" " Gao" " Lei " are spelled the English way.
QString respell(const QString &line);
// The order number of a recorded-voice line, the text before its first ".) ": only a whole non-negative number
// (blanks around it allowed) counts; nothing for any other line.
std::optional<qint64> orderNumber(const QString &line);
// The line without its order number: everything up to and including the first ".)" goes when ".) " occurs.
QString cutOrderNumber(const QString &line);
// What a character says for a prepared line: a backslash becomes a blank, so no text can pass for a speech tag.
QString speechText(const QString &preparedLine);

// A line as the tick prepares it, from a fresh copy of the line as it was taken.
struct PreparedLine
{
    // The line's Chinese part (from its first double-byte character to its end); empty when it has none.
    QString chinese;
    // The English part, trimmed of blanks: where a recorded-voice line's order number is read.
    QString orderSource;
    // The English part without the speaker: what is highlighted, measured for the wait and spoken.
    QString line;

    // Whether nothing is left to read (blanks only, or a lone CR LF).
    bool isEmpty() const;
};
PreparedLine prepare(const QString &takenLine);

// ---- Walking the lines ----

// A line found by a walk: the line (with its CR, or CR LF for the walk back), the new reading position, and where
// the caret goes (nothing: it stays).
struct Walk
{
    QString line;
    qint64 pos = 1;
    std::optional<qint64> caret;
};
// The next line at or after pos that holds at least two characters besides leading blanks (shorter lines and
// lines of blanks are passed over); "" and the position as it stands when the text ends first.
Walk nextParagraph(QStringView text, qint64 pos);
// The line that ends just before pos: called with the start of the line after the current one it gives the
// current line and leaves pos at its start. "" and position 1 when no line end lies before it.
Walk previousParagraph(QStringView text, qint64 pos);

// What a tick does with the reading position before it reads.
struct Taking
{
    bool newLine = false; // a line was taken; else the current line is read again
    QString line;
    std::optional<qint64> caret;
};
// Continuous reading counts the readings of the current line and takes the next line once the count has reached
// (or passed) repeatTimes, and starts again at the first line after the end of the text; manual reading takes
// the first line once and then reads the current line again until the position is moved.
Taking takeLine(QStringView text, qint64 &readPos, int &repeatCount, int repeatTimes, bool continuous);

// A press of the previous-line or next-line button: the line to read, cut at its first double-byte character.
// When the walk returns the line being read (the old line begins with it, or, going back, it begins with the old
// line), it walks once more. stop: the text is read to its end and the next-line button stops the reading.
struct Move
{
    bool stop = false;
    QString line;
    qint64 pos = 1;
    std::optional<qint64> caret;
};
Move moveToNext(QStringView text, qint64 readPos, const QString &oldLine);
Move moveToPrevious(QStringView text, qint64 readPos, const QString &oldLine);

// The reading position for a click with the caret at caret: the start of the line after the clicked one (2 when
// no line end follows the caret).
qint64 positionAfterClickedLine(QStringView text, qint64 caret);

// The Chinese text a click at caret in the Chinese view stands on: its line up to a "(" or the line end, trimmed of
// blanks; nothing when there is none.
std::optional<QString> clickedChinese(QStringView chineseView, qint64 caret);
// The English line of a Chinese text in the full text: the text before the Chinese text's first occurrence on its
// line, trimmed of blanks, and where it lies; pos is the 1-based start of its line (1 for the first line).
struct EnglishLine
{
    QString english;
    qint64 start = 0;
    qint64 pos = 1;
};
std::optional<EnglishLine> englishOfChinese(QStringView text, const QString &chinese);
// The Chinese line of an English line in the full text, found by the English line from its second character on
// (letter case ignored): the rest of that line, trimmed of blanks. Nothing when the line is not found.
std::optional<QString> chineseOfEnglish(QStringView fullText, const QString &englishLine);

// ---- Recorded voice ----

// The clip of a recorded-voice line: the file of its small scene and the stretch of it, in milliseconds.
struct Clip
{
    QString path;
    qint64 fromMs = 0;
    qint64 endMs = 0;
};
// The clip of the line whose order number is read from orderSource, for the recorded-voice material shown: the
// small scene's clip file from the main library, the sentence's bounds from the main library for the sample
// scenes and from the voice-and-text library for every other one. Nothing when the material is no recorded voice,
// the line has no order number, a row is missing or the clip file does not exist.
std::optional<Clip> findClip(
    Connection &main, Connection &voiceText, const Material &material, const QString &orderSource);

} // namespace ReadingEngine
