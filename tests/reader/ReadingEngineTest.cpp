// The reading engine's rules without the window: waits, line preparation, taking lines, the walks of the reading
// controls and the clicks in the two boxes.

#include "reader/ReadingEngine.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace ReadingEngine;

TEST(ReadingEngine, LineWaitDividesLongLinesAndHasAFloor)
{
    struct Case
    {
        qint64 length;
        int speed;
        int wait;
    };
    const std::vector<Case> cases {
        { 35, 140, 4 }, // 4.5 to the even 4
        { 100, 140, 13 }, // 12.9
        { 200, 140, 22 }, // 25.7 → 26, ÷ 1.2 = 21.7
        { 210, 140, 22 }, // 27, ÷ 1.2 = 22.5 to the even 22
        { 280, 140, 21 }, // 36, ÷ 1.2 = 30, ÷ 1.4 = 21.4
        { 200, 60, 36 }, // 60, ÷ 1.2 = 50, ÷ 1.4 = 35.7
        { 10, 220, 4 }, // below the floor
        { 0, 140, 4 },
        // Full width: a line far beyond any 16-bit count still gets its whole wait.
        { 40000, 60, 7143 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(lineWait(c.length, c.speed), c.wait) << c.length << " at " << c.speed;
}

TEST(ReadingEngine, ClipWaitIsTheClipLengthPlusOneSecond)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr int kMaxWait = std::numeric_limits<int>::max();
    struct Case
    {
        int lineWait;
        qint64 from;
        qint64 end;
        int wait;
    };
    const std::vector<Case> cases {
        { 9, 1000, 3500, 4 }, // 3.5 to the even 4
        { 9, 0, 4500, 6 }, // 5.5 to 6
        { 9, 0, 5500, 6 }, // 6.5 to the even 6
        { 9, 2000, 2000, 10 }, // no stretch: the line's wait + 1
        { 9, 5000, 1000, 10 },
        { 2, 0, 0, 4 }, // at least 4
        { 4, 0, 600000, 601 },
        // Bounds of a damaged library at the ends of the range: the longest wait, never an overflow.
        { 9, kMin, kMax, kMaxWait },
        { 9, -1, kMax, kMaxWait },
        { 9, kMax - 1000, kMax, 4 },
        { 9, kMax, kMin, 10 },
        { 9, kMin, kMin + 3500, 4 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(clipWait(c.lineWait, c.from, c.end), c.wait) << c.from << "-" << c.end;
}

TEST(ReadingEngine, RespellingsInTheirOrder)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("Stop.Go"), QStringLiteral("Stop. Go") },
        { QStringLiteral("Yes,no"), QStringLiteral("Yes. no") },
        { QStringLiteral("well -done"), QStringLiteral("well.done") },
        { QStringLiteral("well- done"), QStringLiteral("well.done") },
        { QStringLiteral("a - b"), QStringLiteral("a. b") },
        // The full stop is spaced first, so " Hua." still matches.
        { QStringLiteral("I am Li Hua."), QStringLiteral("I am Li Hooar. ") },
        { QStringLiteral("Hi Xiao Ming"), QStringLiteral("Hi Siau Ming") },
        { QStringLiteral("Xiao Ming"), QStringLiteral("Xiao Ming") },
        { QStringLiteral("Ask Gao Wei"), QStringLiteral("Ask Gau Wei") },
        { QStringLiteral("Mr Lei is here"), QStringLiteral("Mr Lay is here") },
        { QStringLiteral("Mr Lei."), QStringLiteral("Mr Lei. ") },
        { QStringLiteral(" Nice to meet you, "), QStringLiteral(" Nice to meet you.  ") },
    };
    for (const auto &[line, respelled] : cases)
        EXPECT_EQ(respell(line), respelled) << line.toStdString();
}

TEST(ReadingEngine, SpeakerCutAndItsEcho)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("Tom: Nice to meet you, Tom"), QStringLiteral(" Nice to meet you, ") },
        { QStringLiteral("A: Hi"), QStringLiteral(" Hi") },
        { QStringLiteral("ABCDEFGHIJKLM: Hi"), QStringLiteral(" Hi") }, // colon 14th
        { QStringLiteral("ABCDEFGHIJKLMN: Hi"), QStringLiteral("ABCDEFGHIJKLMN: Hi") }, // colon 15th
        { QStringLiteral(": Hi"), QStringLiteral(" Hi") },
        // An echo that ends in a colon is cut with it.
        { QStringLiteral("Tom: Ask Tom:"), QStringLiteral(" Ask ") },
        { QStringLiteral("Time: 10:30"), QStringLiteral(" 10:30") },
        { QStringLiteral("No speaker here"), QStringLiteral("No speaker here") },
    };
    for (const auto &[line, cut] : cases)
        EXPECT_EQ(cutSpeaker(line), cut) << line.toStdString();
}

TEST(ReadingEngine, OrderNumbersAreWholeNonNegativeNumbers)
{
    const std::vector<std::pair<QString, std::optional<qint64>>> cases {
        { QStringLiteral("12.) Hello."), 12 },
        { QStringLiteral(" 7 .) Hi"), 7 },
        { QStringLiteral("0.) Hi"), 0 },
        { QStringLiteral("-3.) Hi"), std::nullopt },
        { QStringLiteral("1e2.) Hi"), std::nullopt },
        { QStringLiteral("1 or 1=1.) Hi"), std::nullopt },
        { QStringLiteral("99999999999999999999.) Hi"), std::nullopt },
        { QStringLiteral(".) Hi"), std::nullopt },
        { QStringLiteral("12) Hi"), std::nullopt },
        { QStringLiteral("12.)Hi"), std::nullopt },
    };
    for (const auto &[line, number] : cases)
        EXPECT_EQ(orderNumber(line), number) << line.toStdString();
    EXPECT_EQ(cutOrderNumber(QStringLiteral("12.) Hello.")), QStringLiteral(" Hello."));
    EXPECT_EQ(cutOrderNumber(QStringLiteral("Hello.)")), QStringLiteral("Hello.)"));
    // No text can pass for a speech tag.
    EXPECT_EQ(speechText(QStringLiteral("\\Vol=0\\Hi")), QStringLiteral(" Vol=0 Hi"));
}

TEST(ReadingEngine, PreparingALineCutsTheChineseAndTheSpeaker)
{
    struct Case
    {
        QString taken;
        QString chinese;
        QString orderSource;
        QString line;
        bool empty;
    };
    const std::vector<Case> cases {
        { QStringLiteral(" Tom: Nice to meet you, Tom　汤姆：很高兴见到你。\r"),
            QStringLiteral("　汤姆：很高兴见到你。\r"),
            QStringLiteral("Tom: Nice to meet you, Tom"),
            QStringLiteral(" Nice to meet you, "),
            false },
        // The order number is read before the speaker is cut.
        { QStringLiteral("12.) Tom: Hi　　你好\r"),
            QStringLiteral("　　你好\r"),
            QStringLiteral("12.) Tom: Hi"),
            QStringLiteral(" Hi"),
            false },
        { QStringLiteral("Plain line\r"),
            QString(),
            QStringLiteral("Plain line\r"),
            QStringLiteral("Plain line\r"),
            false },
        { QStringLiteral("你好\r"), QStringLiteral("你好\r"), QString(), QString(), true },
        { QStringLiteral("Tom:\r\n"), QString(), QStringLiteral("Tom:\r\n"), QStringLiteral("\r\n"), true },
        { QStringLiteral("Tom:   \r"), QString(), QStringLiteral("Tom:   \r"), QStringLiteral("   \r"), true },
    };
    for (const Case &c : cases) {
        const PreparedLine p = prepare(c.taken);
        EXPECT_EQ(p.chinese, c.chinese) << c.taken.toStdString();
        EXPECT_EQ(p.orderSource, c.orderSource) << c.taken.toStdString();
        EXPECT_EQ(p.line, c.line) << c.taken.toStdString();
        EXPECT_EQ(p.isEmpty(), c.empty) << c.taken.toStdString();
    }
}

// "Hello" 0-4, CR LF 5-6, "A" 7, CR LF 8-9, CR LF 10-11, two blanks 12-13, CR LF 14-15, " B" 16-17, CR LF
// 18-19, "Last" 20-23.
const QString Walked = QStringLiteral("Hello\r\nA\r\n\r\n  \r\n B\r\nLast");

TEST(ReadingEngine, NextParagraphPassesOverShortAndBlankLines)
{
    struct Case
    {
        qint64 pos;
        QString line;
        qint64 newPos;
        std::optional<qint64> caret;
    };
    const std::vector<Case> cases {
        { 1, QStringLiteral("Hello\r"), 8, 0 },
        // "A", the empty line and the line of blanks are passed over.
        { 8, QStringLiteral(" B\r"), 21, 16 },
        // The last line has no line end: the rest of the text.
        { 21, QStringLiteral("Last"), 26, 20 },
        { 26, QString(), 26, std::nullopt },
    };
    for (const Case &c : cases) {
        const Walk w = nextParagraph(Walked, c.pos);
        EXPECT_EQ(w.line, c.line) << c.pos;
        EXPECT_EQ(w.pos, c.newPos) << c.pos;
        EXPECT_EQ(w.caret, c.caret) << c.pos;
    }
}

TEST(ReadingEngine, PreviousParagraphGivesTheLineBeforeThePosition)
{
    struct Case
    {
        qint64 pos;
        QString line;
        qint64 newPos;
    };
    const std::vector<Case> cases {
        { 21, QStringLiteral(" B\r\n"), 17 },
        { 17, QStringLiteral("  \r\n"), 13 }, // the walk back passes nothing over
        { 26, QStringLiteral("Last"), 21 }, // from beyond the end of a text without a final line end
        // No line end before: the first line is never returned, the position goes to 1.
        { 8, QString(), 1 },
        { 2, QString(), 1 },
    };
    for (const Case &c : cases) {
        const Walk w = previousParagraph(Walked, c.pos);
        EXPECT_EQ(w.line, c.line) << c.pos;
        EXPECT_EQ(w.pos, c.newPos) << c.pos;
        if (!c.line.isEmpty()) {
            EXPECT_EQ(w.caret, c.newPos - 1) << c.pos;
        }
    }
}

// Runs ticks of the line taking and lists what each reads: "+line" for a line taken, "=" for the line read again.
QStringList runTicks(const QString &text, int ticks, int repeatTimes, bool continuous, qint64 &readPos, int &count)
{
    QStringList read;
    for (int i = 0; i < ticks; ++i) {
        const Taking t = takeLine(text, readPos, count, repeatTimes, continuous);
        read.append(t.newLine ? QStringLiteral("+") + t.line.trimmed() : QStringLiteral("="));
    }
    return read;
}

TEST(ReadingEngine, TakingLinesInContinuousAndManualReading)
{
    struct Case
    {
        const char *name;
        QString text;
        int repeatTimes;
        bool continuous;
        QStringList read;
    };
    const std::vector<Case> cases {
        { "continuous, blank line after the last",
            QStringLiteral("One\r\nTwo\r\n\r\n"),
            2,
            true,
            { "+One", "=", "+Two", "=", "+", "+One", "=" } },
        // A last line that ends the text is read once only.
        { "continuous, last line ends the text",
            QStringLiteral("One\r\nTwo"),
            3,
            true,
            { "+One", "=", "=", "+Two", "+One", "=", "=", "+Two" } },
        { "manual: the first line, then again and again",
            QStringLiteral("One\r\nTwo\r\n"),
            3,
            false,
            { "+One", "=", "=", "=" } },
    };
    for (const Case &c : cases) {
        qint64 readPos = 1;
        int count = c.repeatTimes; // as a start leaves it
        EXPECT_EQ(runTicks(c.text, int(c.read.size()), c.repeatTimes, c.continuous, readPos, count), c.read) << c.name;
    }

    // A lower repeat count while a line is being read moves on at the next tick instead of trapping the line.
    qint64 readPos = 1;
    int count = 5;
    EXPECT_EQ(runTicks(QStringLiteral("One\r\nTwo\r\n"), 1, 7, true, readPos, count), QStringList {} << "=");
    EXPECT_EQ(runTicks(QStringLiteral("One\r\nTwo\r\n"), 1, 2, true, readPos, count), QStringList {} << "+One");

    // The caret goes one position before the line taken (the first line's own start), where the highlight search
    // starts.
    readPos = 1;
    count = 1;
    EXPECT_EQ(takeLine(QStringLiteral("One\r\nTwo\r\n"), readPos, count, 1, true).caret, 0);
    EXPECT_EQ(takeLine(QStringLiteral("One\r\nTwo\r\n"), readPos, count, 1, true).caret, 4);
}

const QString Library = QStringLiteral(" Hello.　你好。\r\n How are you?　你好吗？\r\n Fine.　很好。\r\n\r\n\r\n");

TEST(ReadingEngine, NextAndPreviousLineWalkTwiceOnlyWhenTheOldLineStillAgrees)
{
    const qint64 line2 = Library.indexOf(QStringLiteral(" How")) + 1;
    const qint64 line3 = Library.indexOf(QStringLiteral(" Fine")) + 1;
    const qint64 afterLine3 = Library.indexOf(QStringLiteral("\r\n\r\n")) + 3;
    struct Case
    {
        const char *name;
        bool next;
        QString text;
        qint64 readPos;
        QString oldLine;
        QString line;
        qint64 newPos;
    };
    const std::vector<Case> cases {
        { "next after the first line",
            true,
            Library,
            line2,
            QStringLiteral("Hello. "),
            QStringLiteral(" How are you?"),
            line3 },
        // After a click on a library line the prepared line lost its leading blank: the clicked line again.
        { "next after a click, library line",
            true,
            Library,
            line2,
            QStringLiteral("How are you?"),
            QStringLiteral(" How are you?"),
            line3 },
        // A line the tick left as it was (with its line end) is the one taken: the walk goes on to the next.
        { "next after a click, plain line",
            true,
            QStringLiteral("One two\r\nThree four\r\n"),
            1,
            QStringLiteral("One two\r\n"),
            QStringLiteral("Three four\r"),
            22 },
        // On the last library line the blank lines after it give no line; no stop.
        { "next on the last library line",
            true,
            Library,
            afterLine3,
            QStringLiteral("Fine. "),
            QString(),
            Library.size() + 1 },
        { "previous on a line as it stands",
            false,
            QStringLiteral("One\r\nThree four\r\nFive six\r\n"),
            28,
            QStringLiteral("Five six\r"),
            QStringLiteral("Three four\r\n"),
            6 },
        // A respelled line no longer agrees: the first press reads the current line again.
        { "previous on a respelled line",
            false,
            QStringLiteral("One\r\nThree four\r\nFive, six\r\n"),
            29,
            QStringLiteral("Five.  six\r"),
            QStringLiteral("Five, six\r\n"),
            18 },
        { "previous on the first line", false, Library, line2, QStringLiteral("Hello. "), QString(), 1 },
    };
    for (const Case &c : cases) {
        const Move m = c.next ? moveToNext(c.text, c.readPos, c.oldLine) : moveToPrevious(c.text, c.readPos, c.oldLine);
        EXPECT_FALSE(m.stop) << c.name;
        EXPECT_EQ(m.line, c.line) << c.name;
        EXPECT_EQ(m.pos, c.newPos) << c.name;
    }
    // The text read to its end: the next-line button stops.
    EXPECT_TRUE(moveToNext(QStringLiteral("One two\r\n"), 9, QStringLiteral("One two\r")).stop);
}

TEST(ReadingEngine, AClickMakesTheClickedLineCurrent)
{
    const QString text = QStringLiteral("One two\r\nThree four\r\n");
    struct Case
    {
        qint64 caret;
        QString line;
        qint64 pos;
    };
    const std::vector<Case> cases {
        { 12, QStringLiteral("Three four\r\n"), 10 },
        // The first line has no line end before it: position 1, and the tick takes the first line.
        { 3, QString(), 1 },
        // Below the last line: no line end follows, reading starts at the first line.
        { text.size(), QString(), 1 },
    };
    for (const Case &c : cases) {
        const Walk w = previousParagraph(text, positionAfterClickedLine(text, c.caret));
        EXPECT_EQ(w.line, c.line) << c.caret;
        EXPECT_EQ(w.pos, c.pos) << c.caret;
    }
}

TEST(ReadingEngine, AClickInTheChineseViewFindsTheEnglishLine)
{
    const QString full = QStringLiteral(" Hello!　你好！\r\n How are you?　你好吗？\r\n");
    const QString view = QStringLiteral("　你好！\r\n　你好吗？\r\n");
    // The first line's text runs to its CR, a later line's to its LF.
    EXPECT_EQ(clickedChinese(view, 1), QStringLiteral("　你好！\r"));
    EXPECT_EQ(clickedChinese(view, 8), QStringLiteral("　你好吗？\r\n"));
    EXPECT_EQ(clickedChinese(view, view.size()), std::nullopt);
    // Up to a "(".
    EXPECT_EQ(clickedChinese(QStringLiteral("你好(ni hao)\r\n"), 0), QStringLiteral("你好"));

    const std::optional<EnglishLine> second = englishOfChinese(full, QStringLiteral("　你好吗？\r\n"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->english, QStringLiteral("How are you?"));
    EXPECT_EQ(second->start, full.indexOf(QStringLiteral("How")));
    EXPECT_EQ(second->pos, full.indexOf(QStringLiteral(" How")) + 1);
    const std::optional<EnglishLine> first = englishOfChinese(full, QStringLiteral("　你好！\r"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->english, QStringLiteral("Hello!"));
    EXPECT_EQ(first->start, 1);
    EXPECT_EQ(first->pos, 1);
    EXPECT_EQ(englishOfChinese(full, QStringLiteral("再见")), std::nullopt);

    // The Chinese of an English line, found from its second character on without regard to case.
    EXPECT_EQ(chineseOfEnglish(full, QStringLiteral(" HOW ARE YOU?\r\n")), QStringLiteral("　你好吗？"));
    EXPECT_EQ(chineseOfEnglish(QStringLiteral("A line　一行"), QStringLiteral("A line")), QStringLiteral("　一行"));
    EXPECT_EQ(chineseOfEnglish(full, QStringLiteral("Goodbye")), std::nullopt);
}

} // namespace
