/*
 * Tests the program's start-up functions: the code for the Windows version, the decision whether a
 * second copy may run, the waiting loop and the folder names. The tests put a fixed OS version or
 * a virtual clock in place through setCurrent, call the real function and then put nullptr back.
 * That provider and clock are shared by the whole process, so a test that leaves its own installed
 * would change the results of later ones.
 */
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/OsVersion.h"
#include "startup/ModPublic.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace ModPublic;

namespace {

class FixedOs final : public OsVersionProvider
{
public:
    explicit FixedOs(OsVersionInfo info)
        : m_info(info)
    { }
    OsVersionInfo query() const override { return m_info; }

private:
    OsVersionInfo m_info;
};

quint32 packed(int major, int minor)
{
    // The major number takes the low byte and the minor number the next: packed(6, 1) is 6 + 256 =
    // 262. A major above 255 would run into the minor.
    return static_cast<quint32>(major | (minor << 8));
}

TEST(GetOSVersion, Table)
{
    struct Case
    {
        OsVersionInfo info;
        const char *code;
        const char *what;
    };
    // packed(4, 0) stands in two rows, and only the second field tells them apart: 1 gives "5", 2
    // gives "2". A version without a code of its own, such as 10.0, also gives "2".
    const Case cases[] = {
        { { packed(4, 0), 1, 0 }, "5", "Windows 95" },
        { { packed(4, 10), 1, 10 }, "8", "Windows 98" },
        { { packed(4, 90), 1, 90 }, "8", "Windows Me" },
        { { packed(5, 0), 2, 0 }, "0", "Windows 2000" },
        { { packed(5, 1), 2, 1 }, "9", "XP" },
        { { packed(5, 2), 2, 2 }, "9", "Server 2003" },
        { { packed(6, 0), 2, 0 }, "6", "Vista" },
        { { packed(6, 1), 2, 1 }, "7", "Windows 7" },
        { { packed(6, 2), 2, 2 }, "6", "Windows 8" },
        { { packed(4, 0), 2, 0 }, "2", "NT 4" },
        { { packed(10, 0), 2, 0 }, "2", "Windows 10" },
        { { 0, 0, 0 }, "", "Linux" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetOSVersion(FixedOs(c.info)), QString::fromLatin1(c.code)) << c.what;
    EXPECT_EQ(GetOSVersion(OsVersionProvider::current()), QString());
}

TEST(Main, SecondCopyRunsOnlyWithTheWholeRestartSwitch)
{
    struct Case
    {
        const char *commandLine;
        bool anotherCopyRuns;
        bool goesOn;
    };
    const Case cases[] = {
        { "-runmarvolen", true, true },
        { "  -RunMarvolen  ", true, true },
        { "-RUNMARVOLEN", true, true },
        { "-RunMarvolen x", true, false },
        { "", true, false },
        { "x -RunMarvolen", true, false },
        { "", false, true },
        { "-RunMarvolen", false, true },
        { "anything at all", false, true },
    };
    ScriptedPrompt prompt;
    for (const Case &c : cases) {
        int shown = 0;
        // Only one capture of stderr may be open at a time, so each round ends its capture before
        // the next begins.
        testing::internal::CaptureStderr();
        const bool goesOn = Main(QString::fromLatin1(c.commandLine), c.anotherCopyRuns, [&shown] {
            ++shown;
            return true;
        });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(goesOn, c.goesOn) << c.commandLine;
        // The callback opens the main window: it must run exactly once when Main goes on and not
        // at all when it refuses.
        EXPECT_EQ(shown, c.goesOn ? 1 : 0) << c.commandLine;
        // A copy that ends says why in one line; one that runs says nothing there.
        EXPECT_EQ(said, c.goesOn ? std::string() : std::string("Marvolen 已在运行。Marvolen is already running.\n"))
            << c.commandLine;
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST(Main, StoresTheOsCodeAndReportsAFailedMainWindow)
{
    const FixedOs seven({ packed(6, 1), 2, 1 });
    OsVersionProvider::setCurrent(&seven);
    ScriptedPrompt prompt;
    EXPECT_FALSE(Main(QString(), false, [] {
        return false;
    }));
    // The provider points at a local object, so it is taken out before the assertion below, which
    // could leave the test early.
    OsVersionProvider::setCurrent(nullptr);
    EXPECT_EQ(OSVersionCode, QStringLiteral("7"));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(
        prompt.shown()[0].text, QStringLiteral("某个驱动程序丢失，软件无法正常运行，请重新安装Marvolen完全安装版！"));
    EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen--错误提示"));
    EXPECT_EQ(prompt.shown()[0].icon(), MsgBoxStyle::Information);
    // A second run stores the code afresh, so the "7" from the fake system does not survive it.
    Main(QString(), false, [] {
        return true;
    });
    EXPECT_EQ(OSVersionCode, QString());
}

struct WaitFixture : ::testing::Test
{
    void SetUp() override { Clock::setCurrent(&clock); }
    void TearDown() override { Clock::setCurrent(nullptr); }
    VirtualClock clock { QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 400)) };
};

TEST_F(WaitFixture, WaitSecondsEndsAfterNPlusOneWholeSecondsTicks)
{
    // From 10:00:00.400 the clock must read 10:00:03 for n = 2: 2.6 s of real time.
    WaitSeconds(2);
    EXPECT_EQ(clock.msecs(), 2600);
    WaitSeconds(0); // from 10:00:03.000 to 10:00:04.000
    // The count runs on from the first wait: 2600 + 1000.
    EXPECT_EQ(clock.msecs(), 3600);
}

TEST_F(WaitFixture, WaitSecondsWorksBeyondAMinuteAndRunsTimersMeanwhile)
{
    int ticks = 0;
    clock.callAfter(30'000, [&ticks] {
        ++ticks;
    });
    WaitSeconds(90);
    // The wait ends at 10:01:31.000, which is 90.6 s after 10:00:00.400. The timer due at 30 s
    // falls inside it and must fire once.
    EXPECT_EQ(clock.msecs(), 90'600);
    EXPECT_EQ(ticks, 1);
}

TEST(Folders, TrailingSlashRules)
{
    EXPECT_EQ(withTrailingSlash(QStringLiteral("/usr/share/marvolen")), QStringLiteral("/usr/share/marvolen/"));
    EXPECT_EQ(withTrailingSlash(QStringLiteral("/usr/share/marvolen/")), QStringLiteral("/usr/share/marvolen/"));
    // An empty path stays empty; with a slash added it would name the root folder.
    EXPECT_EQ(withTrailingSlash(QString()), QString());
    TempDataFolder temp;
    EXPECT_EQ(GetWinDir(), DataFolder::sharePath() + QLatin1Char('/'));
    EXPECT_EQ(GetDataDir(), DataFolder::path() + QLatin1Char('/'));
    EXPECT_EQ(GetCharacterDir(), GetWinDir() + QStringLiteral("characters/"));
}

} // namespace
