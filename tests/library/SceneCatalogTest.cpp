#include "library/SceneCatalog.h"

#include "LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace LibraryWriter;

const QString Whole = QStringLiteral("全部");
const QString Nine = QStringLiteral("英语九百句");
const QString VoiceSet = QStringLiteral("真人语音\\新概念英语");
const QString Blanks = QStringLiteral("留白练习");
const QString NoSmall = QStringLiteral("空情景");

class SceneCatalogTest : public ::testing::Test
{
protected:
    // The colliding names of the library tree's fixture (a main big scene called "课文", a book and an own big
    // scene named like a main big scene, an apostrophe, lessons stored out of their order), plus a big scene
    // whose small scenes carry blanks, a big scene, a book and an own big scene without small scenes or lessons.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(LibraryFixtures::makeEmptyLibraries(dir.path(), cnMain, cnVoiceText, cnMyText));
        ASSERT_TRUE(LibraryFixtures::addCollidingNames(cnMain, cnVoiceText, cnMyText));
        ASSERT_TRUE(addBigScene(cnMain, Blanks));
        for (const QString &small : { QStringLiteral("甲"), QStringLiteral(" 乙 "), QStringLiteral("丙") })
            ASSERT_TRUE(addSmallScene(cnMain, Blanks, small));
        ASSERT_TRUE(addBigScene(cnMain, NoSmall));
        ASSERT_TRUE(addBook(cnVoiceText, QStringLiteral("空课本")));
        ASSERT_TRUE(addBigScene(cnMyText, QStringLiteral("空的")));
    }

    SceneCatalog catalog() { return SceneCatalog(cnMain, cnVoiceText, cnMyText); }

    QTemporaryDir dir;
    Connection cnMain;
    Connection cnVoiceText;
    Connection cnMyText;
};

TEST_F(SceneCatalogTest, BigScenesComeInTheListsOrder)
{
    // The main library's (recorded-voice sets among them), the books, the learner's own; each in table order.
    EXPECT_EQ(catalog().bigScenes(),
        (QStringList { Nine,
            VoiceSet,
            QStringLiteral("课文"),
            QStringLiteral("O'Brien的故事"),
            QStringLiteral("旅行真人语音"),
            Blanks,
            NoSmall,
            QStringLiteral("课文\\英语九百句"),
            QStringLiteral("课文\\新概念"),
            QStringLiteral("课文\\空课本"),
            QStringLiteral("自定义\\英语九百句"),
            QStringLiteral("自定义\\情景对话"),
            QStringLiteral("自定义\\空的") }));

    // While the voice and text data are old the books come from the main library; a library that is not open
    // adds nothing.
    cnMyText.close();
    EXPECT_EQ(
        SceneCatalog(cnMain, cnMain, cnMyText).bigScenes().mid(7), QStringList { QStringLiteral("课文\\旧课本") });
}

TEST_F(SceneCatalogTest, SmallScenesOfEveryKind)
{
    struct Case
    {
        QString big;
        QStringList small;
    };
    const Case cases[] = {
        { Nine, { Whole, QStringLiteral("问候语"), QStringLiteral("告别") } },
        // A recorded-voice set and a book have no whole-big-scene entry; lessons follow their order numbers.
        { VoiceSet, { QStringLiteral("第1课"), QStringLiteral("第2课") } },
        { QStringLiteral("课文\\新概念"), { QStringLiteral("Lesson 1"), QStringLiteral("Lesson 2") } },
        { QStringLiteral("课文\\英语九百句"), { QStringLiteral("第一课") } },
        // Only the start of the name tells the kind.
        { QStringLiteral("课文"), { Whole, QStringLiteral("课文一") } },
        { QStringLiteral("旅行真人语音"), { Whole, QStringLiteral("机场") } },
        { QStringLiteral("O'Brien的故事"), { Whole, QStringLiteral("第一章") } },
        { QStringLiteral("自定义\\英语九百句"), { Whole, QStringLiteral("我的问候") } },
        { Blanks, { Whole, QStringLiteral("甲"), QStringLiteral(" 乙 "), QStringLiteral("丙") } },
        // Without small scenes or lessons.
        { NoSmall, { Whole } },
        { QStringLiteral("自定义\\空的"), { Whole } },
        { QStringLiteral("课文\\空课本"), {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(catalog().smallScenes(c.big), c.small) << c.big.toStdString();
    EXPECT_EQ(SceneCatalog(cnMain, cnMain, cnMyText).smallScenes(QStringLiteral("课文\\旧课本")),
        QStringList { QStringLiteral("旧课") });
}

TEST_F(SceneCatalogTest, StepsMoveToTheNeighbourAndStopAtEitherEnd)
{
    struct Case
    {
        QString big;
        QString small;
        int direction;
        std::optional<QString> reached;
    };
    const QString lesson1 = QStringLiteral("Lesson 1");
    const QString lesson2 = QStringLiteral("Lesson 2");
    const QString book = QStringLiteral("课文\\新概念");
    const QString own = QStringLiteral("自定义\\英语九百句");
    ASSERT_TRUE(addBigScene(cnMain, QStringLiteral("自定义\\主库里的")));
    const Case cases[] = {
        { Nine, QStringLiteral("问候语"), 1, QStringLiteral("告别") },
        { Nine, QStringLiteral("告别"), -1, QStringLiteral("问候语") },
        // Before the first small scene stands the whole big scene; nothing stands before it or after the last.
        { Nine, QStringLiteral("问候语"), -1, Whole },
        { Nine, Whole, -1, Whole },
        { Nine, Whole, 1, QStringLiteral("问候语") },
        { Nine, QStringLiteral("告别"), 1, QStringLiteral("告别") },
        { own, QStringLiteral("我的问候"), -1, Whole },
        { own, QStringLiteral("我的问候"), 1, QStringLiteral("我的问候") },
        { VoiceSet, QStringLiteral("第1课"), -1, QStringLiteral("第1课") },
        { VoiceSet, QStringLiteral("第1课"), 1, QStringLiteral("第2课") },
        { book, lesson1, -1, lesson1 },
        { book, lesson1, 1, lesson2 },
        { book, lesson2, 1, lesson2 },
        // A small scene that is not listed steps to the first entry.
        { Nine, QStringLiteral("没有这个"), 1, Whole },
        { VoiceSet, Whole, -1, QStringLiteral("第1课") },
        { NoSmall, QStringLiteral("x"), 1, Whole },
        // No step without a listed big scene or any small scene; letter case counts.
        { QStringLiteral("课文\\空课本"), QStringLiteral("x"), 1, std::nullopt },
        { QStringLiteral("没有这个"), QStringLiteral("x"), 1, std::nullopt },
        { QStringLiteral("o'brien的故事"), QStringLiteral("第一章"), -1, std::nullopt },
        { QStringLiteral("自定义\\已删除"), Whole, 1, std::nullopt },
        // A main big scene named like an own one is listed; its small scenes are the own library's (none).
        { QStringLiteral("自定义\\主库里的"), Whole, 1, Whole },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.big + QLatin1Char('/') + c.small).toStdString() + " " + std::to_string(c.direction));
        EXPECT_EQ(catalog().neighbour(c.big, c.small, c.direction), c.reached);
    }
    EXPECT_EQ(catalog().previous(book, lesson2), lesson1);
    EXPECT_EQ(catalog().next(book, lesson1), lesson2);
}

TEST_F(SceneCatalogTest, ASmallSceneStoredWithBlanksIsFoundUnderItsTrimmedName)
{
    const QString second = QStringLiteral(" 乙 ");
    EXPECT_EQ(catalog().next(Blanks, QStringLiteral("甲")), second);
    // The step goes on from the entry with blanks, whichever way the current name carries them.
    for (const QString &current : { second, QStringLiteral("乙"), QStringLiteral("乙 ") }) {
        EXPECT_EQ(catalog().next(Blanks, current), QStringLiteral("丙")) << current.toStdString();
        EXPECT_EQ(catalog().previous(Blanks, current), QStringLiteral("甲")) << current.toStdString();
    }
    EXPECT_EQ(catalog().previous(Blanks, QStringLiteral("丙")), second);

    // Blanks only: tabs and ideographic spaces are part of the name. An exact entry wins over a trimmed one.
    const QStringList names { QStringLiteral("A"), QStringLiteral(" A "), QStringLiteral("\tB") };
    EXPECT_EQ(SceneCatalog::indexOf(names, QStringLiteral(" A ")), 1);
    EXPECT_EQ(SceneCatalog::indexOf(names, QStringLiteral("A  ")), 0);
    EXPECT_EQ(SceneCatalog::indexOf(names, QStringLiteral("B")), -1);
    EXPECT_EQ(SceneCatalog::indexOf(names, QStringLiteral("\u3000A")), -1);
    EXPECT_EQ(SceneCatalog::indexOf({}, QStringLiteral("A")), -1);
}

} // namespace
