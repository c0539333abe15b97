// The floating window: sentence display, toolbar, keys, moving, parking and auto-hide.

#include "mainwindow/KeyCommands.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "platform/characters/Character.h"
#include "platform/database/Connection.h"
#include "shell/CommandMenuWindow.h"
#include "support/Controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using Runtime::pixelsToTwipsX;
using Runtime::pixelsToTwipsY;
using Runtime::twipsToPixelsX;
using Runtime::twipsToPixelsY;

namespace {

// Each test gets a started floating window and the command menu window, whose actions hold the
// switches for phonetics, pause and hiding. Layout figures in the tests are twips. At the pinned
// 96 DPI a pixel is 1440 / 96 = 15 twips, so window heights such as 1065, 690 and 375 are exactly
// 71, 46 and 25 pixels. Timers run on the fixture's clock, so time passes for them when a test
// advances it.
struct FloatingWindow : MainWindowFixture
{
    frmMarvolen *main = nullptr;
    CommandMenuWindow *about = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Set before start(), so that whatever the window converts between twips and pixels while
        // it starts already uses 15 twips to the pixel. On a machine with another DPI the expected
        // numbers below would not hold otherwise.
        Runtime::setLogicalDpiOverride(96);
        main = &start();
        about = &form<CommandMenuWindow>();
        // The sentence cycle stays out of the way: these tests show sentences themselves.
        main->session().stopCycle();
        // With this timer running, any test that advances the clock by ten seconds would find the
        // window parked above the screen. The auto-hide tests switch it on themselves.
        inside(main).tmrAutoHide->setEnabled(false);
    }
    void TearDown() override
    {
        // Some tests end with the popup menu still open, the right click test for one. It is
        // closed before the base fixture takes the windows down.
        about->findChild<QMenu *>(QStringLiteral("mnuPopUp"))->hide();
        MainWindowFixture::TearDown();
        // Put back after the base teardown, so that the windows still convert at 96 DPI while they
        // go away.
        Runtime::setLogicalDpiOverride(0);
    }

    // Sets the switches and leaves the layout as it is: the lines move with the next
    // DisplaySentence. The parking test relies on this to get a short window with all the lines
    // switched on. The phonetic switch lives in a menu action, the Chinese one in the session.
    void setLines(bool phonetics, bool chinese)
    {
        about->findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setEnabled(true);
        about->findChild<QAction *>(QStringLiteral("mnuShowPhonetics"))->setChecked(phonetics);
        main->session().setShowTranslation(chinese);
    }
    // These four read whole pixels back as twips, so at 96 DPI their results are multiples of 15.
    // A layout figure that is no such multiple has to go through px() before it is compared: 380
    // twips are 25.3 pixels, placed at 25, which read back as 375.
    static double left(const QWidget *w) { return pixelsToTwipsX(w->x()); }
    static double top(const QWidget *w) { return pixelsToTwipsY(w->y()); }
    static double width(const QWidget *w) { return pixelsToTwipsX(w->width()); }
    static double height(const QWidget *w) { return pixelsToTwipsY(w->height()); }
    // A twips position as the window lays it out: on whole pixels.
    static double px(double twips) { return pixelsToTwipsY(twipsToPixelsY(twips)); }

    // Puts the word in the dictionary with this transcription only (the starter dictionary may hold it already).
    void addWord(const QString &word, const QVariant &phonetic)
    {
        // The old row goes first, so that a transcription the dictionary already had cannot answer
        // in place of the test's own. An ASSERT leaves this helper and not the calling test: after
        // a failure here the test is marked failed but runs on.
        ASSERT_TRUE(
            main->session().cnVoiceText().execute(QStringLiteral("DELETE FROM mydict WHERE english = ?1"), { word }));
        // The transcription is stored in engflag. An empty QVariant is bound as NULL, which makes
        // an entry that exists but has no transcription.
        ASSERT_TRUE(main->session().cnVoiceText().execute(
            QStringLiteral("INSERT INTO mydict (english, chinese, engflag) VALUES (?1, '', ?2)"), { word, phonetic }));
    }

    // Where the part of text before `piece` ends, in pixels of the label's font.
    static double startOf(const QLabel *label, const QString &piece)
    {
        // Finds the first occurrence, so a piece that appears twice needs its own search. When the
        // piece is missing, indexOf gives -1 and left(-1) returns the whole text, so the result is
        // the full line width beside the failed check. EXPECT is needed here because ASSERT cannot
        // be used in a function that returns a value.
        const qsizetype at = label->text().indexOf(piece);
        EXPECT_GE(at, 0) << label->text().toStdString() << " lacks " << piece.toStdString();
        return QFontMetricsF(label->font()).horizontalAdvance(label->text().left(at));
    }

    // The event is delivered before this returns, so its effects can be checked on the next line.
    // The global position is worked out from where the widget stands at this moment: after the
    // window has moved, the same local point means another place on the screen.
    static void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
    static void click(QWidget *w, QPoint at = QPoint(2, 2), Qt::MouseButton button = Qt::LeftButton)
    {
        // The press reports its button as held, the release reports it as let go with no button
        // left down. Both come at the same point, so the click is no drag.
        mouse(w, QEvent::MouseButtonPress, at, button, button);
        mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    static void moveOver(QWidget *w, QPoint at) { mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // Sends a key press straight to the window, so the test does not depend on keyboard focus. No
    // release follows. The text is passed on as given and stays empty for the Ctrl combinations.
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, mods, text);
        QCoreApplication::sendEvent(main, &event);
    }
};

// ---- Sentence display ----

TEST_F(FloatingWindow, VerticalLayoutFollowsThePhoneticAndChineseSwitches)
{
    struct Case
    {
        bool phonetics;
        bool chinese;
        double windowHeight;
    };
    // English alone takes 375 twips. One further line, whichever it is, adds 315 to make 690, and
    // both together make 1065.
    const Case cases[] = { { true, true, 1065 }, { false, true, 690 }, { true, false, 690 }, { false, false, 375 } };
    // The counter makes every sentence a new one. A repeated sentence only brings the lines back
    // to their place, so the second case would keep the height of the first.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "phonetics " << c.phonetics << " chinese " << c.chinese);
        setLines(c.phonetics, c.chinese);
        // A line that is switched off may be left wherever it stood, so the old places are kept to
        // compare with.
        const QPoint chineseBefore = inside(main).lblsentence[1]->pos();
        const QPoint phoneticBefore = inside(main).lblsentence[2]->pos();
        main->DisplaySentence(QStringLiteral("Hello world number %1.").arg(++n), QStringLiteral("你好，世界。"));
        QLabel *english = inside(main).lblsentence[0];
        QLabel *chinese = inside(main).lblsentence[1];
        QLabel *phonetic = inside(main).lblsentence[2];
        EXPECT_DOUBLE_EQ(main->Height(), c.windowHeight);
        EXPECT_DOUBLE_EQ(inside(main).LineBottom.Y1, c.windowHeight - 40);
        EXPECT_DOUBLE_EQ(inside(main).LineBottom.Y2, c.windowHeight - 40);
        EXPECT_DOUBLE_EQ(inside(main).LineLeft.Y2, c.windowHeight);
        EXPECT_DOUBLE_EQ(inside(main).LineRight.Y2, c.windowHeight);
        EXPECT_DOUBLE_EQ(height(inside(main).PicSymbol), px(c.windowHeight - 90));
        EXPECT_DOUBLE_EQ(top(english), 30);
        EXPECT_DOUBLE_EQ(left(english), inside(main).LineLeft.X1 + 30);
        if (c.phonetics) {
            EXPECT_DOUBLE_EQ(top(phonetic), px(380));
            EXPECT_EQ(phonetic->x(), english->x());
            EXPECT_TRUE(phonetic->isVisibleTo(main));
            EXPECT_FALSE(phonetic->text().isEmpty());
        } else {
            EXPECT_EQ(phonetic->pos(), phoneticBefore);
            EXPECT_TRUE(phonetic->text().isEmpty());
        }
        if (c.chinese) {
            // The Chinese line sits below the phonetic line when there is one, at 460 twips plus
            // that line's height. Without phonetics it moves up into the phonetic line's place at
            // 380.
            EXPECT_DOUBLE_EQ(top(chinese), px(c.phonetics ? 460 + height(phonetic) : 380));
            EXPECT_EQ(chinese->x(), english->x());
            EXPECT_EQ(chinese->width(), english->width());
        } else if (c.phonetics) {
            // With phonetics on and Chinese off, the label's top is set to the window's own
            // height, which is just below the visible area. With both off it is not moved at all,
            // as the next branch checks.
            EXPECT_DOUBLE_EQ(top(chinese), c.windowHeight); // out of view
        } else {
            EXPECT_EQ(chinese->pos(), chineseBefore);
        }
        // The text is set in all four cases, also where the Chinese line is out of view or was not
        // moved.
        EXPECT_EQ(chinese->text(), QStringLiteral("你好，世界。"));
    }
}

TEST_F(FloatingWindow, WindowWidthFollowsTheEnglishLine)
{
    setLines(false, true);
    const double expand = width(inside(main).cmdExpand);
    main->DisplaySentence(QStringLiteral("Good morning."), QStringLiteral("早上好。"));
    // A short sentence does not shrink the window below a fixed strip: the expand button's width
    // plus 5955 twips, which is 397 whole pixels.
    EXPECT_DOUBLE_EQ(main->Width(), expand + 5955);
    EXPECT_DOUBLE_EQ(left(inside(main).PicSymbol), px(main->Width() - 350));
    EXPECT_DOUBLE_EQ(inside(main).LineTop.X2, main->Width());
    EXPECT_DOUBLE_EQ(inside(main).LineBottom.X2, main->Width());
    EXPECT_DOUBLE_EQ(inside(main).LineRight.X1, main->Width() - 40);
    // The visible English label is as wide as the window, whatever its text. The width of the text
    // itself has to be read from lblEngSentence, as the longer sentence below does.
    EXPECT_EQ(inside(main).lblsentence[0]->width(), main->width());
    EXPECT_EQ(inside(main).txtlblSentence0->toPlainText(), QStringLiteral("Good morning."));
    EXPECT_EQ(inside(main).txtlblSentence0->x(), inside(main).lblsentence[0]->x());
    EXPECT_EQ(inside(main).txtlblSentence0->width(), inside(main).lblsentence[0]->width());

    // Longer than the usual strip: the window grows to the text, the symbol and the margins.
    const QString longer = QStringLiteral("Would you mind telling me the way to the nearest station, please?");
    main->DisplaySentence(longer, QStringLiteral("请问去最近的车站怎么走？"));
    const double text = width(inside(main).lblEngSentence);
    // Makes sure that the font in use really makes this sentence outgrow the strip. With a very
    // narrow font the width check below would test the wrong case.
    ASSERT_GT(text + 380, 6000);
    EXPECT_EQ(inside(main).lblEngSentence->text(), longer);
    // The sum is brought to whole pixels because 380 is no multiple of 15. If the button and the
    // text came to 6600 twips, the sum of 6980 would be 465.3 pixels, so the window would be 465
    // pixels wide and report 6975.
    EXPECT_DOUBLE_EQ(main->Width(), pixelsToTwipsX(twipsToPixelsX(expand + text + 380)));
    // The text ends before the symbol begins, so a line that fits the window needs no scrolling.
    EXPECT_LE(inside(main).lblsentence[0]->x() + inside(main).lblEngSentence->width(), inside(main).PicSymbol->x());

    // With the toolbar out, its width counts too.
    inside(main).cmdExpand_Click();
    main->DisplaySentence(QStringLiteral("Fine, thanks."), QStringLiteral("很好，谢谢。"));
    // The window shrinks back to the strip for the short sentence but keeps the 1200 twips the
    // open toolbar takes.
    EXPECT_DOUBLE_EQ(main->Width(), 1200 + expand + 5955);
    EXPECT_DOUBLE_EQ(left(inside(main).lblsentence[0]), inside(main).LineLeft.X1 + 30);
}

TEST_F(FloatingWindow, ALineWiderThanTheScreenKeepsTheWindowOnIt)
{
    setLines(false, false);
    // Forty times ten characters give a line of 400 characters, meant to be wider than the screen.
    QString endless;
    for (int i = 0; i < 40; ++i)
        endless += QStringLiteral("and again ");
    main->DisplaySentence(endless, QString());
    const QRect screen = main->screen()->geometry();
    EXPECT_LE(main->width(), screen.width());
    // QRect::right() is the last column inside the rectangle, one less than x plus width. The
    // added 1 gives the edge at which a window still fits exactly.
    EXPECT_LE(main->x() + main->width(), screen.right() + 1);
    EXPECT_GE(main->x(), screen.x());
    // The line runs under the symbol: the sentence cycle scrolls it.
    EXPECT_GT(inside(main).lblsentence[0]->x() + inside(main).lblEngSentence->width(), inside(main).PicSymbol->x());
}

// Pairs of blanks are replaced in a single pass from left to right, and the result is not searched
// again. Two blanks become one. Of three blanks the first two become one and the third stays,
// which leaves two.
TEST_F(FloatingWindow, BlanksAreCollapsedOncePerPair)
{
    setLines(false, false);
    main->DisplaySentence(QStringLiteral("Two  blanks"), QString());
    EXPECT_EQ(inside(main).lblsentence[0]->text(), QStringLiteral("Two blanks"));
    main->DisplaySentence(QStringLiteral("Three   blanks"), QString());
    EXPECT_EQ(inside(main).lblsentence[0]->text(), QStringLiteral("Three  blanks"));
    EXPECT_EQ(inside(main).lblEngSentence->text(), QStringLiteral("Three  blanks"));
}

TEST_F(FloatingWindow, TheSameSentenceAgainOnlyBringsTheLinesBack)
{
    setLines(false, true);
    main->DisplaySentence(QStringLiteral("How are you?"), QStringLiteral("你好吗？"));
    // The marquee has scrolled the line.
    const int home = inside(main).lblsentence[0]->x();
    // Both are moved because the English line is held twice, in a label and in a text box lying at
    // the same place. A repeat has to bring both back.
    inside(main).lblsentence[0]->move(home - 40, inside(main).lblsentence[0]->y());
    inside(main).txtlblSentence0->move(home - 40, inside(main).txtlblSentence0->y());
    // Letter case does not make a sentence new, and the translation is not compared: the other
    // Chinese text is dropped and the first one stays.
    main->DisplaySentence(QStringLiteral("HOW ARE YOU?"), QStringLiteral("另一个翻译"));
    EXPECT_EQ(inside(main).lblsentence[0]->x(), home);
    EXPECT_EQ(inside(main).lblsentence[2]->x(), home);
    EXPECT_EQ(inside(main).txtlblSentence0->x(), home);
    EXPECT_EQ(inside(main).lblsentence[0]->text(), QStringLiteral("How are you?"));
    EXPECT_EQ(inside(main).lblsentence[1]->text(), QStringLiteral("你好吗？"));

    // Something else on the English line in between (a scene's title): the sentence is laid out again.
    inside(main).lblsentence[0]->setText(QStringLiteral("英语九百句--问候语"));
    main->DisplaySentence(QStringLiteral("How are you?"), QStringLiteral("你好吗？"));
    EXPECT_EQ(inside(main).lblsentence[0]->text(), QStringLiteral("How are you?"));
    EXPECT_EQ(inside(main).txtlblSentence0->toPlainText(), QStringLiteral("How are you?"));
}

// An empty sentence is treated like a repeat: the English line returns to its left margin from 500
// pixels, the title on it stays and the Chinese text passed along is not shown.
TEST_F(FloatingWindow, AnEmptyFirstSentenceOnlyMovesTheLinesHome)
{
    const QString title = inside(main).lblsentence[0]->text();
    inside(main).lblsentence[0]->move(500, inside(main).lblsentence[0]->y());
    main->DisplaySentence(QString(), QStringLiteral("中文"));
    EXPECT_EQ(inside(main).lblsentence[0]->text(), title);
    EXPECT_DOUBLE_EQ(left(inside(main).lblsentence[0]), inside(main).LineLeft.X1 + 30);
    EXPECT_NE(inside(main).lblsentence[1]->text(), QStringLiteral("中文"));
}

TEST_F(FloatingWindow, PhoneticLineStartsEachTranscriptionUnderItsWord)
{
    setLines(true, true);
    // "zzqxv" is in no word list: it leaves a gap that the padding fills.
    main->DisplaySentence(QStringLiteral("Hello zzqxv World, my friend."), QStringLiteral("你好"));
    const QLabel *english = inside(main).lblsentence[0];
    const QLabel *phonetic = inside(main).lblsentence[2];
    const QString text = phonetic->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("həˈloʊ"))) << text.toStdString();
    // Looked up in lower case; the IPA is shown as it is stored.
    EXPECT_TRUE(text.contains(QStringLiteral("wɜːrld"))) << text.toStdString();
    // Words and transcriptions are lined up with whole blanks, so a transcription can rarely start
    // exactly under its word. The checks allow one English blank to the left and two phonetic
    // blanks to the right, with a pixel more on either side for rounding.
    const double blank = QFontMetricsF(phonetic->font()).horizontalAdvance(QLatin1Char(' '));
    const double englishBlank = QFontMetricsF(english->font()).horizontalAdvance(QLatin1Char(' '));
    for (const auto &[word, ipa] : { std::pair { QStringLiteral("World"), QStringLiteral("wɜːrld") },
             std::pair { QStringLiteral("friend"), QStringLiteral("frɛnd") } }) {
        SCOPED_TRACE(word.toStdString());
        if (!text.contains(ipa))
            continue; // the word list spells this one otherwise
        const double wordAt = startOf(english, word);
        const double ipaAt = startOf(phonetic, ipa);
        EXPECT_GE(ipaAt, wordAt - englishBlank - 1);
        EXPECT_LE(ipaAt, wordAt + 2 * blank + 1);
    }
    // Both buttons are usable again once the phonetic line is done. The measuring label and the
    // text box also have to hold the same English text as the label, with any blanks that were put
    // in to line it up.
    EXPECT_TRUE(inside(main).imgPlay->isEnabled());
    EXPECT_TRUE(inside(main).imgPause->isEnabled());
    EXPECT_EQ(inside(main).lblEngSentence->text(), english->text());
    EXPECT_EQ(inside(main).txtlblSentence0->toPlainText(), english->text());
}

TEST_F(FloatingWindow, WordsAreCutAtEveryNonLetterAndOnlyFirstVariantsShow)
{
    addWord(QStringLiteral("don"), QStringLiteral("DON"));
    // The entry is there on purpose. Without it the missing TEE would only show that the
    // dictionary lacks the word, not that the "t" cut from "Don't" is skipped for being one letter
    // long.
    addWord(QStringLiteral("t"), QStringLiteral("TEE"));
    addWord(QStringLiteral("welx"), QStringLiteral("WELX"));
    addWord(QStringLiteral("knox"), QStringLiteral("KNOX"));
    // Variants are separated by a comma, and what stands before the first comma is shown.
    addWord(QStringLiteral("varix"), QStringLiteral("ˈværi,ˈvɛri"));
    // A word with a NULL transcription must not end the line: quotix comes after it in the
    // sentence and is still expected to show.
    addWord(QStringLiteral("nullix"), QVariant());
    addWord(QStringLiteral("quotix"), QStringLiteral("kwoʊ'tɪks"));
    setLines(true, false);
    main->DisplaySentence(QStringLiteral("Don't welx-knox varix nullix quotix"), QString());
    const QString text = inside(main).lblsentence[2]->text();
    EXPECT_TRUE(text.contains(QStringLiteral("DON")));
    EXPECT_FALSE(text.contains(QStringLiteral("TEE"))) << "a one-letter word is never looked up";
    EXPECT_TRUE(text.contains(QStringLiteral("WELX")));
    EXPECT_TRUE(text.contains(QStringLiteral("KNOX")));
    EXPECT_TRUE(text.contains(QStringLiteral("ˈværi")));
    EXPECT_FALSE(text.contains(QStringLiteral("ˈvɛri")));
    EXPECT_TRUE(text.contains(QStringLiteral("kwoʊ'tɪks"))) << "the IPA keeps its apostrophes";
    // The first word starts the line, so its transcription has nothing to be lined up with and
    // begins at the left edge, with no blank before it.
    EXPECT_LT(startOf(inside(main).lblsentence[2], QStringLiteral("DON")), 1);
}

TEST_F(FloatingWindow, AWideTranscriptionPadsTheEnglishLine)
{
    // Five times the same syllable makes a transcription far wider than the two letters it belongs
    // to, so here the English line is the one that needs the extra blanks.
    addWord(QStringLiteral("ox"), QStringLiteral("ɑːksɑːksɑːksɑːksɑːks"));
    setLines(true, false);
    main->DisplaySentence(QStringLiteral("ox ox"), QString());
    const QString english = inside(main).lblsentence[0]->text();
    EXPECT_TRUE(english.startsWith(QStringLiteral("ox  "))) << english.toStdString();
    // The padding may add blanks but no words: with the blanks skipped, the two words of the
    // sentence are left.
    EXPECT_EQ(english.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 2);
    // The second word still starts over its transcription.
    const QLabel *phonetic = inside(main).lblsentence[2];
    // The search starts at 1 because the first "ox" stands at 0. startOf() would find that first
    // one, so both second positions are measured by hand here, the transcription's in the same
    // way.
    const qsizetype second = english.indexOf(QStringLiteral("ox"), 1);
    const double wordAt = QFontMetricsF(inside(main).lblsentence[0]->font()).horizontalAdvance(english.left(second));
    const double ipaAt = QFontMetricsF(phonetic->font())
                             .horizontalAdvance(phonetic->text().left(
                                 phonetic->text().indexOf(QStringLiteral("ɑːksɑːksɑːksɑːksɑːks"), 1)));
    const double blank = QFontMetricsF(inside(main).lblsentence[0]->font()).horizontalAdvance(QLatin1Char(' '));
    // The English line can only be moved on by whole blanks, so the second word may miss its
    // transcription by up to one blank, with a pixel for rounding.
    EXPECT_NEAR(wordAt, ipaAt, blank + 1);
}

TEST_F(FloatingWindow, AFailingLookupStillFinishesTheLines)
{
    setLines(true, true);
    // With the connection closed every lookup in this sentence fails. The layout still has to
    // reach its end: the pause button ignores clicks while it is disabled, so stopping halfway
    // would leave the learner unable to pause. The phonetic line keeps its place too, hence the
    // full height of 1065.
    main->session().cnVoiceText().close();
    main->DisplaySentence(QStringLiteral("Hello world."), QStringLiteral("你好，世界。"));
    EXPECT_TRUE(inside(main).imgPlay->isEnabled());
    EXPECT_TRUE(inside(main).imgPause->isEnabled());
    EXPECT_TRUE(inside(main).lblsentence[2]->isVisibleTo(main));
    EXPECT_TRUE(inside(main).lblsentence[0]->text().startsWith(QStringLiteral("Hello world.")));
    EXPECT_DOUBLE_EQ(main->Height(), 1065);
}

// The measuring label and the phonetic line are sized to their whole lines: from the pieces' kept widths where they
// add up (a kerned join such as "y." or "ff." included), measured whole where they do not (a tab, a combining mark,
// Chinese).
TEST_F(FloatingWindow, EnglishAndPhoneticLabelsAreSizedToTheirWholeLines)
{
    addWord(QStringLiteral("button"), QStringLiteral("ˈbʌtn\u0329"));
    setLines(true, true);
    // The sentences mix cases in which adding up the widths of pieces is right with cases in which
    // it is not: joins such as "y," and "ff.", curly quotes and an ellipsis, a tab, the combining
    // accent in "Cafe" and Chinese characters inside an English line.
    for (const QString &sentence : { QStringLiteral("Thanks anyway, we are ready."),
             QStringLiteral("Back off. \u201cTom\u2019s\u201d way\u2026"),
             QStringLiteral("A button, a tab\there."),
             QStringLiteral("Cafe\u0301 and 你好 too.") }) {
        SCOPED_TRACE(sentence.toStdString());
        main->DisplaySentence(sentence, QStringLiteral("你好"));
        for (const QLabel *label : { inside(main).lblEngSentence, inside(main).lblsentence[2] }) {
            const QFontMetricsF metrics(label->font());
            // The expected size is measured from the whole text in one go and rounded up, so that
            // a fraction of a pixel does not cut off the last letter. Whichever way the window
            // gets its width, it has to come to the same whole pixels.
            EXPECT_EQ(label->size(),
                QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label->text()))),
                    static_cast<int>(std::ceil(metrics.height()))))
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
    }
}

// A word changed in the word list shows its new transcription with the next sentence, though the window keeps the
// transcriptions of the words it has shown.
TEST_F(FloatingWindow, AWordChangedInTheWordListShowsItsNewTranscription)
{
    // The three sentences below differ although they share the word. The same sentence again would
    // only move the lines home and look nothing up, so a stale transcription would go unnoticed.
    addWord(QStringLiteral("zebrax"), QStringLiteral("ˈziːbræks"));
    setLines(true, false);
    main->DisplaySentence(QStringLiteral("A zebrax here."), QString());
    EXPECT_TRUE(inside(main).lblsentence[2]->text().contains(QStringLiteral("ˈziːbræks")));
    ASSERT_TRUE(
        main->session().cnVoiceText().execute(QStringLiteral("UPDATE mydict SET engflag = ?1 WHERE english = ?2"),
            { QStringLiteral("ˈzɛbræks"), QStringLiteral("zebrax") }));
    main->DisplaySentence(QStringLiteral("The zebrax there."), QString());
    EXPECT_TRUE(inside(main).lblsentence[2]->text().contains(QStringLiteral("ˈzɛbræks")))
        << inside(main).lblsentence[2]->text().toStdString();

    // Changed by another program on the same file.
    Connection other;
    // The first change went through the session's own connection. This one comes from a second
    // connection to the same file, so it must be noticed without the session having run the
    // statement.
    ASSERT_TRUE(other.open(main->session().cnVoiceText().path()));
    ASSERT_TRUE(other.execute(QStringLiteral("DELETE FROM mydict WHERE english = ?1"), { QStringLiteral("zebrax") }));
    other.close();
    main->DisplaySentence(QStringLiteral("A zebrax again."), QString());
    // Both earlier transcriptions end in "æks", so this one check covers the stored spelling and
    // the updated one.
    EXPECT_FALSE(inside(main).lblsentence[2]->text().contains(QStringLiteral("æks")))
        << inside(main).lblsentence[2]->text().toStdString();
}

TEST_F(FloatingWindow, ASentenceArrivingDuringALayoutFollowsIt)
{
    setLines(true, false);
    int calls = 0;
    // A timer of zero milliseconds fires as soon as events are processed. If DisplaySentence
    // processed events while it builds the phonetic line, this would run in the middle of the
    // first layout.
    QTimer::singleShot(0, main, [this, &calls] {
        ++calls;
        // The first layout has finished: the phonetic line is built without running the window's events.
        EXPECT_TRUE(inside(main).lblsentence[0]->text().startsWith(QStringLiteral("First")));
        EXPECT_TRUE(inside(main).imgPlay->isEnabled());
        main->DisplaySentence(QStringLiteral("Second one"), QString());
    });
    main->DisplaySentence(QStringLiteral("First sentence of the two"), QString());
    // Still zero after the call has returned, which shows that the layout ran no events. The
    // second sentence comes in with the processEvents() below.
    EXPECT_EQ(calls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(inside(main).lblsentence[0]->text().startsWith(QStringLiteral("Second")))
        << inside(main).lblsentence[0]->text().toStdString();
    EXPECT_TRUE(inside(main).imgPlay->isEnabled());
}

// ---- Toolbar ----

TEST_F(FloatingWindow, ExpandButtonFoldsTheToolbarOutAndIn)
{
    setLines(true, true);
    main->DisplaySentence(QStringLiteral("Nice to meet you."), QStringLiteral("很高兴认识你。"));
    const double width0 = main->Width();
    // A copy, not a reference: inside() hands out the live line, which the button is about to
    // move.
    const LineShape top0 = inside(main).LineTop;
    const int english0 = inside(main).lblsentence[0]->x();
    const int symbol0 = inside(main).PicSymbol->x();
    const int pause0 = inside(main).lblDispPause->x();
    const int button0 = inside(main).cmdExpand->x();
    // At 15 twips to the pixel, 1200 twips are exactly 80 pixels, so the pixel and twips checks
    // below describe the same shift without rounding.
    const int shift = twipsToPixelsX(1200);

    inside(main).cmdExpand->click();
    EXPECT_TRUE(main->isToolbarShown());
    // isVisibleTo(main) tells whether a control would show inside the window, so the result does
    // not depend on the window itself being on the screen.
    for (QWidget *w : std::initializer_list<QWidget *> { inside(main).fraTools,
             inside(main).Label2,
             inside(main).imgPlay,
             inside(main).imgPause,
             inside(main).imgPreviousScene,
             inside(main).imgNextScene,
             inside(main).imgPreviousSentence,
             inside(main).imgNextSentence })
        EXPECT_TRUE(w->isVisibleTo(main)) << w->objectName().toStdString();
    EXPECT_EQ(inside(main).cmdExpand->toolTip(), QStringLiteral("隐藏工具条"));
    // The window grows by as much as its contents move right, so the room between the English line
    // and the symbol stays the same.
    EXPECT_DOUBLE_EQ(main->Width(), width0 + 1200);
    EXPECT_DOUBLE_EQ(inside(main).LineTop.X1, top0.X1 + 1200);
    EXPECT_DOUBLE_EQ(inside(main).LineTop.X2, top0.X2 + 1200);
    EXPECT_EQ(inside(main).lblsentence[0]->x(), english0 + shift);
    EXPECT_EQ(inside(main).lblsentence[1]->x(), english0 + shift);
    EXPECT_EQ(inside(main).lblsentence[2]->x(), english0 + shift);
    EXPECT_EQ(inside(main).PicSymbol->x(), symbol0 + shift);
    EXPECT_EQ(inside(main).lblDispPause->x(), pause0 + shift);
    EXPECT_EQ(inside(main).cmdExpand->x(), button0 + shift);

    // Folding in has to undo the shift exactly. A pixel lost here would make the lines creep with
    // every pair of clicks.
    inside(main).cmdExpand->click();
    EXPECT_FALSE(main->isToolbarShown());
    EXPECT_FALSE(inside(main).fraTools->isVisibleTo(main));
    EXPECT_FALSE(inside(main).imgPlay->isVisibleTo(main));
    EXPECT_EQ(inside(main).cmdExpand->toolTip(), QStringLiteral("显示工具条"));
    EXPECT_DOUBLE_EQ(main->Width(), width0);
    EXPECT_DOUBLE_EQ(inside(main).LineTop.X1, top0.X1);
    EXPECT_EQ(inside(main).lblsentence[0]->x(), english0);
    EXPECT_EQ(inside(main).PicSymbol->x(), symbol0);
    EXPECT_EQ(inside(main).cmdExpand->x(), button0);
}

TEST_F(FloatingWindow, ToolbarPicturesPressReleaseAndPause)
{
    inside(main).cmdExpand_Click();
    // Pressed look while the button is held.
    mouse(inside(main).imgNextSentence, QEvent::MouseButtonPress, { 3, 3 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(frmMarvolen::BorderStyle(inside(main).imgNextSentence), 1);
    mouse(inside(main).imgNextSentence, QEvent::MouseButtonRelease, { 3, 3 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frmMarvolen::BorderStyle(inside(main).imgNextSentence), 0);

    // The pause button in front pauses, and the play button comes to the front.
    ASSERT_FALSE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    // Play and pause lie on the same spot, and the one in front receives the clicks. Looking up
    // the child at the centre of the play button therefore tells which of the two is on top.
    QWidget *front = inside(main).fraTools->childAt(inside(main).imgPlay->geometry().center());
    EXPECT_EQ(front, inside(main).imgPause);
    click(inside(main).imgPause);
    EXPECT_TRUE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    EXPECT_TRUE(inside(main).lblDispPause->isVisibleTo(main));
    EXPECT_EQ(inside(main).fraTools->childAt(inside(main).imgPlay->geometry().center()), inside(main).imgPlay);
    // The pause button has gone behind the play button by now, but its pressed look must be gone
    // as well, or it would come back to the front still pressed.
    EXPECT_EQ(frmMarvolen::BorderStyle(inside(main).imgPause), 0);
    click(inside(main).imgPlay);
    EXPECT_FALSE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    EXPECT_FALSE(inside(main).lblDispPause->isVisibleTo(main));
    EXPECT_EQ(inside(main).fraTools->childAt(inside(main).imgPlay->geometry().center()), inside(main).imgPause);

    // Released away from the picture: no click.
    mouse(inside(main).imgPause, QEvent::MouseButtonPress, { 3, 3 }, Qt::LeftButton, Qt::LeftButton);
    mouse(inside(main).imgPause, QEvent::MouseButtonRelease, { 40, 3 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());

    // While the phonetic line is built the pause button is disabled and ignores clicks.
    inside(main).imgPause->setEnabled(false);
    click(inside(main).imgPause);
    EXPECT_FALSE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
}

TEST_F(FloatingWindow, PauseMarkerAndDoubleClickToggleThePause)
{
    about->mnuPause_Click();
    ASSERT_TRUE(inside(main).lblDispPause->isVisibleTo(main));
    // The pause marker ends 20 twips before the symbol, which is one pixel at 96 DPI.
    EXPECT_EQ(inside(main).lblDispPause->x() + inside(main).lblDispPause->width() + twipsToPixelsX(20),
        inside(main).PicSymbol->x());
    click(inside(main).lblDispPause);
    EXPECT_FALSE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());

    // A disabled pause button blocks the double click on a sentence too, so the pause cannot be
    // reached that way while the phonetic line is being built.
    inside(main).imgPause->setEnabled(false);
    mouse(inside(main).lblsentence[0], QEvent::MouseButtonDblClick, { 3, 3 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    inside(main).imgPause->setEnabled(true);
    mouse(inside(main).lblsentence[1], QEvent::MouseButtonDblClick, { 3, 3 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
}

TEST_F(FloatingWindow, ExpandButtonHoverColourKeepsATwentyTwipMargin)
{
    // Outside the margin the button takes the window's own button colour. In the hover colour the
    // lowest byte is red, so 0x8080FF is red 255, green 128, blue 128.
    const QColor face = main->palette().color(QPalette::Button);
    const QColor hover = frmMarvolen::colorFromBgr(0x8080FF);
    const double w = width(inside(main).cmdExpand);
    const double h = height(inside(main).cmdExpand);
    const struct
    {
        double x, y;
        // The margin itself does not count as inside: x has to be greater than 20 and less than
        // the width less 20, and y likewise with the height. So 20 is out and 21 is in at the left
        // edge, and the height less 20 is out and less 21 is in at the bottom.
        bool inside;
    } cases[] = { { 45, 500, true },
        { 20, 500, false },
        { 21, 500, true },
        { w - 20, 500, false },
        { 45, 20, false },
        { 45, h - 21, true },
        { 45, h - 20, false } };
    for (const auto &c : cases) {
        inside(main).cmdExpand_MouseMove(c.x, c.y);
        EXPECT_EQ(inside(main).cmdExpand->palette().color(QPalette::Button), c.inside ? hover : face)
            << c.x << "," << c.y;
    }
}

TEST_F(FloatingWindow, SymbolAndNameLabelOpenTheCommandMenu)
{
    click(inside(main).PicSymbol, { 5, 5 }, Qt::LeftButton);
    EXPECT_TRUE(about->findChild<QMenu *>(QStringLiteral("mnuPopUp"))->isVisible());
    // Closed in between, so that the second check sees the menu opened by the name label and not
    // the one still open from the symbol.
    about->findChild<QMenu *>(QStringLiteral("mnuPopUp"))->hide();
    inside(main).cmdExpand_Click();
    click(inside(main).Label2, { 5, 5 }, Qt::MiddleButton);
    EXPECT_TRUE(about->findChild<QMenu *>(QStringLiteral("mnuPopUp"))->isVisible());
}

// ---- Keys ----

TEST_F(FloatingWindow, KeysRunTheirCommandHandlers)
{
    // The same number can mean different things in the two key events, so keyDown is part of the
    // lookup. In the rows with false the code is a character: 32 is the blank, and Ctrl with a
    // letter gives the letter's place in the alphabet, so Ctrl+R is 18, Ctrl+X is 24 and Ctrl+Z is
    // 26. A null handler means that the key has no command.
    const struct
    {
        int code;
        bool keyDown;
        const char *handler;
    } table[] = { { 38, true, "mnuPrevious_Click" },
        { 40, true, "mnuNext_Click" },
        { 33, true, "mnuPreScene_Click" },
        { 34, true, "mnuNextScene_Click" },
        { 112, true, nullptr },
        { 32, false, "mnuPause_Click" },
        { 1, false, "mnuReadText_Click" },
        { 4, false, "mnuDictation_Click" },
        { 6, false, "mnuRecord_Click" },
        { 8, false, nullptr },
        { 13, false, "mnuConvert2MP3_Click" },
        { 18, false, "mnuReadAloud_Click" },
        { 19, false, "mnuConfig_Click" },
        { 24, false, "mnuExit_Click" },
        { 26, false, "mnuDispLocal_Click" },
        { 27, false, nullptr },
        { 97, false, nullptr } };
    for (const auto &row : table) {
        const char *handler = KeyCommands::KeyHandlerName(row.code, row.keyDown);
        EXPECT_STREQ(handler, row.handler) << row.code;
        if (handler) {
            // indexOfMethod() finds what Qt's meta-object knows, such as slots, under the full
            // signature with its brackets. A handler renamed in the menu window but not in the key
            // table would still compile, and this check is what catches it.
            const QByteArray signature = QByteArray(handler) + "()";
            EXPECT_GE(about->metaObject()->indexOfMethod(signature.constData()), 0) << handler;
        }
    }
    // The window's own key events reach them.
    const bool readAloud = main->session().readAloud();
    // The checks compare with the state before the key, because these commands toggle and the
    // starting value does not matter.
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(main->session().readAloud(), readAloud);
    const bool chinese = main->session().showsTranslation();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(main->session().showsTranslation(), chinese);
    key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked());
    key(Qt::Key_Space, Qt::ShiftModifier, QStringLiteral(" "));
    EXPECT_FALSE(about->findChild<QAction *>(QStringLiteral("mnuPause"))->isChecked())
        << "the Shift state is never looked at";

    // F1 and Backspace do nothing; Ctrl+X asks first.
    prompt.clear();
    key(Qt::Key_F1);
    key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_TRUE(prompt.shown().isEmpty());
    // The answer has to be waiting before the key is sent: key() returns after the handler has
    // finished, and the handler asks its question on the way. With Cancel the window must still be
    // loaded afterwards.
    prompt.answerNext(MsgBoxResult::Cancel);
    key(Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().first().text, QStringLiteral("确认退出Marvolen吗？"));
    EXPECT_TRUE(isFormLoaded<frmMarvolen>());
}

TEST_F(FloatingWindow, SceneKeysWaitForTheirMenuItems)
{
    const QString before = main->session().smallScene();
    // The scene keys go by the state of the menu items: while an item is disabled, its key leaves
    // the scene as it is.
    about->findChild<QAction *>(QStringLiteral("mnuPreScene"))->setEnabled(false);
    about->findChild<QAction *>(QStringLiteral("mnuNextScene"))->setEnabled(false);
    key(Qt::Key_PageUp);
    key(Qt::Key_PageDown);
    EXPECT_EQ(main->session().smallScene(), before);
}

// ---- Moving and staying on screen ----

TEST_F(FloatingWindow, MovesEndWithTheWindowOnTheScreen)
{
    setLines(false, false);
    main->DisplaySentence(QStringLiteral("Where is it?"), QString());
    const QRect screen = main->screen()->geometry();
    const int w = main->width();
    const int h = main->height();
    const int forty = twipsToPixelsX(40);
    // Both places count from the top left corner of the screen, so the table also holds for a
    // screen that does not begin at 0, 0.
    const struct
    {
        QPoint from;
        QPoint expected;
    } cases[] = {
        { { 100, 100 }, { 100, 100 } },
        { { -30, 100 }, { forty, 100 } }, // past the left edge: 40 twips in
        { { screen.width() - w + 25, 100 }, { screen.width() - w, 100 } }, // right edge on the screen's edge
        { { 100, -10 }, { 100, 0 } }, // above the top
        { { -30, -10 }, { forty, -10 } }, // past a top corner: the negative Top stays (it counts as parked)
        { { 100, screen.height() - h + 30 }, { 100, screen.height() - h } },
        { { -30, screen.height() - h + 30 }, { forty, screen.height() - h } }, // the bottom test always runs
    };
    for (const auto &c : cases) {
        // setPlace() puts the window where it is told, even partly off the screen. The correction
        // comes from KeepOnScreen() alone, so each case starts from its raw place.
        main->setPlace(screen.topLeft() + c.from);
        main->KeepOnScreen();
        EXPECT_EQ(main->pos(), screen.topLeft() + c.expected) << c.from.x() << "," << c.from.y();
    }
}

TEST_F(FloatingWindow, DraggingTheBackgroundOrTheEnglishLineMovesTheWindow)
{
    main->setPlace({ 100, 100 });
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        const QPoint start = main->pos();
        const QPoint grip(main->width() - 30, main->height() - 3);
        mouse(main, QEvent::MouseButtonPress, grip, button, button);
        const QPoint to = grip + QPoint(40, 25);
        // The window still stands at its old place when this event is made, so the pointer has
        // moved by 40, 25 on the screen as well, and the window has to follow by the same amount.
        mouse(main, QEvent::MouseMove, to, Qt::NoButton, button);
        // The window has moved under the pointer, so the grip point is again the spot that lies
        // below it. Releasing at `to` would mean a further movement.
        mouse(main, QEvent::MouseButtonRelease, grip, button, Qt::NoButton);
        EXPECT_EQ(main->pos(), start + QPoint(40, 25));
        // A drag with the right button ends without the menu, though a plain right click on a
        // sentence opens it.
        EXPECT_FALSE(about->findChild<QMenu *>(QStringLiteral("mnuPopUp"))->isVisible());
    }
    // A drag ending past the left edge comes back on screen.
    const QPoint grip(30, 5);
    // Read again after the three drags, which took the window from 100, 100 to 220, 175. The move
    // below goes left by 220 + 50 = 270 pixels, so the window's left edge is at -50 when the
    // button is released.
    const QPoint start = main->pos();
    mouse(inside(main).lblsentence[0], QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    mouse(
        inside(main).lblsentence[0], QEvent::MouseMove, grip - QPoint(start.x() + 50, 0), Qt::NoButton, Qt::LeftButton);
    mouse(inside(main).lblsentence[0], QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(main->x() - main->screen()->geometry().x(), twipsToPixelsX(40));
}

TEST_F(FloatingWindow, RightClickOnASentenceOpensTheMenuWhereTheWindowIs)
{
    // Twenty pixels past the left edge, a place KeepOnScreen() would correct. A right click
    // without a drag must not run that correction, or the window would jump as its menu opens.
    main->setPlace({ -20, 50 });
    click(inside(main).lblsentence[0], { 4, 4 }, Qt::RightButton);
    EXPECT_TRUE(about->findChild<QMenu *>(QStringLiteral("mnuPopUp"))->isVisible());
    EXPECT_EQ(main->pos(), QPoint(-20, 50));
}

// ---- The word under the mouse ----

TEST_F(FloatingWindow, PointerOverTheEnglishLineLooksUpTheWordUnderIt)
{
    // With phonetics off the English line has no extra blanks, so the width measured from the
    // plain sentence matches the place of the word on the label.
    setLines(false, false);
    main->DisplaySentence(QStringLiteral("What a wonderful world"), QString());
    QLabel *english = inside(main).lblsentence[0];
    const QFontMetricsF metrics(english->font());
    // The measured part ends inside "wonderful", after "wonde", so the pointer is well within the
    // word and the lookup has to find both of its ends.
    const int x = static_cast<int>(metrics.horizontalAdvance(QStringLiteral("What a wonde")));
    moveOver(english, { x, english->height() / 2 });
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    EXPECT_EQ(child<QLineEdit>(form<frmDictionary>(), "txtWord")->text(), QStringLiteral("wonderful"));
    // Outside the line's box: nothing more is looked up.
    child<QLineEdit>(form<frmDictionary>(), "txtWord")->clear();
    moveOver(english, { x, english->height() + 5 });
    EXPECT_TRUE(child<QLineEdit>(form<frmDictionary>(), "txtWord")->text().isEmpty());
    unloadForm<frmDictionary>();
}

// ---- Hiding and auto-hide ----

TEST_F(FloatingWindow, AutoHideSlidesUpInTenStepsAndBlinks)
{
    setLines(true, true);
    main->DisplaySentence(QStringLiteral("See you later."), QStringLiteral("回头见。"));
    // With hiding switched off the characters must stay where they are while the window slides
    // away, so the first one's place is kept to compare with.
    about->findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(false);
    const int characterLeft = main->characters().character1() ? main->characters().character1()->Left() : 0;
    // From 3000 to the parked place at -1000 there are 4000 twips, ten steps of 400.
    main->setTop(3000);
    inside(main).tmrAutoHide->setEnabled(true);
    // One millisecond short of the ten seconds. The next millisecond fires the timer, and the
    // whole slide with its waits runs inside that second call.
    clock.advance(9999);
    EXPECT_DOUBLE_EQ(main->Top(), 3000);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(main->Top(), px(-1000));
    EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
    EXPECT_TRUE(inside(main).tmrFlash->Enabled());
    if (main->characters().character1()) {
        EXPECT_EQ(main->characters().character1()->Left(), characterLeft);
    }

    // The bottom line blinks red and yellow.
    const QColor red = frmMarvolen::colorFromBgr(0xFF);
    const QColor yellow = frmMarvolen::colorFromBgr(0xFFFF);
    EXPECT_EQ(inside(main).LineBottom.BorderColor, red);
    clock.advance(2000);
    EXPECT_EQ(inside(main).LineBottom.BorderColor, yellow);
    clock.advance(2000);
    EXPECT_EQ(inside(main).LineBottom.BorderColor, red);
    // Red turns to yellow, and any other colour turns to red, so the blinking gets back on track
    // from a colour it did not set itself.
    inside(main).LineBottom.BorderColor = Qt::green;
    clock.advance(2000);
    EXPECT_EQ(inside(main).LineBottom.BorderColor, red);
}

TEST_F(FloatingWindow, SlideStepsAreRoundedHalfToEven)
{
    setLines(false, false);
    main->DisplaySentence(QStringLiteral("Just the English."), QString());
    // (1245 + 340) / 10 = 158.5 steps of 158: the window ends five twips short of its place.
    main->setTop(1245);
    inside(main).tmrAutoHide_Timer();
    // Rounding halves up would give steps of 159 and end at -345. Rounding to the even 158 ends at
    // -335, above the -340 of the parked place as a number, so slightly more of the window stays
    // in view.
    EXPECT_DOUBLE_EQ(main->Top(), px(1245 - 1580));
    // From 0 the way is 340 twips, ten even steps of 34, and the window ends exactly on its parked
    // place.
    main->setTop(0);
    inside(main).tmrAutoHide_Timer();
    EXPECT_DOUBLE_EQ(main->Top(), px(-340));
    EXPECT_GT(main->Top() + main->Height(), 0) << "a strip stays on the screen";
}

TEST_F(FloatingWindow, ParkedTopLeavesAStripWhateverTheSwitches)
{
    // The parked places belong to the window heights of 1065, 690 and 375: what stays in view
    // below the screen's top edge is 65, 50 or 35 twips.
    const struct
    {
        bool phonetics, chinese;
        double top;
    } table[] = { { true, true, -1000 }, { false, true, -640 }, { true, false, -640 }, { false, false, -340 } };
    int n = 0;
    for (const auto &row : table) {
        setLines(row.phonetics, row.chinese);
        main->DisplaySentence(QStringLiteral("Line %1").arg(++n), QStringLiteral("行"));
        EXPECT_DOUBLE_EQ(main->ParkedTop(), row.top);
    }
    // Laid out with the English line only, then both other lines switched on: the table's -1000 would take the
    // whole window off the screen.
    setLines(false, false);
    main->DisplaySentence(QStringLiteral("Short window"), QString());
    setLines(true, true);
    // The window is still 375 twips high. Parked at -1000 its bottom would be at -625, and there
    // would be no strip left for the pointer to touch, so the real height has to count as well.
    main->HideWindow();
    EXPECT_LT(main->Top(), 0);
    EXPECT_GT(main->y() + main->height(), 0);
}

TEST_F(FloatingWindow, PointerOnTheParkedStripBringsTheWindowBackAndItParksAgain)
{
    setLines(false, true);
    main->DisplaySentence(QStringLiteral("Back again."), QStringLiteral("又回来了。"));
    main->HideWindow();
    EXPECT_DOUBLE_EQ(main->Top(), px(-640));
    // HideWindow() does not start the blinking, so the test sets it going and turns the line
    // yellow. That way the checks below can see the return stop the timer and put the red back.
    inside(main).tmrFlash->setEnabled(true);
    inside(main).LineBottom.BorderColor = frmMarvolen::colorFromBgr(0xFFFF);

    // Outside the window (negative X): nothing.
    inside(main).Form_MouseMove(-1, main->Height() - 10);
    EXPECT_LT(main->Top(), 0);
    // On its very edge: back at the top.
    inside(main).Form_MouseMove(main->Width(), main->Height());
    // The right and bottom edges count as inside, so X equal to the width and Y equal to the
    // height are enough to bring the window back.
    EXPECT_DOUBLE_EQ(main->Top(), 0);
    EXPECT_EQ(inside(main).LineBottom.BorderColor, frmMarvolen::colorFromBgr(0xFF));
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());
    // Moving over the visible window does not restart the countdown.
    clock.advance(6000);
    inside(main).Form_MouseMove(10, 10);
    clock.advance(4000);
    // 6000 and 4000 make the ten seconds since the window came back. Had the move in between
    // restarted the countdown, the window would still be at 0 here.
    EXPECT_DOUBLE_EQ(main->Top(), px(-640));

    // The strip under a sentence line brings it back too (real mouse moves).
    QLabel *chinese = inside(main).lblsentence[1];
    moveOver(chinese, { 5, chinese->height() - 2 });
    EXPECT_DOUBLE_EQ(main->Top(), 0);
    main->HideWindow();
    moveOver(main, { 5, main->height() - 1 });
    EXPECT_DOUBLE_EQ(main->Top(), 0);
}

TEST_F(FloatingWindow, ARevealDuringTheSlideStopsIt)
{
    setLines(false, false);
    main->DisplaySentence(QStringLiteral("Interrupted."), QString());
    main->setTop(600);
    inside(main).tmrAutoHide->setEnabled(true);
    // Steps of 94: the window is above the screen's edge after the seventh; the pointer touches it then.
    clock.callAfter(10000 + 7 * 15 + 1, [this] {
        // After six steps the top is at 600 - 564 = 36, after seven at 600 - 658 = -58. The window
        // has to be above the edge already, because a move over a window that is still in full
        // view brings nothing back.
        ASSERT_LT(main->Top(), 0);
        inside(main).Form_MouseMove(5, 5);
    });
    // The call advances ten seconds, yet the action planned for 10106 ms runs: the slide starts at
    // the end of those ten seconds and its own waits of 15 ms carry the clock further.
    clock.advance(10000);
    // The slide has to notice that the window was brought back. Taking its three remaining steps
    // of 94 from 0 would leave the window at -282.
    EXPECT_DOUBLE_EQ(main->Top(), 0);
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());
}

TEST_F(FloatingWindow, ParkingTakesTheCharactersAlongWhenTheyAreHidden)
{
    ASSERT_TRUE(main->characters().character1());
    ASSERT_TRUE(main->characters().character2());
    about->findChild<QAction *>(QStringLiteral("mnuHideCartoon"))->setChecked(true);
    // Switched off first, so that the last check shows whether parking itself started the
    // blinking.
    inside(main).tmrFlash->setEnabled(false);
    main->HideWindow();
    EXPECT_LT(main->Top(), 0);
    EXPECT_EQ(main->characters().character1()->Left(), -320);
    EXPECT_EQ(main->characters().character2()->Left(), -320);
    EXPECT_FALSE(inside(main).tmrFlash->Enabled()) << "parking at once does not blink";
}

// ---- Window managers that keep windows on screen ----

// A window manager that keeps every window wholly on the screen, as some on Linux desktops do: a window asked to
// go partly off it lands inside, short of its place. The pointer is where the test puts it.
class ClampingWindowSystem final : public WindowSystem
{
public:
    // Takes over as the current window system for as long as the object lives. Declared inside a
    // test, it is gone again before TearDown closes the windows.
    ClampingWindowSystem() { WindowSystem::setCurrent(this); }
    ~ClampingWindowSystem() override { WindowSystem::setCurrent(nullptr); }
    // A copy would clear the current window system when it is destroyed, while the first object is
    // still meant to be in use.
    ClampingWindowSystem(const ClampingWindowSystem &) = delete;
    ClampingWindowSystem &operator=(const ClampingWindowSystem &) = delete;

    void place(QWidget *window, const QPoint &topLeft) override
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // On a screen 1920 wide, a window 400 wide can go from 0 to 1919 + 1 - 400 = 1520. The
        // inner max is for a window larger than the screen: the upper limit would fall below the
        // lower one, which std::clamp does not allow, so such a window is held at the left or top
        // edge.
        window->move(
            std::clamp(topLeft.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - window->width())),
            std::clamp(topLeft.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - window->height())));
    }
    QPoint pointer() const override { return pointerAt; }

    // Starts far away from any window, so that the pointer does not bring one back until a test
    // moves it.
    QPoint pointerAt { -10000, -10000 };
};

// The window is parked where the program put it, whatever the window manager let it do: the slide ends, the
// hidden line blinks, and the pointer (not the window's position) decides that the learner brought it back.
TEST_F(FloatingWindow, AutoHideUnderAWindowManagerThatKeepsWindowsOnScreen)
{
    ClampingWindowSystem windowManager;
    setLines(false, true);
    main->DisplaySentence(QStringLiteral("Kept on screen."), QStringLiteral("留在屏幕上。"));
    main->setTop(600);
    inside(main).tmrAutoHide->setEnabled(true);
    clock.advance(10000);
    EXPECT_DOUBLE_EQ(main->Top(), px(-640));
    // Top() keeps the place the program asked for, while y() is where the window really is. The
    // two differ here, so deciding by y() whether the window is parked would take it for brought
    // back.
    EXPECT_EQ(main->y(), main->screen()->geometry().top()) << "the window manager kept it on screen";
    EXPECT_FALSE(inside(main).tmrAutoHide->Enabled());
    EXPECT_TRUE(inside(main).tmrFlash->Enabled()) << "the hidden line blinks";

    // Brought back by the pointer on the strip, it parks again ten seconds later.
    inside(main).Form_MouseMove(10, main->Height() - 10);
    EXPECT_DOUBLE_EQ(main->Top(), 0);
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());
    clock.advance(10000);
    EXPECT_DOUBLE_EQ(main->Top(), px(-640));
    EXPECT_TRUE(inside(main).tmrFlash->Enabled());

    // The pointer resting on the window as it slides under it brings it back; one beside the window does not.
    inside(main).Form_MouseMove(10, main->Height() - 10);
    // Just past the lower right corner and so beside the window. The first three steps of the
    // slide must not be stopped by it.
    windowManager.pointerAt = main->frameGeometry().bottomRight() + QPoint(20, 20);
    // The slide from 0 to -640 takes steps of 64, so after the third the top is at -192. No mouse
    // event is sent this time: the slide itself has to ask the window system for the pointer.
    clock.callAfter(10000 + 3 * 15 + 1, [&] {
        ASSERT_LT(main->Top(), 0);
        windowManager.pointerAt = main->frameGeometry().center();
    });
    // Long enough for all ten steps of 15 ms, so a slide that missed the pointer would have ended
    // at its parked place by now.
    clock.advance(10000 + 10 * 15 + 10);
    EXPECT_DOUBLE_EQ(main->Top(), 0);
    EXPECT_TRUE(inside(main).tmrAutoHide->Enabled());
    EXPECT_FALSE(inside(main).tmrFlash->Enabled());
}

// A character parked far off the screen is hidden there instead of being moved where the window manager would
// not let it go (it would peek in at the screen's edge); for the program it stays shown, and it comes back when
// placed on the screen again.
TEST_F(FloatingWindow, CharactersParkedOffScreenAreHiddenNotClamped)
{
    ClampingWindowSystem windowManager;
    ASSERT_TRUE(main->characters().character1());
    Character &character = *main->characters().character1();
    // A character's place is in pixels, unlike the window's twips: 200 here is x 200 in the check
    // below.
    character.setLeft(200);
    character.setTop(150);
    // Visible() is what the program asked for, isVisible() is whether the widget is really on the
    // screen. They agree here and have to part once the character is parked.
    ASSERT_TRUE(character.Visible());
    EXPECT_TRUE(character.isVisible());
    EXPECT_EQ(character.pos(), QPoint(200, 150));
    for (const int parked : { -3200, -320 }) {
        // The place is remembered although the widget is not moved there, so code that reads
        // Left() back still gets the parked value.
        character.setLeft(parked);
        EXPECT_EQ(character.Left(), parked);
        EXPECT_TRUE(character.Visible());
        EXPECT_FALSE(character.isVisible()) << parked;
    }
    // Setting a place on the screen is enough to show the character again, with no separate call
    // for it, and the top of 150 set earlier still holds.
    character.setLeft(300);
    EXPECT_TRUE(character.isVisible());
    EXPECT_EQ(character.pos(), QPoint(300, 150));
}

} // namespace
