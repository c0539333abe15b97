/*
 * Drives the splash window through real widget events and direct handler calls, then checks its
 * label texts, the state of the form and what it asked the desktop to open. Each test gets a fresh
 * fixture whose prompt and page opener record instead of acting, so a click on a link ends as an
 * entry in one of two lists: an opened address or a shown message. The form itself is reached
 * through form<frmSplash>(), outside the fixture's members, so it has to be unloaded explicitly
 * between tests.
 */
#include "RecordingPageOpener.h"
#include "platform/Runtime.h"
#include "shell/PageOpener.h"
#include "shell/ProgramVersion.h"
#include "shell/WebAddresses.h"
#include "shell/frmSplash.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SplashWindowTest : public ::testing::Test
{
protected:
    // At 96 dpi one pixel is 15 twips; a fixed value keeps the pixel offsets checked in Texts
    // independent of the machine's screen.
    void SetUp() override { Runtime::setLogicalDpiOverride(96); }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the form goes while the
        // opener, the prompt and the data folder still exist.
        unloadForm<frmSplash>();
        // No event loop runs in these tests, so deletions posted with deleteLater would stay
        // pending unless they are delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Runtime::setLogicalDpiOverride(0);
    }

    static void settleDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Members are destroyed in reverse order: the opener uninstalls itself first, and the data
    // folder goes last.
    TempDataFolder data;
    ScriptedPrompt prompt;
    RecordingPageOpener opener;
};

TEST_F(SplashWindowTest, Texts)
{
    frmSplash &splash = form<frmSplash>();
    // The expected text is built from the current version, so a new version needs no edit here.
    // Major 3, minor 2 and revision 1 would give V3.21.
    const VersionNumber v = ProgramVersion::current();
    // No separator between the minor number and the revision.
    EXPECT_EQ(child<QLabel>(splash, "lblVersion")->text(),
        QStringLiteral("版本V%1.%2%3").arg(v.major).arg(v.minor).arg(v.revision));
    EXPECT_EQ(child<QLabel>(splash, "Label1")->text(),
        QStringLiteral("英语学习的利器，听说读写一条龙，迅速提高英语听力和口语水平！"));
    EXPECT_EQ(child<QLabel>(splash, "lblPlatform")->text(), QStringLiteral("适用于 简体中文 Linux 桌面"));
    EXPECT_EQ(child<QLabel>(splash, "Label4")->text(), QStringLiteral("五星级优秀软件"));
    EXPECT_EQ(child<QLabel>(splash, "lblEmail")->text(), QString::fromLatin1(WebAddresses::DefaultSupportMail));
    EXPECT_EQ(child<QLabel>(splash, "lblHttp")->text(), QString::fromLatin1(WebAddresses::DefaultHomePage));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(child<QLabel>(splash, QStringLiteral("lblProductName%1").arg(i))->text(), QStringLiteral("Marvolen"));
        EXPECT_EQ(
            child<QLabel>(splash, QStringLiteral("lblCompanyProduct%1").arg(i))->text(), QStringLiteral("Marvolen"));
    }
    // Yellow below, red copy 30 twips left and 15 above (2 and 1 pixels at 96 dpi).
    EXPECT_EQ(child<QLabel>(splash, "lblProductName0")->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(child<QLabel>(splash, "lblProductName1")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(child<QLabel>(splash, "lblProductName0")->pos() - child<QLabel>(splash, "lblProductName1")->pos(),
        QPoint(2, 1));
    EXPECT_EQ(child<QLabel>(splash, "lblCompanyProduct0")->pos() - child<QLabel>(splash, "lblCompanyProduct1")->pos(),
        QPoint(2, 1));
}

TEST_F(SplashWindowTest, EveryTextAndKeyClosesTheWindow)
{
    const char *const closers[] = { "Frame2",
        "Label1",
        "Label4",
        "lblVersion",
        "lblPlatform",
        "lblProductName0",
        "lblProductName1",
        "lblCompanyProduct0",
        "lblCompanyProduct1" };
    // Every successful click unloads the form, so each round has to fetch and show a new one.
    // Pending deletes are delivered at the end of the round, before the next window is made.
    for (const char *name : closers) {
        frmSplash &splash = form<frmSplash>();
        splash.show();
        QTest::mouseClick(child<QWidget>(splash, name), Qt::LeftButton);
        EXPECT_FALSE(isFormLoaded<frmSplash>()) << name;
        settleDeletes();
    }
    // A right click is no click.
    QTest::mouseClick(child<QLabel>(form<frmSplash>(), "Label1"), Qt::RightButton);
    EXPECT_TRUE(isFormLoaded<frmSplash>());

    // The right click left the form loaded, so this shows that same form, and the key press on the
    // next line must reach it too.
    form<frmSplash>().show();
    QTest::keyClick(&form<frmSplash>(), Qt::Key_A);
    EXPECT_FALSE(isFormLoaded<frmSplash>());
}

TEST_F(SplashWindowTest, LinksOpenTheirPagesAndKeepTheWindow)
{
    frmSplash &splash = form<frmSplash>();
    QTest::mouseClick(child<QLabel>(splash, "lblEmail"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>(splash, "lblHttp"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(splash, "Image4"), Qt::LeftButton);
    EXPECT_TRUE(isFormLoaded<frmSplash>());
    // Stops the test on a wrong count, because at() below must not be given an index past the end
    // of the list.
    ASSERT_EQ(opener.opened().size(), 3);
    EXPECT_EQ(opener.opened().at(0).toString(), QStringLiteral("mailto:support@marvolen.example?subject=Marvolen"));
    EXPECT_EQ(opener.opened().at(1), QUrl(QString::fromLatin1(WebAddresses::DefaultHomePage)));
    EXPECT_EQ(opener.opened().at(2), QUrl(QString::fromLatin1(WebAddresses::DefaultAwardPage)));
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(SplashWindowTest, AddressesComeFromTheSettingsAndOnlySafeOnesOpen)
{
    const QString section = QLatin1String(WebAddresses::Section);
    // Written before the form is created, because the label is expected to show this address
    // without any further refresh.
    ModPublic::WriteIni(
        section, QLatin1String(WebAddresses::HomePageKey), QStringLiteral("http://marvolen.example/zh/"));
    // Two recipients joined by a comma count as one valid setting and reach the mailto address
    // unchanged.
    ModPublic::WriteIni(
        section, QLatin1String(WebAddresses::SupportMailKey), QStringLiteral("a@marvolen.example,b@marvolen.example"));
    frmSplash &splash = form<frmSplash>();
    EXPECT_EQ(child<QLabel>(splash, "lblHttp")->text(), QStringLiteral("http://marvolen.example/zh/"));
    splash.lblHttp_Click();
    splash.lblEmail_Click();
    ASSERT_EQ(opener.opened().size(), 2);
    EXPECT_EQ(opener.opened().at(0), QUrl(QStringLiteral("http://marvolen.example/zh/")));
    EXPECT_EQ(opener.opened().at(1).toString(),
        QStringLiteral("mailto:a@marvolen.example,b@marvolen.example?subject=Marvolen"));

    // Anything but a web page is refused with a message, and nothing is opened.
    for (const char *address :
        { "file:///etc/passwd", "javascript:alert(1)", "marvolen.example", "https://", "ftp://x.example/" }) {
        // The form stays open while the setting changes, so the click has to read the address
        // anew. Three of the values have a scheme other than http or https, one has no scheme and
        // one has no host.
        ModPublic::WriteIni(section, QLatin1String(WebAddresses::AwardPageKey), QString::fromLatin1(address));
        splash.Image4_Click();
    }
    // A question mark or an ampersand could add fields such as cc or body to the mailto address;
    // the other two values contain a space or lack the at sign.
    for (const char *mail : { "a@b.example?cc=c@d.example", "a b@c.example", "nobody", "a@b.example&body=x" }) {
        ModPublic::WriteIni(section, QLatin1String(WebAddresses::SupportMailKey), QString::fromLatin1(mail));
        splash.lblEmail_Click();
    }
    // Still the two addresses opened before the loops. The five pages and four mail addresses
    // refused give one message each, nine in all.
    EXPECT_EQ(opener.opened().size(), 2);
    ASSERT_EQ(prompt.shown().size(), 9);
    for (const MsgBoxRequest &shown : prompt.shown())
        EXPECT_EQ(shown.title, QStringLiteral("Marvolen-提示"));
}

TEST_F(SplashWindowTest, LinkUnderlineWhileThePointerIsWellInside)
{
    struct Case
    {
        double x, y;
        bool underlined;
    };
    // With this size the cases pin the limits as exclusive: x must lie above 30 and below 2950, y
    // above 30 and below 250. So (2949, 249) is inside, while x = 2950 or y = 250 is not.
    const double w = 3000, h = 300;
    const Case cases[] = { { 31, 31, true },
        { 30, 100, false },
        { 100, 30, false },
        { w - 51, h - 51, true },
        { w - 50, 100, false },
        { 100, h - 50, false },
        { 1500, 150, true },
        { -5, 150, false } };
    for (const Case &c : cases)
        EXPECT_EQ(frmSplash::isWellInside(c.x, c.y, w, h), c.underlined) << c.x << "," << c.y;

    frmSplash &splash = form<frmSplash>();
    splash.lblEmail_MouseMove(200, 100);
    EXPECT_TRUE(child<QLabel>(splash, "lblEmail")->font().underline());
    EXPECT_FALSE(child<QLabel>(splash, "lblHttp")->font().underline());
    // An x of 10 lies in the left margin, so the move takes the underline off although the pointer
    // is still over the label.
    splash.lblEmail_MouseMove(10, 100);
    EXPECT_FALSE(child<QLabel>(splash, "lblEmail")->font().underline());
    splash.lblHttp_MouseMove(200, 100);
    EXPECT_TRUE(child<QLabel>(splash, "lblHttp")->font().underline());
    // Leaving in one jump, without a move through the margin, also takes the underline off.
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked on the next line.
    QCoreApplication::sendEvent(child<QLabel>(splash, "lblHttp"), &leave);
    EXPECT_FALSE(child<QLabel>(splash, "lblHttp")->font().underline());
}

} // namespace
