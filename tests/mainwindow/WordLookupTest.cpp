#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/WordAtCursor.h"
#include "mainwindow/frmDictionary.h"
#include "platform/DataFolder.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "shell/CommandMenuWindow.h"
#include "support/Controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Index of the first character of needle in text, plus offset.
qint64 at(const QString &text, const QString &needle, qint64 offset = 0)
{
    const qsizetype i = text.indexOf(needle);
    EXPECT_GE(i, 0) << needle.toStdString();
    return i + offset;
}

TEST(GetWordTest, PicksTheEnglishWordAroundACharacter)
{
    struct Case
    {
        QString text;
        QString anchor; // the pointer rests on the second character of the anchor (or the first when it is one)
        QString expected;
    };
    const QString curly = QStringLiteral("“Yes,” he said.");
    const Case cases[] = {
        { QStringLiteral("I don't know."), QStringLiteral("don't"), QStringLiteral("don't") },
        { QStringLiteral("Hello, world."), QStringLiteral("Hello"), QStringLiteral("Hello") },
        { QStringLiteral("Hello, world."), QStringLiteral("world"), QStringLiteral("world") },
        // One-letter words are never looked up.
        { QStringLiteral("It is a cat."), QStringLiteral("a"), QString() },
        { QStringLiteral("I am here."), QStringLiteral("I"), QString() },
        // Digits, "/" and "_" belong to the word on the floating window.
        { QStringLiteral("Call abc123 now"), QStringLiteral("abc123"), QStringLiteral("abc123") },
        { QStringLiteral("Room 101 is free"), QStringLiteral("101"), QStringLiteral("101") },
        { QStringLiteral("this and/or that"), QStringLiteral("and/or"), QStringLiteral("and/or") },
        // Curly quotes, Chinese text and accented letters take two bytes each: the word after them is still
        // the one under the pointer.
        { curly, QStringLiteral("said"), QStringLiteral("said") },
        { curly, QStringLiteral("he"), QStringLiteral("he") },
        { QStringLiteral("他说：Thank you very much."), QStringLiteral("very"), QStringLiteral("very") },
        { QStringLiteral("Café au lait, please"), QStringLiteral("please"), QStringLiteral("please") },
        // A word right against a curly quote or Chinese text: only its letters.
        { QStringLiteral("“Hello” she said"), QStringLiteral("Hello"), QStringLiteral("Hello") },
        { QStringLiteral("我叫Tom。"), QStringLiteral("Tom"), QStringLiteral("Tom") },
        // The pointer on Chinese text finds no English word.
        { QStringLiteral("你好 world"), QStringLiteral("你好"), QString() },
        // Line ends end words.
        { QStringLiteral("first\r\nsecond"), QStringLiteral("second"), QStringLiteral("second") },
    };
    for (const Case &c : cases) {
        const qint64 pos = at(c.text, c.anchor, c.anchor.size() > 1 ? 1 : 0);
        EXPECT_EQ(WordAtCursor::GetWord(c.text, pos).toStdString(), c.expected.toStdString())
            << c.text.toStdString() << " at " << c.anchor.toStdString();
    }
    // Positions outside the text find nothing.
    EXPECT_EQ(WordAtCursor::GetWord(QStringLiteral("Hello"), -1), QString());
    EXPECT_EQ(WordAtCursor::GetWord(QStringLiteral("Hello"), 5), QString());
}

TEST(GetWordTest, DelimitersAreTheThirteenOfTheFloatingWindow)
{
    // The blank, the brackets, the comma, the full stop, "!", ":", ";", "-", the double quote, "?" and the line ends.
    for (const char c : { ' ', '(', ')', ',', '.', '!', ':', ';', '-', '"', '?', '\r', '\n' })
        EXPECT_TRUE(WordAtCursor::IsDelimiter(static_cast<quint8>(c))) << int(c);
    // Letters, digits, the apostrophe, the underscore, "<", ">", "/", the tab, the rest of the punctuation and every
    // byte of a double-byte character belong to the word.
    const int wordBytes[] {
        'a', 'z', 'A', 'Z', '0', '9', '\'', '_', '<', '>', '/', '\t', '[', '*', '=', 0x80, 0xB9, 0xFF
    };
    for (const int c : wordBytes)
        EXPECT_FALSE(WordAtCursor::IsDelimiter(static_cast<quint8>(c))) << c;
    // And those thirteen are all: no other byte ends a word.
    int delimiters = 0;
    for (int c = 0; c < 256; ++c)
        delimiters += WordAtCursor::IsDelimiter(static_cast<quint8>(c)) ? 1 : 0;
    EXPECT_EQ(delimiters, 13);
}

// A control laid out like the English line: no frame, one line, the line's font.
void layOutLikeTheEnglishLine(QTextEdit &control, const QString &text)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    control.setFont(font);
    control.setFrameShape(QFrame::NoFrame);
    control.setLineWrapMode(QTextEdit::NoWrap);
    control.resize(600, 20);
    control.setPlainText(text);
}

// Twips of the middle of character i of the line, as the label reports the pointer.
QPointF middleOf(const QTextEdit &control, qint64 i)
{
    const QFontMetricsF metrics(control.document()->defaultFont());
    const QString text = control.toPlainText();
    const qreal x = metrics.horizontalAdvance(text.left(i)) + metrics.horizontalAdvance(text.mid(i, 1)) / 2;
    return { x * Runtime::twipsPerPixelX(), 8 * Runtime::twipsPerPixelY() };
}

TEST(ReturnOffsetTest, MapsThePointerToTheCharacterUnderIt)
{
    QTextEdit control;
    const QString text = QStringLiteral("他说“Thank you” very much.");
    layOutLikeTheEnglishLine(control, text);
    for (qint64 i = 0; i < text.size(); ++i) {
        const QPointF p = middleOf(control, i);
        EXPECT_EQ(WordAtCursor::Return_Offset(&control, p.x(), p.y()), i) << i;
    }
    // Beside the line (below it, or past its end) the nearest line and the end of the text.
    const QPointF below = middleOf(control, 4);
    EXPECT_EQ(WordAtCursor::Return_Offset(&control, below.x(), 400), 4);
    EXPECT_EQ(WordAtCursor::Return_Offset(&control, 20000, below.y()), text.size());
    // The main window's control keeps its default wrapping and stays hidden: a long line is still one line.
    QTextEdit hidden;
    hidden.setFont(control.font());
    hidden.resize(900, 20);
    const QString longLine = QStringLiteral("It is a long established fact that a reader will be distracted by it.");
    hidden.setPlainText(longLine);
    layOutLikeTheEnglishLine(control, longLine);
    const qint64 late = at(longLine, QStringLiteral("distracted"), 3);
    const QPointF p = middleOf(control, late);
    EXPECT_EQ(WordAtCursor::Return_Offset(&hidden, p.x(), p.y()), late);
    QTextEdit empty;
    empty.setPlainText(QString());
    EXPECT_LE(WordAtCursor::Return_Offset(&empty, 100, 100), 0);
}

class WordLookupTest : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        unloadForm<frmDictionary>();
        MainWindowFixture::TearDown();
    }

    // Rests the pointer on the middle of character i of the English line.
    void hover(frmMarvolen &main, const QString &sentence, qint64 i)
    {
        layOutLikeTheEnglishLine(*inside(main).txtlblSentence0, sentence);
        const QPointF p = middleOf(*inside(main).txtlblSentence0, i);
        main.LookupWordAtCursor(p.x(), p.y());
    }
};

TEST_F(WordLookupTest, HoverLooksTheWordUpInTheHiddenDictionary)
{
    frmMarvolen &main = start();
    const QString sentence = QStringLiteral("I don't know.");
    hover(main, sentence, at(sentence, QStringLiteral("don't"), 2));
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    frmDictionary &dictionary = form<frmDictionary>();
    EXPECT_FALSE(dictionary.isVisible()) << "a hover fills the window, it never shows it";
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("don't"));
    EXPECT_EQ(child<QLabel>(dictionary, "lblEngWord")->text(), QStringLiteral(" don't"));
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), QStringLiteral("(= do not)不要；n. 禁忌"));
    EXPECT_EQ(child<QLabel>(dictionary, "lblEngFlag")->text(), QStringLiteral("[doʊnt]"));

    // Placed with its right edge on the floating window's right edge, 20 twips below it.
    EXPECT_EQ(dictionary.x() + dictionary.width(), main.x() + main.width());
    EXPECT_EQ(dictionary.y(), Runtime::twipsToPixelsY(main.Top() + main.Height() + 20));
    EXPECT_TRUE(dictionary.windowFlags() & Qt::WindowStaysOnTopHint);

    // The word as written is shown; the list is searched in lower case.
    const QString greeting = QStringLiteral("Hello, Tom.");
    hover(main, greeting, 1);
    EXPECT_EQ(child<QLabel>(dictionary, "lblEngWord")->text(), QStringLiteral(" Hello"));
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), QStringLiteral("interj. 喂，嘿"));
    EXPECT_EQ(child<QLabel>(dictionary, "lblEngFlag")->text(), QStringLiteral("[həˈloʊ]"));
}

TEST_F(WordLookupTest, HoverOverTheDisplayedSentenceFindsTheWordUnderThePointer)
{
    frmMarvolen &main = start();
    main.session().stopCycle();
    const QString sentence = QStringLiteral("“Yes,” he said, “I know.”");
    main.DisplaySentence(sentence, QStringLiteral("“是的，”他说，“我知道。”"));
    const QLabel *line = inside(main).lblsentence[0];
    ASSERT_EQ(line->text(), sentence);
    const QFontMetricsF metrics(line->font());
    const qsizetype i = sentence.indexOf(QStringLiteral("know")) + 1;
    const qreal x = metrics.horizontalAdvance(sentence.left(i)) + metrics.horizontalAdvance(sentence.mid(i, 1)) / 2;
    const double X = x * Runtime::twipsPerPixelX();
    const double Y = Runtime::pixelsToTwipsY(line->height() / 2);
    inside(main).lblsentence_MouseMove(0, X, Y);
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    frmDictionary &dictionary = form<frmDictionary>();
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("know"));
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), QStringLiteral("v. 知道，了解，认识"));

    // The same position again starts no lookup; the Chinese line never does.
    child<QLineEdit>(dictionary, "txtWord")->setText(QStringLiteral("typed"));
    inside(main).lblsentence_MouseMove(0, X, Y);
    inside(main).lblsentence_MouseMove(1, X, Y);
    EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), QStringLiteral("typed"));
}

TEST_F(WordLookupTest, NoLookupOnTheFirstCharacterOrAOneLetterWord)
{
    frmMarvolen &main = start();
    const QString sentence = QStringLiteral("It is a cat.");
    hover(main, sentence, 0);
    hover(main, sentence, at(sentence, QStringLiteral(" a ")) + 1);
    EXPECT_FALSE(isFormLoaded<frmDictionary>());
    hover(main, sentence, at(sentence, QStringLiteral("cat")) + 1);
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    EXPECT_EQ(child<QLineEdit>(form<frmDictionary>(), "txtWord")->text(), QStringLiteral("cat"));
}

TEST_F(WordLookupTest, AWordMissingFromTheListSaysSo)
{
    start();
    frmDictionary &dictionary = form<frmDictionary>();
    child<QLineEdit>(dictionary, "txtWord")->setText(QStringLiteral("hello"));
    ASSERT_TRUE(dictionary.cmdFind_Click());
    ASSERT_FALSE(child<QLabel>(dictionary, "lblEngFlag")->text().isEmpty());
    // An apostrophe in the word is part of it, never part of the query.
    for (const QString &word : { QStringLiteral("  Zyxwv  "), QStringLiteral("x' or '1'='1") }) {
        child<QLineEdit>(dictionary, "txtWord")->setText(word);
        ASSERT_TRUE(dictionary.cmdFind_Click());
        EXPECT_EQ(child<QLabel>(dictionary, "lblEngWord")->text(), QLatin1Char(' ') + word.trimmed());
        EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), frmDictionary::NotFoundText);
        EXPECT_TRUE(child<QLabel>(dictionary, "lblEngFlag")->text().isEmpty());
        EXPECT_EQ(child<QLineEdit>(dictionary, "txtWord")->text(), word) << "the word box is left as it is";
    }
}

TEST_F(WordLookupTest, BlankWordEnterAndEscapeLeaveTheLabelsAlone)
{
    start();
    frmDictionary &dictionary = form<frmDictionary>();
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), frmDictionary::HintText);
    child<QLineEdit>(dictionary, "txtWord")->setText(QStringLiteral("   "));
    EXPECT_TRUE(dictionary.cmdFind_Click());
    QTest::keyClick(child<QLineEdit>(dictionary, "txtWord"), Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), frmDictionary::HintText);
    EXPECT_TRUE(child<QLabel>(dictionary, "lblEngWord")->text().isEmpty());

    child<QLineEdit>(dictionary, "txtWord")->setText(QStringLiteral("know"));
    QTest::keyClick(child<QLineEdit>(dictionary, "txtWord"), Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), QStringLiteral("v. 知道，了解，认识"));
    QTest::keyClick(child<QLineEdit>(dictionary, "txtWord"), Qt::Key_Escape);
    EXPECT_TRUE(child<QLineEdit>(dictionary, "txtWord")->text().isEmpty());
    EXPECT_EQ(child<QLabel>(dictionary, "lblEngWord")->text(), QStringLiteral(" know"));
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), QStringLiteral("v. 知道，了解，认识"));
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(WordLookupTest, TheMenuShowsAndHidesTheWindowAndItsCloseButtonUnchecksIt)
{
    frmMarvolen &main = start();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    ASSERT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->isEnabled());
    about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->trigger();
    EXPECT_TRUE(about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->isChecked());
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    EXPECT_TRUE(form<frmDictionary>().isVisible());
    about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->trigger();
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->isChecked());
    EXPECT_FALSE(form<frmDictionary>().isVisible());

    about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->trigger();
    frmDictionary *dictionary = &form<frmDictionary>();
    dictionary->move(10, 500);
    QTest::mouseClick(child<QPushButton>(*dictionary, "cmdClose"), Qt::LeftButton);
    EXPECT_FALSE(about.findChild<QAction *>(QStringLiteral("mnuDictionary"))->isChecked());
    EXPECT_FALSE(isFormLoaded<frmDictionary>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next hover loads it again, hidden, at its standard place.
    const QString sentence = QStringLiteral("Good morning.");
    hover(main, sentence, 2);
    ASSERT_TRUE(isFormLoaded<frmDictionary>());
    dictionary = &form<frmDictionary>();
    EXPECT_FALSE(dictionary->isVisible());
    EXPECT_EQ(dictionary->x() + dictionary->width(), main.x() + main.width());
    EXPECT_EQ(child<QLabel>(*dictionary, "lblEngWord")->text(), QStringLiteral(" Good"));
}

// The vertical title on the window's left strip reads whole, one character a line, below the close button and
// the speak picture, in the fonts this system has.
TEST_F(WordLookupTest, TheVerticalTitleShowsAllOfItsCharacters)
{
    start();
    const QLabel &title = *child<QLabel>(form<frmDictionary>(), "Label1");
    const QRect room = title.contentsRect();
    const QString shown = title.text();
    EXPECT_EQ(shown.trimmed(), QStringLiteral("英汉小字典"));
    const QRect needed =
        QFontMetrics(title.font())
            .boundingRect(QRect(0, 0, room.width(), 10000), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
    EXPECT_LE(needed.height(), room.height());
    const frmDictionary &dictionary = form<frmDictionary>();
    EXPECT_GE(title.y() + room.top(), child<QLabel>(dictionary, "imgRead")->geometry().bottom() - 2);
}

TEST_F(WordLookupTest, TheSpeakPictureHasTheOtherCharacterSayTheWord)
{
    frmMarvolen &main = start();
    ASSERT_TRUE(main.characters().character1() && main.characters().character2());
    frmDictionary &dictionary = form<frmDictionary>();
    dictionary.imgRead_Click();
    clock.advance(2000);
    EXPECT_TRUE(characterVoice.spoken().isEmpty()) << "nothing to say before a word is shown";

    child<QLineEdit>(dictionary, "txtWord")->setText(QStringLiteral("Hello"));
    ASSERT_TRUE(dictionary.cmdFind_Click());
    main.characters().character2()->setLanguageID(0x804);
    main.characters().setCurrentSpeaker(QStringLiteral("Character2"));
    QTest::mouseClick(child<QLabel>(dictionary, "imgRead"), Qt::LeftButton);
    EXPECT_EQ(main.characters().character1()->LanguageID(), 0x409);
    EXPECT_EQ(main.characters().character2()->LanguageID(), 0x409);
    EXPECT_TRUE(main.characters().character1()->isBusy())
        << "the character that did not read the sentence says the word";
    EXPECT_FALSE(main.characters().character2()->isBusy());
    EXPECT_EQ(child<QLabel>(dictionary, "imgRead")->frameShape(), QFrame::NoFrame)
        << "the pressed look ends with the click";
}

TEST_F(WordLookupTest, WithoutTheVoiceAndTextDatabaseTheFeatureIsOff)
{
    ASSERT_TRUE(QFile::remove(DataFolder::filePath(QStringLiteral("Mvl2.mdb"))));
    frmMarvolen &main = start();
    ASSERT_TRUE(main.VoiceTextDataOld());
    EXPECT_FALSE(form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuDictionary"))->isEnabled());
    const QString sentence = QStringLiteral("I don't know.");
    hover(main, sentence, at(sentence, QStringLiteral("know"), 1));
    EXPECT_FALSE(isFormLoaded<frmDictionary>()) << "no hover lookup";

    // Another window's lookup receives the failure; the find button tells the learner.
    frmDictionary &dictionary = form<frmDictionary>();
    child<QLineEdit>(dictionary, "txtWord")->setText(QStringLiteral("know"));
    QString error;
    EXPECT_FALSE(dictionary.cmdFind_Click(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(child<QLabel>(dictionary, "lblChsWord")->text(), frmDictionary::HintText);
    QTest::mouseClick(child<QPushButton>(dictionary, "cmdFind"), Qt::LeftButton);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().first().title, QStringLiteral("Marvolen--错误提示"));
    EXPECT_EQ(prompt.shown().first().text, error);
}

TEST(PhoneticTextTest, ShowsTheTranscriptionInBracketsWithTheStressMark)
{
    EXPECT_EQ(frmDictionary::phoneticText(QStringLiteral("a'baut")), QStringLiteral("[aˈbaut]"));
    EXPECT_EQ(frmDictionary::phoneticText(QStringLiteral("əˈbaʊt")), QStringLiteral("[əˈbaʊt]"));
}

} // namespace
