#include "DesktopFixture.h"
#include "desktop/DesktopSettings.h"
#include "desktop/DesktopText.h"
#include "desktop/DesktopTextTree.h"
#include "library/LibraryWriter.h"
#include "mainwindow/LibraryTree.h"
#include "startup/ModPublic.h"

#include <QHash>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <tuple>

namespace {

using DesktopText::CrLf;

// ---- Layout arithmetic ----

TEST(DesktopLayoutTest, SlidersSetTheLabelAsTheSettingsFileWritesIt)
{
    struct Case
    {
        double extent;
        int value;
        const char *written;
    } const cases[] = {
        { 3135, 11, "344.85" }, // sldTop
        { 5000, 27, "1350" }, // sldLeft
        { 5000, 100, "5000" }, // sldWidth
        { 3135, -100, "-3135" }, // sldTop at its lowest: one image height above the image
        { 3135, 33, "1034.55" },
        { 5000, 1, "50" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModPublic::SingleText(DesktopLayout::edgeFromSlider(0, c.extent, c.value)), QLatin1String(c.written))
            << c.extent << " " << c.value;
}

TEST(DesktopLayoutTest, SliderValuesFromTheLabelRoundHalfToEvenAndStayInRange)
{
    struct Case
    {
        double offset, extent;
        int min, max, expected;
    } const cases[] = {
        { 1350, 5000, 1, 100, 27 },
        { 344, 3135, -100, 100, 11 },
        { 3050, 5000, 1, 100, 61 },
        { 1375, 5000, 1, 100, 28 }, // 27.5 goes up to the even 28
        { 1325, 5000, 1, 100, 26 }, // 26.5 goes down to the even 26
        { -3135, 3135, -100, 100, -100 },
        { 9000, 5000, 1, 100, 100 }, // beyond the slider: its end
        { -50, 5000, 1, 100, 1 },
        { 100, 0, 1, 100, 1 }, // no image: the slider's start
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopLayout::sliderValue(c.offset, c.extent, c.min, c.max), c.expected) << c.offset;
}

TEST(DesktopLayoutTest, FittingTheLabelCountsTheLinesTheWidthNeeds)
{
    struct Case
    {
        double textWidth, lineHeight, labelWidth, height, expected;
    } const cases[] = {
        { 9000, 600, 3050, 735, 1800 }, // 3 lines
        { 3000, 600, 3050, 735, 735 }, // fits: unchanged
        { 3050, 600, 3050, 735, 735 }, // exactly as wide: unchanged
        { 6101, 600, 3050, 735, 1800 },
        { 9000, 600, 0, 735, 735 }, // no width: ends quietly
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(DesktopLayout::fittedHeight(c.textWidth, c.lineHeight, c.labelWidth, c.height), c.expected)
            << c.textWidth << " in " << c.labelWidth;
}

// ---- Settings with their fallbacks ----

DesktopSettings readFrom(const QHash<QString, QString> &keys)
{
    return DesktopSettings::read([&](const Settings::Key &key) {
        return keys.value(Settings::section(key) + QLatin1Char('/') + Settings::name(key));
    });
}

TEST(DesktopSettingsTest, MissingOrOddKeysFallBackToTheDefaults)
{
    const DesktopSettings defaults = DesktopSettings::defaultsButton();
    const DesktopSettings none = readFrom({});
    EXPECT_EQ(none.fontColor, 0);
    EXPECT_EQ(none.font, 0);
    EXPECT_EQ(none.width, 3050);
    EXPECT_EQ(none.left, 1350);
    EXPECT_EQ(none.top, 344);
    EXPECT_TRUE(none.bold);
    EXPECT_TRUE(none.italic); // a missing Fontitalic reads as on, as any value but "0" does
    EXPECT_FALSE(none.showChinese);
    EXPECT_TRUE(none.autoChange);

    const DesktopSettings odd = readFrom({
        { "Desktop/Fontcolor", "blue" },
        { "Desktop/Font", "7" }, // beyond the list: its last item
        { "Desktop/Fontsize", "-2" },
        { "Desktop/Fontstyle", "2.5" }, // half to even: 2, then kept inside the list
        { "Desktop/Width", "344,85" }, // not a number in the settings' format
        { "Desktop/Left", "1e300" },
        { "Desktop/Top", "-3135" },
        { "Desktop/ShowChinese", "yes" },
        { "Options/AutoChangeDesktopEnglish", "" },
    });
    EXPECT_EQ(odd.fontColor, defaults.fontColor);
    EXPECT_EQ(odd.font, 3);
    EXPECT_EQ(odd.fontSize, 0);
    EXPECT_EQ(odd.fontStyle, 1);
    EXPECT_EQ(odd.width, defaults.width);
    EXPECT_EQ(odd.left, defaults.left);
    EXPECT_EQ(odd.top, -3135);
    EXPECT_FALSE(odd.showChinese);
    EXPECT_TRUE(odd.autoChange);

    const DesktopSettings stored = readFrom({ { "Desktop/Fontcolor", "255" },
        { "Desktop/Width", "344.85" },
        { "Desktop/ShowChinese", "1" },
        { "Options/AutoChangeDesktopEnglish", "0" } });
    EXPECT_EQ(stored.fontColor, 255);
    EXPECT_FLOAT_EQ(float(stored.width), 344.85f);
    EXPECT_TRUE(stored.showChinese);
    EXPECT_FALSE(stored.autoChange);
}

TEST(DesktopSettingsTest, BoldAndItalicAreOffOnlyForZero)
{
    const struct
    {
        const char *value;
        bool on;
    } cases[] = { { "", true }, { "yes", true }, { "1", true }, { "0", false }, { "00", true } };
    for (const auto &c : cases) {
        const DesktopSettings s = readFrom({ { "Desktop/Fontbold", QString::fromLatin1(c.value) },
            { "Desktop/Fontitalic", QString::fromLatin1(c.value) } });
        EXPECT_EQ(s.bold, c.on) << c.value;
        EXPECT_EQ(s.italic, c.on) << c.value;
    }
}

// ---- The daily advance ----

TEST(DesktopAdvanceTest, DueOnceADayWhenTheDailyChangeIsOn)
{
    const QDate today(2026, 3, 9);
    const struct
    {
        bool autoChange;
        const char *lastWrite;
        const char *lastAdvance;
        bool due;
    } cases[] = {
        { true, "2026-03-08", "", true },
        { true, "", "", true }, // never written
        { true, "2026-03-10", "", true }, // a later date differs too
        { true, "2026-03-09", "", false }, // written today
        { true, "2026-03-08", "2026-03-09", false }, // already moved on today
        { true, "2026-03-08", "2026-03-08", true },
        { false, "2026-03-01", "", false }, // the daily change is off
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopTextTree::advanceDue(
                      c.autoChange, QString::fromLatin1(c.lastWrite), QString::fromLatin1(c.lastAdvance), today),
            c.due)
            << c.lastWrite << " " << c.lastAdvance;
}

void buildTree(QTreeWidget &tree, DesktopLibraries &libraries)
{
    const auto s = libraries.sources();
    ASSERT_TRUE(LibraryTree::build(tree, { s.main, s.voiceText, s.myText }, LibraryTree::defaultImages()));
}

TEST(DesktopAdvanceTest, MovesOnToTheNextTextLeafAndWraps)
{
    DesktopLibraries own(true);
    DesktopLibraries empty(false);
    ASSERT_TRUE(own.ok && empty.ok);
    QTreeWidget ownTree, emptyTree;
    buildTree(ownTree, own);
    buildTree(emptyTree, empty);
    const struct
    {
        QTreeWidget *tree;
        QString remembered;
        QString next;
    } cases[] = {
        { &ownTree, DesktopLibraries::Greetings, DesktopLibraries::Farewell },
        // Past the big scene without small scenes and the empty "真人语音": groups are never chosen.
        { &ownTree, DesktopLibraries::Farewell, DesktopLibraries::Lesson1 },
        { &ownTree, DesktopLibraries::Lesson2, DesktopLibraries::OwnScene },
        { &ownTree, DesktopLibraries::OwnScene, DesktopLibraries::OwnArticle },
        // Past the second article of the same title (its path is the same) and round to the top.
        { &ownTree, DesktopLibraries::OwnArticle, DesktopLibraries::Greetings },
        // The settings file trims values: a stored path that lost its trailing blank still matches.
        { &ownTree, QStringLiteral("自定义情景库\\情景对话\\It's 日记"), DesktopLibraries::OwnScene },
        { &ownTree, QStringLiteral("没有了\\这个情景"), DesktopLibraries::Greetings }, // a vanished path
        { &ownTree, QString(), DesktopLibraries::Greetings },
        // No texts of the learner's own: past the empty "情景对话" and "文章集锦" back to the top.
        { &emptyTree, DesktopLibraries::Lesson2, DesktopLibraries::Greetings },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopTextTree::nextTextPath(*c.tree, c.remembered), c.next) << c.remembered.toStdString();

    QTreeWidget bare;
    EXPECT_EQ(DesktopTextTree::nextTextPath(bare, DesktopLibraries::Greetings), QString());
}

TEST(DesktopAdvanceTest, TreeKeysStayUniqueOverCollidingNames)
{
    // A big scene named "课文", another named like a leaf key, a book named like a big scene, an own scene named
    // like an article type: each gets its own node and the text paths stay distinct.
    DesktopLibraries libraries(true);
    ASSERT_TRUE(libraries.ok);
    ASSERT_TRUE(LibraryWriter::addBigScene(*libraries.main, QStringLiteral("课文")));
    ASSERT_TRUE(LibraryWriter::addSmallScene(*libraries.main, QStringLiteral("课文"), QStringLiteral("Child12")));
    ASSERT_TRUE(LibraryWriter::addBigScene(*libraries.main, QStringLiteral("Child1")));
    ASSERT_TRUE(LibraryWriter::addBook(*libraries.voiceText, QStringLiteral("英语九百句")));
    ASSERT_TRUE(LibraryWriter::addBigScene(*libraries.myText, QStringLiteral("日记")));
    ASSERT_TRUE(LibraryWriter::addSmallScene(*libraries.myText, QStringLiteral("日记"), QStringLiteral("Monday")));
    QTreeWidget tree;
    buildTree(tree, libraries);
    QStringList keys, leaves;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        keys.append(LibraryTree::key(*it));
        if (LibraryTree::isLeafKind(LibraryTree::kind(*it)))
            leaves.append(LibraryTree::fullPath(*it));
    }
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(leaves.first(), DesktopLibraries::Greetings);
    EXPECT_TRUE(leaves.contains(QStringLiteral("课文\\Child12")));
    EXPECT_TRUE(leaves.contains(QStringLiteral("自定义情景库\\情景对话\\日记 \\Monday")));
    EXPECT_TRUE(leaves.contains(DesktopLibraries::OwnArticle));
    // The main big scene "课文" comes first; the lesson group's path is the same text, its lessons still found.
    EXPECT_EQ(DesktopTextTree::nextTextPath(tree, QStringLiteral("课文\\Child12")), DesktopLibraries::Lesson1);
}

// ---- The texts ----

TEST(DesktopTextTest, EachKindLoadsInItsForm)
{
    DesktopLibraries libraries(true, true);
    ASSERT_TRUE(libraries.ok);
    QTreeWidget tree;
    buildTree(tree, libraries);
    const auto textOf = [&](const QString &path) {
        auto leaf = DesktopText::leafOf(DesktopTextTree::findPath(tree, path));
        EXPECT_TRUE(leaf) << path.toStdString();
        QString error;
        const auto text = leaf ? DesktopText::read(*leaf, libraries.sources(), &error) : std::nullopt;
        EXPECT_TRUE(text) << error.toStdString();
        return DesktopText::compose(text.value_or(QString()), path, true);
    };
    const QString space = QStringLiteral("\u3000");
    EXPECT_EQ(textOf(DesktopLibraries::Greetings),
        DesktopLibraries::Greetings + CrLf + QStringLiteral(" Hi!") + space + QStringLiteral("嗨！") + CrLf
            + QStringLiteral(" Hello!") + space + QStringLiteral("你好！") + CrLf + QStringLiteral(" How are you?")
            + space + QStringLiteral("你好吗？") + CrLf + QStringLiteral(" I'm fine, thanks.") + space
            + QStringLiteral("我很好，谢谢。") + CrLf);
    EXPECT_EQ(textOf(DesktopLibraries::VoiceScene),
        DesktopLibraries::VoiceScene + CrLf + QStringLiteral("1.) Where are you going?") + space + space
            + QStringLiteral("你去哪儿？") + CrLf + QStringLiteral("2.) To the park.") + space + space
            + QStringLiteral("去公园。") + CrLf);
    // The lesson stops at its word list ("New words"); its own first line is no title line.
    EXPECT_EQ(textOf(DesktopLibraries::Lesson1),
        DesktopLibraries::Lesson1 + CrLf + QStringLiteral("UNIT 1 Hello! Nice to meet you!") + CrLf
            + QStringLiteral("A: Hello! 你好！") + CrLf);
    // A Null Chinese column reads as "".
    EXPECT_EQ(textOf(DesktopLibraries::OwnScene),
        DesktopLibraries::OwnScene + CrLf + QStringLiteral(" I’m here.") + space + QStringLiteral("我在这儿。") + CrLf
            + QStringLiteral(" Bye") + space + CrLf);
    // Only the first article of the title; its LF breaks become CR LF.
    EXPECT_EQ(textOf(DesktopLibraries::OwnArticle),
        DesktopLibraries::OwnArticle + CrLf + QStringLiteral(" A rainy day.") + CrLf + QStringLiteral("I stayed home.")
            + CrLf);

    // Groups hold no text.
    EXPECT_FALSE(DesktopText::leafOf(DesktopTextTree::findPath(tree, QStringLiteral("自定义情景库\\情景对话"))));
    EXPECT_FALSE(DesktopText::leafOf(DesktopTextTree::findPath(tree, QStringLiteral("英语九百句"))));
}

TEST(DesktopTextTest, AnEmptyLessonLoadsAsOneBlankLine)
{
    DesktopLibraries libraries(false);
    ASSERT_TRUE(libraries.ok);
    ASSERT_TRUE(
        LibraryWriter::addLesson(*libraries.voiceText, QStringLiteral("初一课文"), QStringLiteral("空"), 3, QString()));
    const auto text = DesktopText::read(
        { LibraryTree::Kind::Lesson, QStringLiteral("初一课文"), QStringLiteral("空") }, libraries.sources());
    ASSERT_TRUE(text);
    EXPECT_EQ(DesktopText::compose(*text, QStringLiteral("课文\\初一课文\\空"), true),
        QStringLiteral("课文\\初一课文\\空\r\n \r\n"));
}

TEST(DesktopTextTest, TheFilterCutsOnlyLinesThatHoldChinese)
{
    const struct
    {
        QString text;
        QString stripped;
    } cases[] = {
        // Every line after the last Chinese one is kept too.
        { QStringLiteral("A 中\r\nB\r\nC 中\r\nD\r\n"), QStringLiteral("A \r\nB\r\nC \r\nD\r\n") },
        { QStringLiteral(" Only English here.\r\nAnd more.\r\n"),
            QStringLiteral(" Only English here.\r\nAnd more.\r\n") },
        { QStringLiteral(" It’s fine.　很好\r\n"), QStringLiteral(" It\r\n") }, // a curly apostrophe is double-byte
        { QStringLiteral("1.) Go.　　走。"), QStringLiteral("1.) Go.") },
        { QStringLiteral("全是中文\r\n"), QStringLiteral("\r\n") },
        { QString(), QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopText::stripChinese(c.text), c.stripped) << c.text.toStdString();
}

TEST(DesktopTextTest, ComposingAddsTheTitleOnceAndCollapsesDoubleBreaks)
{
    const QString path = QStringLiteral("大\\小");
    EXPECT_EQ(DesktopText::compose(QStringLiteral("A 中\r\nB\r\nC 中\r\nD\r\n"), path, false),
        QStringLiteral("大\\小\r\nA \r\nB\r\nC \r\nD\r\n"));
    EXPECT_EQ(DesktopText::compose(
                  QStringLiteral(" English only.\r\n"), QStringLiteral("自定义情景库\\文章集锦\\样例 \\A"), false),
        QStringLiteral("自定义情景库\\文章集锦\\样例 \\A\r\n English only.\r\n"));
    // One pass from the left: three breaks in a row become two.
    EXPECT_EQ(DesktopText::compose(QStringLiteral("a\r\n\r\n\r\nb\r\n\r\n"), QStringLiteral("a"), true),
        QStringLiteral("a\r\n\r\nb\r\n"));
    // Loaded without the Chinese, the breaks collapse twice: once as the Chinese goes and once more as the load
    // ends, so the blank lines where Chinese paragraphs stood go too. Unticking the box collapses once.
    const std::tuple<QString, QString, QString> unticked[] = {
        { QStringLiteral("\r\n\r\n"), QStringLiteral("P\r\n"), QStringLiteral("P\r\n\r\n") },
        { QStringLiteral("A\r\n中文段落\r\n\r\n中文\r\nB 乙\r\n"),
            QStringLiteral("P\r\nA\r\nB \r\n"),
            QStringLiteral("P\r\nA\r\n\r\nB \r\n") },
        // Nine breaks under the title: five after one pass, three after two.
        { QStringLiteral("\r\n").repeated(8) + QStringLiteral("a"),
            QStringLiteral("P") + QStringLiteral("\r\n").repeated(3) + QStringLiteral("a"),
            QStringLiteral("P") + QStringLiteral("\r\n").repeated(5) + QStringLiteral("a") },
    };
    for (const auto &[body, loaded, clicked] : unticked) {
        EXPECT_EQ(DesktopText::compose(body, QStringLiteral("P"), false), loaded) << body.toStdString();
        EXPECT_EQ(DesktopText::withoutChinese(body, QStringLiteral("P")), clicked) << body.toStdString();
    }
    // A text that already holds the path gets no second title.
    EXPECT_EQ(DesktopText::compose(QStringLiteral("x 大\\小 y\r\n"), path, true), QStringLiteral("x 大\\小 y\r\n"));
}

} // namespace
