/*
 * Decides whether the names and text of a new dialogue or article may be stored, and words the
 * refusal when they may not. Names are trimmed and run through their checks until one fails. A
 * dialogue's text goes through splitTextLines first, and its lines then go to checkPairs; each
 * line carries its position along, so a refusal can point at the stretch of text it is about.
 * Callers must look at the problem of a Split before using its lines, which may be missing or cut
 * short. Nothing here keeps state.
 */
#include "editor/ImportChecks.h"

#include "library/LibrarySchema.h"
#include "platform/CodePage.h"
#include "platform/Runtime.h"

#include <algorithm>

namespace ImportChecks {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

bool isEmptyName(const QString &trimmed, std::initializer_list<QString> prompts)
{
    // Prompts are compared whole, so a name that merely contains one passes. The caller trims
    // first.
    return trimmed.isEmpty() || std::find(prompts.begin(), prompts.end(), trimmed) != prompts.end();
}

// A line of nothing but white space (blanks, tabs, ideographic spaces) holds no sentence.
bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

Mark markLine(const Line &line, const QString &message)
{
    // The mark covers the line without its break: a line of 9 characters at position 12 marks 12
    // to 20.
    return { line.start, line.text.size(), message };
}

} // namespace

bool holdsDoubleByte(const QString &text)
{
    // One such character is enough; an empty text holds none.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return CodePage::isDoubleByte(c);
    });
}

std::optional<QString> sceneNamesProblem(const QString &bigScene, const QString &smallScene)
{
    const QString big = Runtime::trimBlanks(bigScene);
    const QString small = Runtime::trimBlanks(smallScene);
    if (isEmptyName(big, { BigScenePrompt })
        || isEmptyName(small, { SmallScenePrompt, NoSmallScenePrompt, BigScenePrompt }))
        return QStringLiteral("大小情景不能为空");
    if (Runtime::isNumeric(big))
        return QStringLiteral("大情景不能全为数字");
    // A name of 50 characters passes and one of 51 is refused, counted after trimming.
    if (big.size() > MaxNameLength || small.size() > MaxNameLength)
        return QStringLiteral("大小情景字符不能超过50个");
    // The version row lives under this name: a scene of that name would take it along when deleted.
    if (big == LibrarySchema::VersionBigScene)
        return QStringLiteral("“%1”是情景库的保留名称，请更换大情景").arg(big);
    return std::nullopt;
}

std::optional<QString> articleLengthProblem(const QString &title, const QString &type)
{
    if (Runtime::trimBlanks(title).size() > MaxNameLength)
        return QStringLiteral("标题字符不能超过50个");
    if (Runtime::trimBlanks(type).size() > MaxNameLength)
        return QStringLiteral("类型字符不能超过50个");
    return std::nullopt;
}

std::optional<QString> articleEmptyProblem(const QString &title, const QString &type)
{
    if (isEmptyName(Runtime::trimBlanks(title), { TopicPrompt }))
        return QStringLiteral("请填写文档的标题");
    if (isEmptyName(Runtime::trimBlanks(type), { BookTypePrompt }))
        return QStringLiteral("请填写文档的类型");
    return std::nullopt;
}

QString articleText(const QString &text)
{
    // Copied first because replace changes the string in place. Each replaced space makes the text
    // one character longer, so positions taken earlier no longer fit.
    QString stored = text;
    return stored.replace(QChar(0x3000), QStringLiteral("  "));
}

Split splitTextLines(const QString &text)
{
    Split split;
    split.text = text;
    while (split.text.endsWith(LineBreak))
        split.text.chop(LineBreak.size());
    // Tested after the cut, so a single sentence followed by line breaks is refused too.
    if (!split.text.contains(LineBreak)) {
        split.problem = QStringLiteral("不能只有一句话，要求一句英文一句中文");
        return split;
    }
    qsizetype start = 0;
    while (start <= split.text.size()) {
        qsizetype end = split.text.indexOf(LineBreak, start);
        if (end < 0)
            end = split.text.size();
        const QString line = split.text.mid(start, end - start);
        if (!isBlank(line)) {
            // The limit counts lines that are not blank: the 500th sets the problem, and the list
            // keeps the 499 before it.
            if (split.lines.size() == MaxLines) {
                split.problem = QStringLiteral("文档过长，已超出处理能力，请减少一些文本");
                return split;
            }
            // The line is kept untrimmed, so its length and start still match the text in the box.
            split.lines.append({ line, start });
        }
        start = end + LineBreak.size();
    }
    return split;
}

Pairs checkPairs(const QList<Line> &lines)
{
    Pairs result;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const Line &english = lines.at(i);
        // Tested before the search for a partner, so a lone Chinese line at the end is told it
        // should be English.
        if (holdsDoubleByte(english.text)) {
            result.problem = markLine(english, QStringLiteral("该行应该是英文"));
            return result;
        }
        // With five lines, the one at index 4 has no partner and is itself marked.
        if (i + 1 >= lines.size()) {
            result.problem = markLine(english, QStringLiteral("该行英文之后缺少中文"));
            return result;
        }
        const Line &chinese = lines.at(i + 1);
        // Chinese lines may contain English words; a line without any double-byte character is
        // refused.
        if (!holdsDoubleByte(chinese.text)) {
            result.problem = markLine(chinese, QStringLiteral("该行应该是中文"));
            return result;
        }
        result.pairs.append({ english.text, chinese.text });
    }
    return result;
}

} // namespace ImportChecks
