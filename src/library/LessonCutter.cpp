/*
 * Scans a lesson text once from left to right and turns it into playable sentences, then writes
 * such a list to the database. In cutLesson, start marks where the pending part begins and pos the
 * character being looked at; a closing character hands the part between them to takeSentence,
 * which cleans it and decides whether it is stored. textBeforeWordList and replaceTempSentence
 * share no state with the scan.
 */
#include "library/LessonCutter.h"

#include "library/LibrarySchema.h"
#include "platform/CodePage.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QRegularExpression>

namespace LessonCutter {

namespace {

enum class Stored
{
    Kept,
    Dropped,
    Stop
};

// Trims a second time because removing the quotes can expose blanks: `" Hi. "` becomes `Hi.`. The
// collapsed lower-case copy serves only the word-list test; the sentence is stored with its own
// case and inner blanks.
Stored takeSentence(const QString &part, QStringList &out)
{
    QString p = Runtime::trimBlanks(part);
    p.remove(QLatin1Char('"'));
    p = Runtime::trimBlanks(p);
    if (p.size() < 2)
        return Stored::Dropped;
    const QString collapsed = ModPublic::ReplaceAll(p, QStringLiteral("  "), QStringLiteral(" ")).toLower();
    if (collapsed.startsWith(QLatin1String("new word")))
        return Stored::Stop;
    out.append(p);
    return Stored::Kept;
}

} // namespace

QString textBeforeWordList(const QString &text)
{
    static const QRegularExpression heading(
        QStringLiteral("(^|[\\r\\n])[ \\t\\x{3000}]*new +word"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = heading.match(text);
    if (!match.hasMatch())
        return text;
    // Group 1 is the line break before the heading, so the break stays in the result: "Hi.\nNew
    // words" gives "Hi.\n". A heading at the very start gives an empty text.
    return text.left(match.capturedEnd(1));
}

QStringList cutLesson(const QString &input)
{
    // Every line break becomes CR LF, the pair the cutting rules are written for.
    QString text = input;
    // CR LF must shrink first, or its CR would turn into a second line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));

    QStringList out;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = text.at(pos);
        if (c == u'!' || c == u'.' || c == u';' || c == u'?' || c == u'\r') {
            const qsizetype end = c == u'\r' ? pos : pos + 1;
            if (takeSentence(text.mid(start, end - start), out) == Stored::Stop)
                return out;
            ++pos;
            if (pos < n && text.at(pos) == u'\n')
                ++pos;
            start = pos;
        } else if (CodePage::isDoubleByte(c)) {
            // For "Tom: Hi! 你好", the colon has moved start past "Tom:", "Hi!" is already stored,
            // and the blank left before 你 is dropped as too short.
            if (c != QChar(0xFF1A) && takeSentence(text.mid(start, pos - start), out) == Stored::Stop)
                return out;
            ++pos;
            if (pos < n && text.at(pos) == u'\n')
                ++pos;
            while (pos < n && text.at(pos) != u'\r')
                ++pos;
            // Steps over CR LF; on a last line without one, pos passes n and the loop ends.
            pos += 2;
            start = pos;
        } else if (c == u':') {
            ++pos;
            start = pos;
        } else {
            ++pos;
        }
    }
    return out;
}

bool replaceTempSentence(Connection &cnMain,
    const QStringList &sentences,
    const QString &smallScene,
    const QString &bigScene,
    QString *errorMessage)
{
    Transaction transaction(cnMain, errorMessage);
    if (!transaction.isActive())
        return false;
    if (!cnMain.executeScript(QStringLiteral("DROP TABLE IF EXISTS TempSentence"), errorMessage)
        || !LibrarySchema::createTempSentence(cnMain, errorMessage))
        return false;
    for (const QString &sentence : sentences) {
        // OrderNo is 0 in every row, so only the order of insertion reflects the order of the
        // sentences.
        if (!cnMain.execute(QStringLiteral("INSERT INTO TempSentence (OrderNo, ChineseSmallScene, English, Chinese, "
                                           "ChineseBigScene) VALUES (0, ?1, ?2, 'l', ?3)"),
                { smallScene, ModPublic::ScrambleText(sentence), bigScene },
                errorMessage))
            return false;
    }
    return transaction.commit(errorMessage);
}

} // namespace LessonCutter
