#pragma once

#include "editor/DialogueLines.h"

#include <QList>
#include <QString>

#include <optional>

// The checks a new dialogue or article passes before it is written, in the order the learner meets them: each
// answers the message to show, or nothing when the entry passes. Names come in as the boxes hold them; the checks
// trim blanks themselves.
namespace ImportChecks {

// A name box still showing its prompt counts as empty.
inline const QString BigScenePrompt = QStringLiteral("请输入或选择大情景");
inline const QString SmallScenePrompt = QStringLiteral("请输入或选择小情景");
inline const QString NoSmallScenePrompt = QStringLiteral("请输入小情景");
inline const QString BookTypePrompt = QStringLiteral("请输入或选择文档类型");
inline const QString TopicPrompt = QStringLiteral("请输入标题");

// Names longer than this many characters are refused.
inline constexpr qsizetype MaxNameLength = 50;
// Lines of one dialogue: 249 pairs and an odd line that the pair check then refuses.
inline constexpr qsizetype MaxLines = 499;

// Big and small scene of a new dialogue: empty, all digits, too long, the name of the library's version row.
std::optional<QString> sceneNamesProblem(const QString &bigScene, const QString &smallScene);

// An article's names before its text is touched: a title or a type that is too long.
std::optional<QString> articleLengthProblem(const QString &title, const QString &type);
// An article's names after its text was made ready: an empty title or type.
std::optional<QString> articleEmptyProblem(const QString &title, const QString &type);

// The ideographic spaces of an article's text made two blanks each, as articles are stored.
QString articleText(const QString &text);

// One line of a dialogue and where it stands in the text (0-based model position).
struct Line
{
    QString text;
    qsizetype start = 0;
};

// A refusal that marks a stretch of the text.
struct Mark
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString message;
};

struct Split
{
    QString text; // the text with its trailing line breaks cut off: what the box shows from now on
    QList<Line> lines; // the lines that are not blank, in order
    std::optional<QString> problem; // when set, nothing is checked further or written
};

// Splits a dialogue's text (lines ending in CR LF) into its lines: trailing line breaks are cut off first, a
// text without a line break is refused, blank lines are skipped, more than MaxLines lines are refused.
Split splitTextLines(const QString &text);

struct Pairs
{
    QList<DialogueLines::Pair> pairs;
    std::optional<Mark> problem; // the first offending line with its message
};

// Takes the lines two by two as English and Chinese: an English line must hold no double-byte character, and its
// Chinese line must follow and hold one.
Pairs checkPairs(const QList<Line> &lines);

bool holdsDoubleByte(const QString &text);

} // namespace ImportChecks
