#include "platform/Form.h"

#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "support/Controls.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

int s_loads = 0;
bool s_refuseUnload = false;

class frmSample : public Form
{
public:
    int unloads = 0;

protected:
    void Form_Load() override { ++s_loads; }
    void Form_QueryUnload(bool &cancel) override { cancel = s_refuseUnload; }
    void Form_Unload(bool &) override { ++unloads; }
};

TEST(Form, CreatedAndLoadedOnFirstTouchOnly)
{
    s_loads = 0;
    EXPECT_FALSE(isFormLoaded<frmSample>());
    EXPECT_EQ(loadedForm<frmSample>(), nullptr);
    EXPECT_EQ(s_loads, 0) << "asking for the loaded window makes none";
    frmSample &first = form<frmSample>();
    frmSample &again = form<frmSample>();
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(s_loads, 1);
    EXPECT_TRUE(isFormLoaded<frmSample>());
    EXPECT_EQ(loadedForm<frmSample>(), &first);
    EXPECT_FALSE(first.isVisible()); // loading does not show it
    unloadForm<frmSample>();
}

TEST(Form, UnloadCanBeRefusedAndATouchAfterUnloadLoadsAnew)
{
    s_loads = 0;
    frmSample &f = form<frmSample>();
    s_refuseUnload = true;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(isFormLoaded<frmSample>());
    s_refuseUnload = false;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(isFormLoaded<frmSample>());
    EXPECT_EQ(loadedForm<frmSample>(), nullptr) << "an unloaded window waiting to go is not the loaded one";
    form<frmSample>();
    EXPECT_EQ(s_loads, 2);
    unloadForm<frmSample>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(isFormLoaded<frmSample>());
}

TEST(Form, UnloadedWhileAProcedureLetsEventsRunGoesOnlyAfterIt)
{
    QPointer<frmSample> guard(&form<frmSample>());
    {
        // A procedure lets events run (a wait, a lesson cut); one of those events closes the window.
        Runtime::PumpScope pumping;
        guard->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard) << "destroyed under the running procedure";
        EXPECT_FALSE(isFormLoaded<frmSample>());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

// Prepared while hidden, a form has its window and its drawing buffer and is still hidden; shown later, it looks
// the same as one that was never prepared.
TEST(Form, PreparedOffScreenStaysHiddenAndShowsAsUsual)
{
    frmSample prepared;
    prepared.resize(120, 40);
    auto *label = new QLabel(QStringLiteral("Hello"), &prepared);
    label->move(5, 5);
    prepared.prepareOffScreen();
    EXPECT_FALSE(prepared.isVisible());
    ASSERT_NE(prepared.windowHandle(), nullptr);
    ASSERT_NE(prepared.backingStore(), nullptr);
    EXPECT_EQ(prepared.backingStore()->size(), prepared.size());

    frmSample plain;
    plain.resize(120, 40);
    (new QLabel(QStringLiteral("Hello"), &plain))->move(5, 5);
    prepared.show();
    plain.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(prepared.grab().toImage(), plain.grab().toImage());
}

class frmFloating : public Form
{
public:
    frmFloating()
        : Form(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    {
        stayBehindOpenedWindows();
    }
};

// The windows the learner opens come above the always-on-top layer (characters, balloons, the floating window):
// each gets the stay-on-top hint, the newest shown is the last raised, and a window of the layer that appears
// later leaves them in front. Message boxes and Qt's dialogs join through FrontWindows::keep.
TEST(Form, WindowsTheLearnerOpensComeInFrontOfTheAlwaysOnTopLayer)
{
    frmSample settings;
    frmSample tips;
    QWidget colourChooser;
    FrontWindows::keep(&colourChooser);
    frmFloating floating;
    for (const QWidget *w : { static_cast<const QWidget *>(&settings),
             static_cast<const QWidget *>(&tips),
             static_cast<const QWidget *>(&colourChooser) }) {
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(FrontWindows::isKept(w));
    }
    EXPECT_FALSE(FrontWindows::isKept(&floating));
    EXPECT_TRUE(floating.windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // its own flag stays

    tips.show();
    settings.show();
    floating.show();
    EXPECT_EQ(FrontWindows::opened(), (QList<QWidget *> { &tips, &settings }));
    // Shown again (brought back by the menu), a window becomes the newest.
    tips.hide();
    EXPECT_EQ(FrontWindows::opened(), (QList<QWidget *> { &settings }));
    tips.show();
    colourChooser.show();
    EXPECT_EQ(FrontWindows::opened(), (QList<QWidget *> { &settings, &tips, &colourChooser }));
    colourChooser.hide();
    FrontWindows::release(&settings);
    EXPECT_EQ(FrontWindows::opened(), (QList<QWidget *> { &tips }));
}

// A message box opens over the window it belongs to: the opened window the learner works in, else the window
// opened last (the floating window stays behind the opened windows and may be parked off screen).
TEST(Prompt, ABoxOpensOverTheWindowItBelongsToAndFitsItsTitle)
{
    frmFloating floating;
    floating.show();
    floating.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&floating));
    EXPECT_EQ(QtPrompt::ownerWindow(), &floating); // nothing else open

    frmSample reader;
    reader.show();
    reader.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reader));
    EXPECT_EQ(QtPrompt::ownerWindow(), &reader); // the learner works in the reader
    // Back on the floating window, the reader is still the window the box belongs to.
    floating.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&floating));
    EXPECT_EQ(QtPrompt::ownerWindow(), &reader);
    // A window opened from the floating window's menu shows a box while it loads, before it is active.
    frmSample sceneToMp3;
    sceneToMp3.show();
    EXPECT_EQ(QtPrompt::ownerWindow(), &sceneToMp3);
    // A helper strip that appears beside it (the dictionary) does not take it over.
    QWidget strip(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    FrontWindows::keep(&strip);
    strip.show();
    EXPECT_EQ(QtPrompt::ownerWindow(), &sceneToMp3);
    // The learner goes back to the reader: its boxes open over it.
    reader.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reader));
    EXPECT_EQ(QtPrompt::ownerWindow(), &reader);
    sceneToMp3.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sceneToMp3));

    // A real box: its parent is that window, and it is as wide as its title needs.
    const QString title = QStringLiteral("Marvolen--错误提示");
    QPointer<QWidget> parent;
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        parent = box->parentWidget();
        width = box->width();
        box->buttons().first()->click();
    });
    QtPrompt prompt;
    EXPECT_EQ(
        prompt.show({ QStringLiteral("短"), MsgBoxStyle::OkOnly | MsgBoxStyle::Information, title }), MsgBoxResult::Ok);
    EXPECT_EQ(parent, &sceneToMp3);
    EXPECT_GE(width, QtPrompt::minimumWidth(title));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(QtPrompt::minimumWidth(title), QFontMetrics(bold).horizontalAdvance(title) + 50);
}

// The window manager may give the focus to the dictionary as it appears beside a window; the boxes of that window
// still open over it.
TEST(Prompt, AHelperStripWithTheFocusDoesNotTakeTheBoxesOver)
{
    frmSample reader;
    reader.show();
    reader.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reader));
    QWidget strip(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    FrontWindows::keep(&strip);
    strip.show();
    strip.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&strip));
    EXPECT_EQ(QtPrompt::ownerWindow(), &reader);
    // A window of the ordinary layer (the reader covers the screen below the characters and the dictionary) that
    // the learner works in gets the boxes too.
    frmSample wholeText;
    FrontWindows::release(&wholeText);
    wholeText.show();
    wholeText.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wholeText));
    reader.hide();
    EXPECT_EQ(QtPrompt::ownerWindow(), &wholeText);
    // Alone, the strip is the window a box opens over.
    wholeText.hide();
    EXPECT_EQ(QtPrompt::ownerWindow(), &strip);
}

// The dictionary: a tool window beside the others, kept in front of the floating window like them.
class frmStrip : public Form
{
public:
    frmStrip()
        : Form(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    { }
};

// The reader stays in the ordinary layer and the floating window, a tool window too, may be parked above the
// screen: when the window manager gives the dictionary the focus, the boxes still open over the reader.
TEST(Prompt, TheDictionaryWithTheFocusBesideTheReaderLeavesTheBoxesToTheReader)
{
    frmFloating floating;
    floating.move(0, -400); // parked above the screen
    floating.show();
    frmSample reader;
    FrontWindows::release(&reader);
    reader.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    reader.show();
    reader.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reader));
    frmStrip dictionary;
    dictionary.show();
    dictionary.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dictionary));
    EXPECT_EQ(QtPrompt::ownerWindow(), &reader);
    // The learner clicks the floating window and the dictionary gets the focus again: still the reader.
    floating.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&floating));
    dictionary.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dictionary));
    EXPECT_EQ(QtPrompt::ownerWindow(), &reader);
    // Without the reader, the dictionary is the opened window: the floating window does not take the box.
    reader.hide();
    floating.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&floating));
    EXPECT_EQ(QtPrompt::ownerWindow(), &dictionary);
}

// A window manager may place a window by its own rules when it first maps it; the window then asks for the
// place the program gave it again.
TEST(Form, AWindowShownAsksForItsPlaceAgain)
{
    frmSample window;
    window.resize(120, 40);
    window.setPlace({ 200, 100 });
    window.move(0, 0); // the window manager's own choice at the first mapping
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pos(), QPoint(200, 100));
    EXPECT_EQ(window.place(), QPoint(200, 100));
}

// ---- Controls found by their names ----

class frmNamed : public Form
{
public:
    frmNamed()
    {
        auto *ok = new QPushButton(this);
        auto *frame = new QWidget(this);
        auto *text = new QLabel(frame);
        nameControls(
            { { ok, "cmdOk" }, { text, "lblText" }, { new QLabel(this), "Label1" }, { new QLabel(frame), "Label1" } });
    }
};

TEST(FormControlsTest, TestsFindEveryControlByItsNameAndAMissingOneFailsSayingWhich)
{
    frmNamed window;
    EXPECT_EQ(child<QPushButton>(window, "cmdOk")->objectName(), QStringLiteral("cmdOk"));
    // Also inside a frame.
    EXPECT_EQ(child<QLabel>(window, "lblText")->objectName(), QStringLiteral("lblText"));

    const std::pair<const char *, const char *> failures[] = {
        { "lblNone", "no QLabel named \"lblNone\" in Form" },
        { "cmdOk", "no QLabel named \"cmdOk\" in Form" },
        { "Label1", "more than one QLabel named \"Label1\" in Form" },
    };
    for (const auto &[name, message] : failures) {
        ::testing::TestPartResultArray reported;
        bool thrown = false;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported);
            try {
                child<QLabel>(window, QString::fromLatin1(name));
            } catch (const std::logic_error &error) {
                thrown = std::string(error.what()) == message;
            }
        }
        EXPECT_TRUE(thrown) << name;
        ASSERT_EQ(reported.size(), 1) << name;
        EXPECT_TRUE(reported.GetTestPartResult(0).failed()) << name;
        EXPECT_THAT(reported.GetTestPartResult(0).message(), ::testing::EndsWith(message));
    }
}

} // namespace
