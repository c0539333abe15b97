/*
 * Drives the reactions to clicks and double clicks on the two characters without a real window,
 * voice or passing time. The fixture joins a character service, run by a virtual clock and a fake
 * voice, to the reactions under test, and a fake host records the menus and repaints they ask for.
 * A left click queues requests that start when the clock is advanced, so a test clicks first and
 * then plays the queue out. Random numbers come from a queue that the test fills beforehand.
 */
#include "mainwindow/CharacterReactions.h"

#include "platform/Clock.h"
#include "platform/Runtime.h"
#include "platform/characters/CharacterService.h"
#include "startup/ModPublic.h"
#include "support/FakeSpeechVoice.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>

#include <deque>
#include <gtest/gtest.h>

namespace {

const QString kC1 = QStringLiteral("Character1");
const QString kC2 = QStringLiteral("Character2");
// This hint mentions the double click that changes the size. The one below leaves it out, in
// keeping with code 6, where a double click has no effect.
const QString kHint = QStringLiteral("右键点弹菜单，左键点随机做动作，双击可变大变小。");
const QString kHintOn6 = QStringLiteral("右键点我弹菜单，左键点我随机做动作。");

// Stands in for the window. Tests set its position and the picture flag directly, then read back
// the menu points, in twips as they were passed in, and the number of repaints.
class FakeHost : public CharacterReactionsHost
{
public:
    bool isPicSymbolEnabled() const override { return picSymbolEnabled; }
    double windowLeftTwips() const override { return leftTwips; }
    double windowTopTwips() const override { return topTwips; }
    void popUpCommandMenu(double xTwips, double yTwips) override { menus.append({ xTwips, yTwips }); }
    void Refresh() override { ++refreshes; }

    bool picSymbolEnabled = true;
    double leftTwips = 3000;
    double topTwips = 0;
    QList<QPair<double, double>> menus;
    int refreshes = 0;
};

class CharacterReactionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock and the resolution are global settings, put in place before the service and
        // the reactions are built. At 96 dots per inch a pixel is 1440 / 96 = 15 twips, the factor
        // behind the expected positions and menu points.
        Clock::setCurrent(&clock);
        Runtime::setLogicalDpiOverride(96);
        // The version code is global too. It is saved for TearDown and emptied, so that a test
        // starts with the long hint unless it sets a code itself.
        savedCode = ModPublic::OSVersionCode;
        ModPublic::OSVersionCode = QString();
        // The file names are appended to this path without a separator, so it has to end in one.
        const QString folder = ModPublic::GetCharacterDir();
        QDir().mkpath(folder);
        for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
            const QString name = QString::fromLatin1(file);
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(MARVOLEN_CHARACTER_SOURCE_DIR)).filePath(name), folder + name));
        }
        agent = std::make_unique<CharacterService>(folder, &voice, &clock);
        agent->setIdleBlinking(false);
        reactions = std::make_unique<CharacterReactions>(*agent, host);
        // Hands out the queued numbers in order. Once the queue is empty it returns 0.0, which
        // picks the first animation, so a test that sets no number still gets a fixed result.
        reactions->setRandomSource([this] {
            const double r = randoms.empty() ? 0.0 : randoms.front();
            if (!randoms.empty())
                randoms.pop_front();
            return r;
        });
        reactions->setScreenSizeOverride(QSize(1024, 768));
        // Notes, as each request starts, whose it is and which balloon shows at that moment, with
        // "-" for none. This lets a test see what was still on screen when the next request began.
        QObject::connect(
            agent.get(), &CharacterService::requestStarted, agent.get(), [this](const CharacterRequestPtr &r) {
                Character *c = agent->character(r->characterId());
                started.append(r->characterId() + QLatin1Char(':')
                    + (c && c->isBalloonShown() ? c->balloonText() : QStringLiteral("-")));
            });
    }

    void TearDown() override
    {
        // The reactions were built on a reference to the service, so they go first. The service in
        // turn was given the clock, which is taken out of global use last, before the fixture
        // member is destroyed.
        reactions.reset();
        agent.reset();
        ModPublic::OSVersionCode = savedCode;
        Runtime::setLogicalDpiOverride(0);
        Clock::setCurrent(nullptr);
    }

    void loadBoth()
    {
        ASSERT_TRUE(agent->Load(kC1, QStringLiteral("Benoit.acs")));
        ASSERT_TRUE(agent->Load(kC2, QStringLiteral("Birdie.acs")));
    }

    // Steps through the character's queue and returns what it thought and played, in order.
    QStringList playOut(Character *c, qint64 limitMs = 30000)
    {
        // Advances the virtual clock in steps of 20 ms until the character is idle or the limit is
        // reached, at most 1500 steps by default. The result holds the balloon texts, each with
        // "think " in front.
        QStringList seen;
        QString lastBalloon;
        for (qint64 t = 0; t < limitMs && c->isBusy(); t += 20) {
            clock.advance(20);
            const QString balloon = c->isBalloonShown() ? c->balloonText() : QString();
            // A balloon stays up for many steps, so it is noted only when its text changes. Hiding
            // it empties lastBalloon, so the same text shown again after a gap is noted again.
            if (!balloon.isEmpty() && balloon != lastBalloon)
                seen.append(QStringLiteral("think ") + balloon);
            lastBalloon = balloon;
        }
        return seen;
    }

    // Members are destroyed in reverse order, so the clock, the voice and the host outlive the
    // service and the reactions that were handed them, even if TearDown has not reset those.
    VirtualClock clock;
    TempDataFolder data;
    FakeSpeechVoice voice;
    FakeHost host;
    std::unique_ptr<CharacterService> agent;
    std::unique_ptr<CharacterReactions> reactions;
    std::deque<double> randoms;
    QStringList started;
    QString savedCode;
};

TEST_F(CharacterReactionsTest, CharactersShowPutsBothAtTheirStandardPlaces)
{
    loadBoth();
    Character *c1 = agent->character(kC1);
    Character *c2 = agent->character(kC2);
    // A different balloon style on one character and sound switched on for the other show that the
    // call overwrites both settings.
    c1->Balloon().setStyle(0x021C000A);
    c2->setSoundEffectsOn(true);
    reactions->putCharactersInTheirPlaces();
    // 1024 x 768 pixels at 15 twips a pixel: 645.33 and 245.33 become whole pixels.
    EXPECT_EQ(c1->Left(), 645);
    EXPECT_EQ(c1->Top(), 484);
    EXPECT_EQ(c2->Left(), 245);
    EXPECT_EQ(c2->Top(), 484);
    EXPECT_EQ(c1->Balloon().Style(), 0x0220000Du);
    EXPECT_EQ(c2->Balloon().Style(), 0x0220000Du);
    EXPECT_FALSE(c1->SoundEffectsOn());
    EXPECT_FALSE(c2->SoundEffectsOn());
    // Advancing by zero runs what is already due without letting time pass.
    clock.advance(0);
    EXPECT_TRUE(c1->Visible());
    EXPECT_TRUE(c2->Visible());
    // Shown at once: no showing animation is left to run.
    EXPECT_FALSE(c1->isBusy());
    EXPECT_FALSE(c2->isBusy());
}

TEST_F(CharacterReactionsTest, ALeftClickStopsThatCharacterThinksTheHintsAndPlaysARandomAnimation)
{
    loadBoth();
    reactions->putCharactersInTheirPlaces();
    clock.advance(0);
    Character *c1 = agent->character(kC1);
    Character *c2 = agent->character(kC2);
    // One request runs on the first character; on the second, one runs and one waits. The click
    // has to interrupt both of the second's and leave the first's alone.
    const CharacterRequestPtr busy = c1->Play(QStringLiteral("Read"));
    const CharacterRequestPtr queued = c2->Play(QStringLiteral("Sad"));
    const CharacterRequestPtr queued2 = c2->Play(QStringLiteral("Idle"));
    clock.advance(100);
    // Set to something other than the value expected below, so that the click is seen to change
    // it.
    c2->setLanguageID(0x409);

    const QStringList names = c2->AnimationNames();
    randoms = { 0.5 };
    // The product is cut to a whole index: with 7 names, 7 * 0.5 = 3.5 picks index 3. The thought
    // shows the name in lower case.
    const QString expected = names.at(static_cast<qsizetype>(names.size() * 0.5)).toLower();
    reactions->myAgent_Click(kC2, 1, 0, 300, 500);
    EXPECT_EQ(queued->Status(), CharacterRequest::Interrupted);
    EXPECT_EQ(queued2->Status(), CharacterRequest::Interrupted);
    EXPECT_EQ(busy->Status(), CharacterRequest::InProgress) << "the other character keeps doing what it did";
    EXPECT_EQ(c2->LanguageID(), 0x804);
    EXPECT_TRUE(host.menus.isEmpty());
    EXPECT_EQ(host.refreshes, 1);

    // Drops the entries of the earlier plays. The click's three requests are all expected after
    // this point, so none of them may have started before the clock moves.
    started.clear();
    const QStringList seen = playOut(c2);
    const QString thought = QStringLiteral("我在") + expected + QStringLiteral("...");
    EXPECT_EQ(seen, (QStringList { QStringLiteral("think ") + kHint, QStringLiteral("think ") + thought }));
    // Each request starts when the one before it is over; the animation runs while the second thought shows.
    EXPECT_EQ(started,
        (QStringList { kC2 + QStringLiteral(":-"), kC2 + QLatin1Char(':') + kHint, kC2 + QLatin1Char(':') + thought }));
    EXPECT_FALSE(c2->isBusy());
}

TEST_F(CharacterReactionsTest, EveryAnimationCanBePickedTheLastOneIncluded)
{
    loadBoth();
    reactions->putCharactersInTheirPlaces();
    Character *c1 = agent->character(kC1);
    const QStringList names = c1->AnimationNames();
    struct Case
    {
        double r;
        qsizetype index;
    };
    // Numbers outside the usual range are held to the ends of the list. With 10 names, 1.0 would
    // give index 10, one past the last, and has to end at 9; -0.5 has to end at 0.
    for (const Case &c :
        { Case { 0.0, 0 }, Case { 0.9999999, names.size() - 1 }, Case { 1.0, names.size() - 1 }, Case { -0.5, 0 } }) {
        randoms = { c.r };
        reactions->myAgent_Click(kC1, 1, 0, 10, 10);
        const QStringList seen = playOut(c1);
        // The first balloon is the hint and the second names the chosen animation, hence index 1
        // below.
        ASSERT_EQ(seen.size(), 2) << c.r;
        EXPECT_EQ(seen.at(1), QStringLiteral("think 我在") + names.at(c.index).toLower() + QStringLiteral("..."))
            << c.r;
    }
}

TEST_F(CharacterReactionsTest, ACharacterWithOneAnimationAlwaysPlaysIt)
{
    const QString folder = ModPublic::GetCharacterDir();
    QFile file(folder + QStringLiteral("Solo.acs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A character file can be written as plain JSON. This one has a single animation of two
    // frames, 400 ms in all, so every random number must lead to it.
    file.write(R"({"format":"marvolen-character","name":"Solo","figure":"bird",
                   "animations":[{"name":"Spin","frames":[{"ms":200,"lean":20},{"ms":200,"lean":0}]}]})");
    file.close();
    ASSERT_TRUE(agent->Load(kC1, QStringLiteral("Solo.acs")));
    reactions->putCharactersInTheirPlaces();
    clock.advance(0);
    Character *c1 = agent->character(kC1);
    QList<CharacterRequestPtr> plays;
    QObject::connect(agent.get(), &CharacterService::requestCompleted, agent.get(), [&](const CharacterRequestPtr &r) {
        plays.append(r);
    });
    for (double r : { 0.0, 0.7, 0.99 }) {
        randoms = { r };
        plays.clear();
        reactions->myAgent_Click(kC1, 1, 0, 10, 10);
        const QStringList seen = playOut(c1);
        EXPECT_EQ(seen.last(), QStringLiteral("think 我在spin...")) << r;
        // A left click makes three requests: the hint, the thought and the animation. The last
        // must end as Complete, which an interrupted animation would not.
        ASSERT_EQ(plays.size(), 3);
        EXPECT_EQ(plays.last()->Status(), CharacterRequest::Complete) << "spin was played";
    }
}

TEST_F(CharacterReactionsTest, OnCodeSixTheHintIsShorterAndDoubleClicksChangeNothing)
{
    loadBoth();
    // The reactions were built in SetUp while the code was empty, so this takes effect only if the
    // code is read when a click or double click arrives.
    ModPublic::OSVersionCode = QStringLiteral("6");
    reactions->putCharactersInTheirPlaces();
    clock.advance(0);
    Character *c1 = agent->character(kC1);
    const QSize size = c1->size();
    reactions->myAgent_DblClick(kC1, 1, 0, 10, 10);
    EXPECT_EQ(c1->size(), size);
    EXPECT_FALSE(reactions->isCharacter1Enlarged());
    randoms = { 0.0 };
    reactions->myAgent_Click(kC1, 1, 0, 10, 10);
    const QStringList seen = playOut(c1);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("think ") + kHintOn6);
}

TEST_F(CharacterReactionsTest, OtherButtonsOpenTheCommandMenuAtThePointer)
{
    loadBoth();
    host.leftTwips = 3072;
    host.topTwips = 150;
    for (const QString &id : { kC1, kC2 }) {
        // Both buttons take the same path: whatever is not button 1 opens the menu.
        for (int button : { 2, 4 }) {
            host.menus.clear();
            reactions->myAgent_Click(id, button, 0, 700, 520);
            ASSERT_EQ(host.menus.size(), 1);
            // The pointer arrives in screen pixels and the menu point is relative to the window,
            // in twips: 700 * 15 - 3072 = 7428 across and 520 * 15 - 150 = 7650 down.
            EXPECT_DOUBLE_EQ(host.menus.first().first, 700 * 15.0 - 3072);
            EXPECT_DOUBLE_EQ(host.menus.first().second, 520 * 15.0 - 150);
        }
    }
    // Opening the menu queues nothing on either character.
    EXPECT_FALSE(agent->character(kC1)->isBusy());
    EXPECT_FALSE(agent->character(kC2)->isBusy());
    EXPECT_EQ(host.refreshes, 4);
}

TEST_F(CharacterReactionsTest, WhileThePictureIsDisabledClicksDoNothingButRepaint)
{
    loadBoth();
    host.picSymbolEnabled = false;
    Character *c1 = agent->character(kC1);
    // A request that is still unfinished after both clicks shows that the left click did not stop
    // the character.
    const CharacterRequestPtr running = c1->Play(QStringLiteral("Wave"));
    reactions->myAgent_Click(kC1, 1, 0, 10, 10);
    reactions->myAgent_Click(kC1, 2, 0, 10, 10);
    EXPECT_TRUE(host.menus.isEmpty());
    EXPECT_FALSE(running->isDone());
    clock.advance(0);
    EXPECT_FALSE(c1->isBalloonShown());
    EXPECT_EQ(host.refreshes, 2);
}

TEST_F(CharacterReactionsTest, DoubleClicksToggleTheSizeOfThatCharacterOnly)
{
    loadBoth();
    Character *c1 = agent->character(kC1);
    Character *c2 = agent->character(kC2);
    const QSize size1 = c1->size();
    const QSize size2 = c2->size();
    reactions->myAgent_DblClick(kC2, 1, 0, 10, 10);
    EXPECT_EQ(c2->size(), size2 * 2);
    EXPECT_TRUE(reactions->isCharacter2Enlarged());
    EXPECT_EQ(c1->size(), size1);
    EXPECT_FALSE(reactions->isCharacter1Enlarged());
    reactions->myAgent_DblClick(kC2, 2, 0, 10, 10);
    EXPECT_EQ(c2->size(), size2 * 2) << "only the left button resizes";
    reactions->myAgent_DblClick(kC2, 1, 0, 10, 10);
    EXPECT_EQ(c2->size(), size2);
    EXPECT_FALSE(reactions->isCharacter2Enlarged());

    // After a reload the flag is cleared by its owner, so the next double click doubles again.
    reactions->myAgent_DblClick(kC1, 1, 0, 10, 10);
    agent->Unload(kC1);
    ASSERT_TRUE(agent->Load(kC1, QStringLiteral("Benoit.acs")));
    // The flag belongs to the reactions, not to the character, so loading a new one does not reset
    // it. Left true, it would make the next double click count as the way back to normal size.
    reactions->setCharacter1Enlarged(false);
    reactions->myAgent_DblClick(kC1, 1, 0, 10, 10);
    // The character is looked up again because c1 was taken before the unload.
    EXPECT_EQ(agent->character(kC1)->size(), size1 * 2);
}

TEST_F(CharacterReactionsTest, AMissingCharacterIsLeftOutWithoutHarm)
{
    ASSERT_TRUE(agent->Load(kC1, QStringLiteral("Benoit.acs")));
    reactions->myAgent_Click(kC2, 1, 0, 10, 10);
    reactions->myAgent_DblClick(kC2, 1, 0, 10, 10);
    // With no character to resize, the flag must stay false, or the first double click after
    // loading one would go the wrong way.
    EXPECT_FALSE(reactions->isCharacter2Enlarged());
    reactions->putCharactersInTheirPlaces();
    clock.advance(0);
    // The place of the first character is the same whether or not the second is loaded.
    EXPECT_EQ(agent->character(kC1)->Left(), 645);
    EXPECT_TRUE(agent->character(kC1)->Visible());

    agent->Unload(kC1);
    reactions->putCharactersInTheirPlaces();
    reactions->myAgent_Click(kC1, 1, 0, 10, 10);
    reactions->myAgent_Click(kC1, 2, 0, 10, 10);
    // Of the two clicks on the unloaded character, the left one does nothing and the right one
    // accounts for this single menu, since the menu belongs to the host.
    EXPECT_EQ(host.menus.size(), 1) << "the menu still opens from a right click";
}

} // namespace
