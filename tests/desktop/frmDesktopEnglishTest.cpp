/*
 * Runs the wallpaper dialog through loading, showing, clicking, writing and unloading, and checks
 * what reaches the settings, the fake desktop and the user. Each test first writes the settings it
 * needs, because the dialog reads them while it loads, then calls open() and works the real
 * controls by object name. The fixture owns the libraries, virtual clock, holder, wallpaper and
 * prompt and lends them to the dialog, so a test can change them while the dialog is alive and
 * read afterwards what was recorded. A second open() needs a close() before it. Time moves when a
 * test advances the virtual clock, which also drives the preview timer.
 */
#include "desktop/frmDesktopEnglish.h"

#include "DesktopFixture.h"
#include "desktop/DesktopSettings.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Timer.h"
#include "platform/wallpaper/DesktopWallpaper.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"
#include "support/FakeWallpaperService.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A floating window that records the holds taken on it.
class RecordingHolder final : public FloatingWindowHolder
{
public:
    // Requests are appended and never removed, so the size counts the holds ever taken, while open
    // counts those not yet given back. Together they tell a hold released from one never taken.
    QList<HoldRequest> taken;
    int open = 0;
    FloatingWindowHold take(const HoldRequest &request) override
    {
        taken.append(request);
        ++open;
        // The handle is numbered from the list's size after the append, so the first hold is 1 and
        // no two holds share a number.
        return handle(quint64(taken.size()));
    }
    int holdCount() const override { return open; }

protected:
    // The number is ignored because the tests ask how many holds are open, not which one was
    // released.
    void releaseHold(quint64) override { --open; }
};

QString ini(const Settings::Key &key)
{
    return Settings::read(key);
}

void setIni(const Settings::Key &key, const QString &value)
{
    Settings::write(key, value);
}

// Gives each test fresh libraries, services and settings folder, and at most one dialog at a time.
// The dialog holds pointers to the other members, so it has to be gone before they are destroyed;
// TearDown sees to that.
class DesktopDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(libraries.ok);
        // Replaces the clock for the whole process with the fixture's own, so it must be taken
        // back in TearDown before this fixture dies.
        Clock::setCurrent(&clock);
    }
    void TearDown() override
    {
        // Closing comes first, so the dialog unloads while the virtual clock is still current and
        // the services it points to still exist.
        close();
        Clock::setCurrent(nullptr);
    }

    // Creates and loads the dialog but does not show it, which is also how the start-up uses it.
    // The pointer is overwritten without deleting an earlier dialog, so call close() before
    // opening again.
    frmDesktopEnglish &open()
    {
        DesktopEnglishServices services;
        services.library = libraries.sources();
        services.holder = &holder;
        services.wallpaper = &wallpaper;
        services.clock = &clock;
        // The answer is read from chosenColour when the dialog asks, not when it opens, so a test
        // can set or clear it between clicks.
        services.chooseColor = [this](const QColor &) {
            return chosenColour;
        };
        dialog = new frmDesktopEnglish(services);
        dialog->load();
        return *dialog;
    }
    // May be called at any time, also twice or before any open(): after the delete the QPointer
    // turns null, the condition fails and deleting null does nothing. Unload runs before the
    // delete because it writes settings and gives the floating window back.
    void close()
    {
        if (dialog && !dialog->isUnloaded())
            dialog->Unload();
        delete dialog.data();
    }

    TempDataFolder data;
    DesktopLibraries libraries;
    // Today is 2026-03-09 at nine in the morning; the dates the tests store as "yesterday" or
    // "today" are relative to this and must change with it.
    VirtualClock clock { QDateTime(QDate(2026, 3, 9), QTime(9, 0)) };
    RecordingHolder holder;
    FakeWallpaperService wallpaper;
    ScriptedPrompt prompt;
    // Empty stands for a cancelled colour dialog.
    std::optional<QColor> chosenColour;
    // A QPointer rather than a plain pointer, so a dialog that is deleted elsewhere leaves null
    // here and not a dangling address.
    QPointer<frmDesktopEnglish> dialog;
};

TEST_F(DesktopDialogTest, LoadDisablesTheFloatingWindowAfterwardsAndUnloadGivesItBack)
{
    // A first run: no [Desktop] section at all.
    frmDesktopEnglish &d = open();
    ASSERT_EQ(holder.taken.size(), 1);
    EXPECT_TRUE(holder.taken[0].disablePicSymbol);
    EXPECT_TRUE(holder.taken[0].disableWindow);
    EXPECT_FALSE(holder.taken[0].stopCycle); // the sentence cycle keeps running
    EXPECT_EQ(holder.open, 1);
    EXPECT_EQ(d.windowTitle(), frmDesktopEnglish::Caption);
    EXPECT_EQ(d.labelBox().left, 1350);
    EXPECT_EQ(d.labelBox().top, 344);
    EXPECT_EQ(d.labelBox().width, 3050);
    // The sliders show the label as whole percentages of the preview image, 5000 wide and 3135
    // high: 1350 / 5000 is 27, 344 / 3135 is 10.97 and rounds to 11, and 3050 / 5000 is 61.
    EXPECT_EQ(child<QSlider>(d, "sldLeft")->value(), 27);
    EXPECT_EQ(child<QSlider>(d, "sldTop")->value(), 11);
    EXPECT_EQ(child<QSlider>(d, "sldWidth")->value(), 61);
    close();
    EXPECT_EQ(holder.open, 0);
    // Neither key existed before, so these values come from the unload, which writes both switches
    // even when nobody touched them.
    EXPECT_EQ(ini(Settings::AutoChangeDesktopEnglish), QStringLiteral("1"));
    EXPECT_EQ(ini(Settings::DesktopShowChinese), QStringLiteral("0"));

    // Loaded hidden by the start-up, which gives the floating window back after its write: it stays enabled,
    // also while the dialog is shown later and after it closes.
    open().releaseMainWindow();
    EXPECT_EQ(holder.open, 0);
    dialog->show();
    EXPECT_EQ(holder.open, 0);
    close();
    EXPECT_EQ(holder.open, 0);
    // One hold for each of the two loads; showing the dialog took no third.
    EXPECT_EQ(holder.taken.size(), 2);
}

TEST_F(DesktopDialogTest, OddKeysLoadWithFallbacksAndTheWindowComesBack)
{
    // Two kinds of fallback meet here. List positions are moved to the nearest end (99 becomes 3,
    // -4 becomes 0), while a width of 0, a text that is no number, a huge offset or a negative
    // colour gives way to the default.
    const struct
    {
        Settings::Key key;
        const char *value;
    } cases[] = { { Settings::DesktopFont, "99" },
        { Settings::DesktopFontSize, "x" },
        { Settings::DesktopFontStyle, "-4" },
        { Settings::DesktopWidth, "0" },
        { Settings::DesktopLeft, "abc" },
        { Settings::DesktopTop, "1e9" },
        { Settings::DesktopFontColor, "-1" },
        { Settings::LastDesktopScene, "没有\\这个" },
        { Settings::DesktopShowChinese, "7" } };
    for (const auto &c : cases)
        setIni(c.key, QString::fromLatin1(c.value));
    wallpaper.path = data.filePath(QStringLiteral("gone.png")); // a picture that no longer exists
    // With the daily change on, loading would move on from the unknown path to the first text, and
    // the tree would have a selection after all.
    setIni(Settings::AutoChangeDesktopEnglish, QStringLiteral("0"));
    frmDesktopEnglish &d = open();
    EXPECT_EQ(child<QComboBox>(d, "cmbFont")->currentIndex(), 3);
    EXPECT_EQ(child<QComboBox>(d, "cmbFontsize")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(d, "cmbFontStyle")->currentIndex(), 0);
    EXPECT_EQ(d.labelBox().width, 3050);
    EXPECT_EQ(d.labelBox().left, 1350);
    EXPECT_EQ(d.labelBox().top, 344);
    EXPECT_EQ(d.textColor(), QColor(0, 0, 0));
    EXPECT_FALSE(child<QCheckBox>(d, "chkShowChinese")->isChecked());
    EXPECT_EQ(
        child<QTreeWidget>(d, "TreeViewText")->currentItem(), nullptr); // the remembered text is gone: nothing selected
    EXPECT_EQ(d.desktopCopy().pixelColor(5, 5), wallpaper.background);
    EXPECT_EQ(holder.open, 1);
    close();
    EXPECT_EQ(holder.open, 0);
}

TEST_F(DesktopDialogTest, StoredLayoutLoadsAndBoldItalicFollowTheirKeys)
{
    // Every value differs from its default, so a key that was not read would show up in the checks
    // below.
    setIni(Settings::DesktopFont, QStringLiteral("2"));
    setIni(Settings::DesktopFontSize, QStringLiteral("9"));
    setIni(Settings::DesktopFontStyle, QStringLiteral("1"));
    setIni(Settings::DesktopWidth, QStringLiteral("2500"));
    setIni(Settings::DesktopLeft, QStringLiteral("1375"));
    setIni(Settings::DesktopTop, QStringLiteral("-3135"));
    setIni(Settings::DesktopFontColor, QStringLiteral("255"));
    setIni(Settings::DesktopFontBold, QStringLiteral("0"));
    setIni(Settings::DesktopFontItalic, QStringLiteral("yes"));
    frmDesktopEnglish &d = open();
    EXPECT_EQ(child<QComboBox>(d, "cmbFont")->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(child<QComboBox>(d, "cmbFontsize")->currentText(), QStringLiteral("35"));
    EXPECT_EQ(child<QComboBox>(d, "cmbFontStyle")->currentText(), QStringLiteral("阴影字"));
    EXPECT_EQ(child<QSlider>(d, "sldLeft")->value(), 28); // 27.5 rounds to the even 28
    EXPECT_EQ(child<QSlider>(d, "sldTop")->value(), -100);
    EXPECT_EQ(child<QSlider>(d, "sldWidth")->value(), 50);
    EXPECT_EQ(d.textColor(), QColor(255, 0, 0)); // 255 is &H0000FF: red
    EXPECT_FALSE(d.boldOn());
    EXPECT_TRUE(d.italicOn());
    EXPECT_FALSE(child<QLabel>(d, "lblcontent")->font().bold());
    EXPECT_TRUE(child<QLabel>(d, "lblcontent")->font().italic());
    // The preview font is the chosen size reduced as the desktop is: 1024 pixels wide, 15360 twips.
    EXPECT_NEAR(d.previewScale(), 3.072, 1e-9);
    // 35 / 3.072 is about 11.39 points. The scale itself is 15360 twips of desktop over the 5000
    // twips of the preview image.
    EXPECT_NEAR(child<QLabel>(d, "lblcontent")->font().pointSizeF(), 35 / 3.072, 0.01);
    // "B" twice brings back the state and the button's colour.
    const QString before = child<QPushButton>(d, "cmdFontBold")->styleSheet();
    // The stored "0" starts bold as off, so the first click turns it on. The style sheet is
    // compared with its earlier value instead of a fixed colour, which leaves the colours free to
    // change.
    child<QPushButton>(d, "cmdFontBold")->click();
    EXPECT_TRUE(d.boldOn());
    EXPECT_NE(child<QPushButton>(d, "cmdFontBold")->styleSheet(), before);
    child<QPushButton>(d, "cmdFontBold")->click();
    EXPECT_FALSE(d.boldOn());
    EXPECT_EQ(child<QPushButton>(d, "cmdFontBold")->styleSheet(), before);
}

TEST_F(DesktopDialogTest, SlidersStoreTheLabelAtOnce)
{
    frmDesktopEnglish &d = open();
    const struct
    {
        QSlider *slider;
        int value;
        Settings::Key key;
        // The stored text is the percentage of the image's side: 11 % of 3135 is 344.85, and whole
        // results are written without decimals.
        const char *written;
    } cases[] = {
        { child<QSlider>(d, "sldTop"), 11, Settings::DesktopTop, "344.85" },
        { child<QSlider>(d, "sldLeft"), 27, Settings::DesktopLeft, "1350" },
        { child<QSlider>(d, "sldWidth"), 100, Settings::DesktopWidth, "5000" },
        { child<QSlider>(d, "sldTop"), -100, Settings::DesktopTop, "-3135" },
        { child<QSlider>(d, "sldLeft"), 100, Settings::DesktopLeft, "5000" },
    };
    for (const auto &c : cases) {
        // A slider set to the value it already has emits no signal, so nothing would be stored.
        // After loading, sldTop stands at 11, the very value of the first case, so it goes to its
        // minimum first and then back to 11.
        c.slider->setValue(c.value == c.slider->value() ? c.slider->minimum() : c.value);
        c.slider->setValue(c.value);
        EXPECT_EQ(ini(c.key), QLatin1String(c.written)) << Settings::name(c.key).toStdString() << " " << c.value;
    }
    // The label keeps the last value given to each slider: -100 from the fourth case and 100 from
    // the third.
    EXPECT_EQ(d.labelBox().top, -3135);
    EXPECT_EQ(d.labelBox().width, 5000);
}

TEST_F(DesktopDialogTest, DefaultsThenClosingStoreOnlyTheTwoSwitches)
{
    // None of these is the default, so the checks after closing can tell an untouched key from one
    // overwritten with a default.
    setIni(Settings::DesktopFont, QStringLiteral("1"));
    setIni(Settings::DesktopWidth, QStringLiteral("2000"));
    setIni(Settings::DesktopFontColor, QStringLiteral("65280"));
    setIni(Settings::DesktopFontBold, QStringLiteral("0"));
    setIni(Settings::DesktopShowChinese, QStringLiteral("1"));
    setIni(Settings::AutoChangeDesktopEnglish, QStringLiteral("0"));
    frmDesktopEnglish &d = open();
    child<QPushButton>(d, "cmdDefaultSet")->click();
    EXPECT_EQ(child<QComboBox>(d, "cmbFont")->currentIndex(), 0);
    EXPECT_EQ(d.labelBox().width, 3050);
    EXPECT_EQ(child<QSlider>(d, "sldWidth")->value(), 61);
    EXPECT_TRUE(d.boldOn());
    // The defaults button turns italic off, although a missing italic key reads as on at load.
    EXPECT_FALSE(d.italicOn());
    EXPECT_EQ(d.textColor(), QColor(0, 0, 0));
    EXPECT_FALSE(child<QCheckBox>(d, "chkShowChinese")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "chkAutoChangeDesktopEnglish")->isChecked());
    close();
    EXPECT_EQ(ini(Settings::DesktopFont), QStringLiteral("1"));
    // The button moved sldWidth from 40 to 61, yet 2000 is still stored: a slider moved by the
    // defaults does not write its key as one moved by the learner does.
    EXPECT_EQ(ini(Settings::DesktopWidth), QStringLiteral("2000"));
    EXPECT_EQ(ini(Settings::DesktopFontColor), QStringLiteral("65280"));
    EXPECT_EQ(ini(Settings::DesktopFontBold), QStringLiteral("0"));
    EXPECT_EQ(ini(Settings::DesktopShowChinese), QStringLiteral("0"));
    EXPECT_EQ(ini(Settings::AutoChangeDesktopEnglish), QStringLiteral("1"));
}

TEST_F(DesktopDialogTest, DefaultsThenWriteStoreTheDefaultLayout)
{
    setIni(Settings::LastDesktopScene, DesktopLibraries::Farewell);
    // Written today, so no daily advance is due and the remembered text is still Farewell when the
    // write stores it.
    setIni(Settings::LastDesktopEnglishDate, QStringLiteral("2026-03-09"));
    frmDesktopEnglish &d = open();
    child<QPushButton>(d, "cmdDefaultSet")->click();
    child<QPushButton>(d, "cmdWrite2Desktop")->click();
    // The top is stored as 344 and not 344.85, since the defaults set the label itself and its
    // slider merely follows, rounded to 11.
    const struct
    {
        Settings::Key key;
        const char *value;
    } expected[] = { { Settings::DesktopFont, "0" },
        { Settings::DesktopFontSize, "0" },
        { Settings::DesktopFontStyle, "0" },
        { Settings::DesktopWidth, "3050" },
        { Settings::DesktopLeft, "1350" },
        { Settings::DesktopTop, "344" },
        { Settings::DesktopFontColor, "0" },
        { Settings::DesktopFontBold, "1" },
        { Settings::DesktopFontItalic, "0" },
        { Settings::LastDesktopEnglishDate, "2026-03-09" } };
    for (const auto &e : expected)
        EXPECT_EQ(ini(e.key), QString::fromUtf8(e.value)) << Settings::name(e.key).toStdString();
    EXPECT_EQ(ini(Settings::LastDesktopScene), DesktopLibraries::Farewell);
    EXPECT_EQ(wallpaper.shown.size(), 1);
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// True when some pixel of the image inside the box has the colour.
bool hasColour(const QImage &image, const QRect &box, const QColor &colour)
{
    // Clipping keeps pixelColor within the image. A box wholly outside it gives an empty
    // rectangle, whose bottom lies above its top, so the loops do not run and the answer is false.
    const QRect inside = box.intersected(image.rect());
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_F(DesktopDialogTest, AWritePaintsTheLearnersPictureShowsOurBitmapAndStampsTheDay)
{
    // A green picture of the learner's, a blue text in the second size and the shadow style, a mark of our own.
    const QString picture = data.filePath(QStringLiteral("learner.png"));
    // Smaller than the screen and of one colour, so a green pixel far from the text proves that
    // the picture was stretched and not just placed in a corner.
    QImage green(200, 100, QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    ASSERT_TRUE(green.save(picture));
    wallpaper.path = picture;
    // The stored colour has red in its lowest byte and blue in its highest, so 0xFF0000 is blue
    // and is written back as 16711680.
    setIni(Settings::DesktopFontColor, QString::number(0xFF0000));
    setIni(Settings::DesktopFontSize, QStringLiteral("2"));
    setIni(Settings::DesktopFontStyle, QStringLiteral("1"));
    setIni(Settings::WatermarkText, QStringLiteral("Mark"));
    setIni(Settings::LastDesktopScene, DesktopLibraries::Farewell);
    setIni(Settings::LastDesktopEnglishDate, QStringLiteral("2026-03-08"));
    setIni(Settings::LastDesktopAdvanceDate, QStringLiteral("2026-03-09")); // no advance today

    frmDesktopEnglish &d = open();
    const TextRect rect = d.wallpaperText(wallpaper.screen).rect;
    // The label is scaled from the 5000 wide preview to the 1024 pixel screen: 1350 gives 276.48,
    // and adding the width of 3050, or 624.64, puts the right edge at 901.12. Both drop their
    // fraction.
    EXPECT_EQ(rect.left, 276);
    EXPECT_EQ(rect.top, 84);
    EXPECT_EQ(rect.right, 901);
    EXPECT_EQ(d.wallpaperText(wallpaper.screen).pointSize, 17);
    EXPECT_EQ(d.wallpaperText(wallpaper.screen).style, WallpaperPainter::ShadowStyle);
    child<QPushButton>(d, "cmdWrite2Desktop")->click();

    EXPECT_TRUE(prompt.shown().isEmpty());
    ASSERT_EQ(wallpaper.shown.size(), 1);
    EXPECT_TRUE(WallpaperBitmap::isOurs(wallpaper.shown[0]));
    const QImage painted(wallpaper.shown[0]);
    // The size has to match before the pixel checks, which read near the bottom and right edges.
    ASSERT_EQ(painted.size(), wallpaper.screen);
    EXPECT_EQ(painted.pixelColor(5, 700), QColor(0, 160, 0)); // the picture stretched over the screen
    // The mark is looked for in a strip at the top right. The match is exact, so blended edge
    // pixels do not count and at least one pixel must carry the full colour.
    EXPECT_TRUE(hasColour(painted, QRect(1024 - 560, 0, 560, 40), WallpaperMark::Color));
    EXPECT_TRUE(hasColour(painted, QRect(rect.left, rect.top, rect.right - rect.left, 60), QColor(0, 0, 255)));
    EXPECT_TRUE(
        hasColour(painted, QRect(rect.left, rect.top, rect.right - rect.left, 60), WallpaperPainter::ShadowColor));
    EXPECT_EQ(wallpaper.path, picture); // the learner's picture stays theirs

    const struct
    {
        Settings::Key key;
        const char *value;
    } expected[] = { { Settings::DesktopFontSize, "2" },
        { Settings::DesktopFontStyle, "1" },
        { Settings::DesktopFontColor, "16711680" },
        { Settings::DesktopWidth, "3050" },
        { Settings::LastDesktopScene, "英语九百句\\告别" },
        { Settings::LastDesktopEnglishDate, "2026-03-09" } };
    // fromUtf8 is needed here because one expected value is a Chinese path, which fromLatin1 would
    // garble.
    for (const auto &e : expected)
        EXPECT_EQ(ini(e.key), QString::fromUtf8(e.value)) << Settings::name(e.key).toStdString();

    // The next write goes to the other file, so the desktop reads it again.
    child<QPushButton>(d, "cmdWrite2Desktop")->click();
    ASSERT_EQ(wallpaper.shown.size(), 2);
    EXPECT_NE(wallpaper.shown[1], wallpaper.shown[0]);
    EXPECT_TRUE(WallpaperBitmap::isOurs(wallpaper.shown[1]));
}

TEST_F(DesktopDialogTest, AFailedWriteKeepsTheLayoutButNotTheDayAndSaysWhyOnlyWhenAsked)
{
    // The loop resets canSet but does not remove the folders made by the second case, so that case
    // has to stay last.
    const struct
    {
        const char *failure;
        std::function<void()> arrange;
        bool desktopAsked;
    } cases[] = {
        { "the desktop cannot set a wallpaper",
            [this] {
                wallpaper.canSet = false;
            },
            true },
        { "the bitmap cannot be written",
            [this] {
                // Folders in the place of both files.
                for (const QString &name : { WallpaperBitmap::FirstName, WallpaperBitmap::SecondName }) {
                    // A file left by an earlier write would stop mkpath from making a folder of
                    // that name, so it goes first. A folder in its place cannot be opened for
                    // writing as a file.
                    QFile::remove(DataFolder::filePath(name));
                    ASSERT_TRUE(QDir().mkpath(DataFolder::filePath(name)));
                }
            },
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failure);
        wallpaper.canSet = true;
        wallpaper.shown.clear();
        prompt.clear();
        c.arrange();
        setIni(Settings::DesktopFontSize, QStringLiteral("0"));
        // Yesterday's date, so that a wrongly stamped day would differ from what is checked at the
        // end; the advance date is today's to keep the text from moving on.
        setIni(Settings::LastDesktopEnglishDate, QStringLiteral("2026-03-08"));
        setIni(Settings::LastDesktopAdvanceDate, QStringLiteral("2026-03-09"));
        frmDesktopEnglish &d = open();
        // Changed after loading from the stored 0, so a 3 found in the settings can only come from
        // the write that failed.
        child<QComboBox>(d, "cmbFontsize")->setCurrentIndex(3);

        // The start-up's write says nothing.
        QString error;
        EXPECT_FALSE(d.writeToDesktop(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(prompt.shown().isEmpty());
        // The button's write says why.
        child<QPushButton>(d, "cmdWrite2Desktop")->click();
        // Exactly one message for two failed writes: the first handed its reason back through the
        // error argument, and the second, from the button, showed it.
        ASSERT_EQ(prompt.shown().size(), 1);
        EXPECT_TRUE(prompt.shown()[0].text.startsWith(QStringLiteral("无法")));
        EXPECT_EQ(prompt.shown()[0].title, QStringLiteral("Marvolen-提示"));
        if (c.desktopAsked) {
            EXPECT_EQ(prompt.shown()[0].text, NoWallpaperService::CannotSetText);
        }
        EXPECT_TRUE(wallpaper.shown.isEmpty());
        EXPECT_EQ(ini(Settings::DesktopFontSize), QStringLiteral("3")); // the layout is kept
        EXPECT_EQ(ini(Settings::LastDesktopEnglishDate), QStringLiteral("2026-03-08")); // the day is not stamped
        // The next case opens a new dialog over the same pointer, so this one has to go within the
        // loop.
        close();
    }
}

TEST_F(DesktopDialogTest, RestoreGivesTheDesktopItsPictureAndSaysWhenItCannot)
{
    frmDesktopEnglish &d = open();
    const int refreshes = d.previewRefreshCount();
    child<QPushButton>(d, "cmdRestoreDesktop")->click();
    EXPECT_EQ(wallpaper.restores, 1);
    EXPECT_TRUE(prompt.shown().isEmpty());
    // The clock has not moved, so this refresh comes from the button and not from the preview
    // timer.
    EXPECT_GT(d.previewRefreshCount(), refreshes);
    wallpaper.canSet = false;
    child<QPushButton>(d, "cmdRestoreDesktop")->click();
    // The fake counts the attempts, including this one that fails.
    EXPECT_EQ(wallpaper.restores, 2);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, NoWallpaperService::CannotSetText);
}

TEST_F(DesktopDialogTest, SwitchesAreReadAgainWhenTheDialogIsShown)
{
    setIni(Settings::AutoChangeDesktopEnglish, QStringLiteral("1"));
    setIni(Settings::LastDesktopScene, DesktopLibraries::Greetings);
    // Written today, so the daily change being on does not move the text away from Greetings,
    // whose Chinese is looked for below.
    setIni(Settings::LastDesktopEnglishDate, QStringLiteral("2026-03-09"));
    setIni(Settings::DesktopShowChinese, QStringLiteral("1"));
    frmDesktopEnglish &d = open(); // loaded hidden, as the start-up write leaves it
    EXPECT_TRUE(d.txtContent.contains(QStringLiteral("你好")));
    // The settings dialog changes both switches meanwhile.
    setIni(Settings::AutoChangeDesktopEnglish, QStringLiteral("0"));
    setIni(Settings::DesktopShowChinese, QStringLiteral("0"));
    d.show();
    EXPECT_FALSE(child<QCheckBox>(d, "chkAutoChangeDesktopEnglish")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "chkShowChinese")->isChecked());
    // Showing the dialog also has to bring the loaded text in line with the switch, not just the
    // tick.
    EXPECT_FALSE(d.txtContent.contains(QStringLiteral("你好")));
    d.hide();
    // The box still shows the 0 read at the last show, so the file and the box now disagree, and
    // the check after closing tells which one was kept.
    setIni(Settings::AutoChangeDesktopEnglish, QStringLiteral("1"));
    close(); // hidden: the unload writes back what the file holds, not the stale box
    EXPECT_EQ(ini(Settings::AutoChangeDesktopEnglish), QStringLiteral("1"));
}

TEST_F(DesktopDialogTest, TheRememberedTextMovesOnAtMostOnceADay)
{
    setIni(Settings::AutoChangeDesktopEnglish, QStringLiteral("1"));
    setIni(Settings::LastDesktopScene, DesktopLibraries::Greetings);
    // The last write lies eight days back, yet the load moves on by a single text, from Greetings
    // to Farewell.
    setIni(Settings::LastDesktopEnglishDate, QStringLiteral("2026-03-01"));
    open();
    EXPECT_EQ(ini(Settings::LastDesktopScene), DesktopLibraries::Farewell);
    EXPECT_EQ(child<QLabel>(*dialog, "lblTreeViewTextFullPath")->text(), DesktopLibraries::Farewell);
    EXPECT_TRUE(dialog->txtContent.startsWith(DesktopLibraries::Farewell + QStringLiteral("\r\n")));
    close();
    // The desktop was not written in between, so it is the advance date stored by the first load
    // that holds the text back.
    open(); // the same day: no second advance
    EXPECT_EQ(ini(Settings::LastDesktopScene), DesktopLibraries::Farewell);
    close();
    // Exactly one day in milliseconds, which takes the clock to 2026-03-10 at the same hour and
    // makes the next advance due.
    clock.advance(24 * 3600 * 1000);
    open();
    EXPECT_EQ(ini(Settings::LastDesktopScene), DesktopLibraries::Lesson1);
    EXPECT_EQ(ini(Settings::LastDesktopAdvanceDate), QStringLiteral("2026-03-10"));
}

TEST_F(DesktopDialogTest, TreeClicksToggleGroupsAndLoadLeaves)
{
    // No daily advance and no remembered text, so the dialog starts with no text loaded and the
    // group click can be seen to load nothing.
    setIni(Settings::AutoChangeDesktopEnglish, QStringLiteral("0"));
    frmDesktopEnglish &d = open();
    QTreeWidgetItem *big = child<QTreeWidget>(d, "TreeViewText")->topLevelItem(0);
    ASSERT_EQ(big->text(0), QStringLiteral("英语九百句"));
    const bool expanded = big->isExpanded();
    child<QTreeWidget>(d, "TreeViewText")->setCurrentItem(big);
    // setCurrentItem only selects and does not count as a click, so the click handler is called by
    // hand.
    d.TreeViewText_NodeClick();
    EXPECT_NE(big->isExpanded(), expanded);
    EXPECT_TRUE(d.txtContent.isEmpty()); // a group loads nothing
    child<QTreeWidget>(d, "TreeViewText")->setCurrentItem(big->child(1));
    d.TreeViewText_NodeClick();
    // "显示中文" is off by default: the Chinese is stripped under the title line.
    EXPECT_EQ(d.txtContent, DesktopLibraries::Farewell + QStringLiteral("\r\n Goodbye.\r\n"));
    // The dialog was never shown, so isVisible would be false for every child. isVisibleTo asks
    // whether the label would appear if the dialog did.
    EXPECT_FALSE(child<QLabel>(d, "lblmsg")->isVisibleTo(&d));
    // The label gets plain line feeds, while txtContent keeps the CR LF breaks.
    EXPECT_EQ(child<QLabel>(d, "lblcontent")->text(), DesktopLibraries::Farewell + QStringLiteral("\n Goodbye.\n"));
    EXPECT_EQ(child<QLabel>(d, "lblTreeViewTextFullPath")->text(), DesktopLibraries::Farewell);

    // Ticking reloads the text with its Chinese; unticking strips it again. Each stores the switch.
    child<QCheckBox>(d, "chkShowChinese")->click();
    EXPECT_EQ(d.txtContent, DesktopLibraries::Farewell + QStringLiteral("\r\n Goodbye.　再见。\r\n"));
    EXPECT_EQ(ini(Settings::DesktopShowChinese), QStringLiteral("1"));
    child<QCheckBox>(d, "chkShowChinese")->click();
    EXPECT_EQ(d.txtContent, DesktopLibraries::Farewell + QStringLiteral("\r\n Goodbye.\r\n"));
    EXPECT_EQ(ini(Settings::DesktopShowChinese), QStringLiteral("0"));
}

TEST_F(DesktopDialogTest, ThePreviewWatchesThePictureAndItsTime)
{
    const QString picture = data.filePath(QStringLiteral("wall.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    ASSERT_TRUE(image.save(picture));
    const QDateTime t1(QDate(2026, 3, 1), QTime(8, 0));
    wallpaper.path = picture;
    // The fake reports this time for the picture instead of the file's real one, so a test can
    // change the time without touching the file.
    wallpaper.fileTimes[picture] = t1;
    frmDesktopEnglish &d = open();
    EXPECT_EQ(d.desktopCopy().pixelColor(10, 10), QColor(200, 30, 30));
    // Loaded hidden, as the start-up write leaves it, the dialog does not watch the desktop.
    EXPECT_FALSE(child<Timer>(d, "tmrFreshSmallScreen")->Enabled());
    d.show();
    // Taken after the show, so any refresh made by showing is not counted in the steps.
    const int base = d.previewRefreshCount();

    // The steps build on each other and their order matters: the fourth has a refresh because the
    // third changed the path but left the old time in place. In all the count rises by 0, 1, 1, 1
    // and 0, three above the base.
    const struct
    {
        const char *change;
        std::function<void()> apply;
        int refreshes; // after the next tick
    } steps[] = {
        { "nothing changed", [] {}, 0 },
        { "the file's time changed",
            [&] {
                wallpaper.fileTimes[picture] = t1.addSecs(5);
            },
            1 },
        { "a new path: renewed, its time taken at the next tick",
            [&] {
                wallpaper.path = QString();
            },
            1 },
        { "the empty path's time reads empty, unlike the old one's", [] {}, 1 },
        { "stable again", [] {}, 0 },
    };
    int expected = base;
    for (const auto &s : steps) {
        s.apply();
        // The preview timer runs on the virtual clock, and two seconds bring it to one tick, so
        // each step is judged on a single check of the desktop.
        clock.advance(2000);
        expected += s.refreshes;
        EXPECT_EQ(d.previewRefreshCount(), expected) << s.change;
    }
    // With no picture the preview shows the desktop's colour.
    EXPECT_EQ(d.desktopCopy().pixelColor(10, 10), wallpaper.background);

    // An unreadable picture previews like an empty path, and the timer goes on.
    const QString broken = data.filePath(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(TempDataFolder::writeFile(broken, "not a picture"));
    wallpaper.path = broken;
    clock.advance(2000);
    EXPECT_EQ(d.desktopCopy().pixelColor(10, 10), wallpaper.background);
    EXPECT_TRUE(child<Timer>(d, "tmrFreshSmallScreen")->Enabled());

    // Hidden again, it stops watching: a changed picture waits for the next show.
    d.hide();
    EXPECT_FALSE(child<Timer>(d, "tmrFreshSmallScreen")->Enabled());
    const int hidden = d.previewRefreshCount();
    wallpaper.path = picture;
    // Long enough for two ticks if the timer were still running, and the path did change, so an
    // unchanged count shows that nobody was watching.
    clock.advance(4000);
    EXPECT_EQ(d.previewRefreshCount(), hidden);
}

TEST_F(DesktopDialogTest, TheColourDialogSetsTheColourUnlessCancelled)
{
    frmDesktopEnglish &d = open();
    chosenColour = QColor(0, 128, 255);
    child<QPushButton>(d, "cmdFontColor")->click();
    EXPECT_EQ(d.textColor(), QColor(0, 128, 255));
    EXPECT_EQ(child<QLabel>(d, "lblcontent")->palette().color(QPalette::WindowText), QColor(0, 128, 255));
    // The second click is a cancelled dialog, which must leave the colour of the first in place.
    chosenColour.reset();
    child<QPushButton>(d, "cmdFontColor")->click();
    EXPECT_EQ(d.textColor(), QColor(0, 128, 255));
    d.saveDesktopKeys();
    // Blue goes to the high byte, green to the middle and red, here 0, to the low one: 16711680 +
    // 32768 gives 16744448.
    EXPECT_EQ(ini(Settings::DesktopFontColor), QString::number(255 << 16 | 128 << 8));
}

} // namespace
