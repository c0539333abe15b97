// The reader reading aloud over the real main window, in virtual time: the characters (speaking through a fake
// voice) take turns, recorded-voice lines play their clips, and the controls, clicks and keys move the reading.

#include "library/MaterialKind.h"
#include "mainwindow/FloatingWindowHolds.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/frmDictionary.h"
#include "platform/DataFolder.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/characters/SpeechTags.h"
#include "platform/database/Connection.h"
#include "platform/sound/WaveFile.h"
#include "reader/ReaderFields.h"
#include "reader/ReaderFixture.h"
#include "reader/ReadingEngine.h"
#include "reader/frmReadText.h"
#include "shell/FeatureWindowServices.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <vector>

namespace {

// A scene as the library loader shows it: blank, English, ideographic space, Chinese; blank lines after it.
const QString Scene = QStringLiteral(" Good morning.　早上好。\r\n"
                                     " Tom: How are you, Tom　汤姆：你好吗？\r\n"
                                     " 你好\r\n"
                                     " Fine, thanks.　很好，谢谢。\r\n"
                                     "\r\n\r\n");

struct ReadingTest : ReaderFixture
{
    frmReadText *reader = nullptr;
    ReaderFields *fields = nullptr;
    qsizetype spokenBefore = 0;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        startMain({ { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") },
            { QStringLiteral("TTS/TextReadSpeed"), QStringLiteral("140") },
            { QStringLiteral("TTS/TextRepeatTimes"), QStringLiteral("1") } });
        clock.advance(3000);
        ReaderServices services = FeatureWindowServices::reader(*main);
        services.screenSize = QSize(1280, 800);
        frmReadText::open(services);
        reader = frmReadText::instance();
        fields = &reader->fields();
        characterVoice.finishSpeaking();
        clock.advance(0);
    }

    void call(const char *handler) { ASSERT_TRUE(QMetaObject::invokeMethod(reader, handler)); }
    void direction(int index)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(reader, "picDirection_Click", Q_ARG(int, index)));
    }
    void show(const QString &text, Material::Kind kind = Material::Kind::MainScene)
    {
        call("cmdStop_Click");
        fields->material = Material::scene(kind, QStringLiteral("英语九百句"), QStringLiteral("问候语"));
        reader->showText(text, QStringLiteral("英语九百句\\问候语"));
        spokenBefore = characterVoice.spoken().size();
    }
    void setRepeatTimes(int times)
    {
        child<QComboBox>(*reader, "cmbRptTimes")->setCurrentIndex(times - 1);
        call("cmbRptTimes_Click");
    }
    // Lets virtual time pass; the voice finishes every speech within a quarter of a second.
    void runFor(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 250) {
            clock.advance(250);
            characterVoice.finishSpeaking();
        }
        clock.advance(0);
    }
    QStringList spoken() const { return characterVoice.spoken().mid(spokenBefore); }
    QString highlight() const { return child<RichTextBox>(*reader, "rtbtext")->selectedText(); }
    bool stopInFront() const
    {
        return reader->children().indexOf(child<QPushButton>(*reader, "cmdStop"))
            > reader->children().indexOf(child<QPushButton>(*reader, "cmdRead"));
    }
    bool directionEnabled() const
    {
        return child<QToolButton>(*reader, "picDirection0")->isEnabled()
            && child<QToolButton>(*reader, "picDirection1")->isEnabled();
    }
    bool reading() const
    {
        return child<Timer>(*reader, "tmrForeign")->Enabled() || child<Timer>(*reader, "tmrForeignInterval")->Enabled();
    }
};

TEST_F(ReadingTest, ContinuousReadingRepeatsEachLineAsItWasAndGoesRoundAgain)
{
    show(Scene);
    setRepeatTimes(2);
    child<QPushButton>(*reader, "cmdRead")->click();
    EXPECT_TRUE(stopInFront());
    EXPECT_TRUE(directionEnabled());
    clock.advance(10);
    EXPECT_EQ(highlight(), QStringLiteral("Good morning."));
    EXPECT_EQ(fields->CurrentLine, QStringLiteral("Good morning. "));
    EXPECT_EQ(fields->LineWait, 4);
    // The repeat prepares the line afresh: it does not grow.
    clock.advance(4010);
    EXPECT_EQ(fields->CurrentLine, QStringLiteral("Good morning. "));
    EXPECT_EQ(highlight(), QStringLiteral("Good morning."));
    // Two readings of each line, the speaker and its echo cut, the Chinese-only line passed over, and after the
    // blank lines at the end the first line again.
    runFor(4 * 5000 + 3 * 4000 + 3000);
    const QStringList expected { QStringLiteral("Good morning. "),
        QStringLiteral("Good morning. "),
        QStringLiteral(" How are you.  "),
        QStringLiteral(" How are you.  "),
        QStringLiteral("Fine.  thanks. "),
        QStringLiteral("Fine.  thanks. "),
        QStringLiteral("Good morning. ") };
    EXPECT_EQ(spoken().mid(0, expected.size()), expected);
    EXPECT_EQ(ModPublic::ReadIni(QStringLiteral("TTS"), QStringLiteral("TextRepeatTimes")), QStringLiteral("2"));
}

TEST_F(ReadingTest, TheCharactersTakeTurnsAndTheSpeakerWaitsForTheOther)
{
    show(Scene);
    main->characters().setCurrentSpeaker(QString());
    child<QPushButton>(*reader, "cmdRead")->click();
    // The speaker looks toward the other first, then speaks.
    clock.advance(10);
    clock.advance(3000);
    ASSERT_EQ(spoken(), QStringList { QStringLiteral("Good morning. ") });
    EXPECT_EQ(main->characters().currentSpeaker(), QStringLiteral("Character1"));
    const CharacterRequestPtr first = main->characters().character1Request();
    ASSERT_TRUE(first);
    EXPECT_EQ(characterVoice.rate(), SpeechTags::rateForSpeed(140));
    // A faster speed chosen now is heard from the next line on.
    child<QScrollBar>(*reader, "VScrollSpeed")->setValue(0);
    EXPECT_EQ(ModPublic::ReadIni(QStringLiteral("TTS"), QStringLiteral("TextReadSpeed")), QStringLiteral("220"));

    // The next line goes to the second character, which waits while the first still speaks.
    clock.advance(4000 + 10);
    EXPECT_EQ(main->characters().currentSpeaker(), QStringLiteral("Character2"));
    ASSERT_TRUE(main->characters().character2Request());
    EXPECT_EQ(spoken().size(), 1);
    EXPECT_FALSE(first->isDone());
    characterVoice.finishSpeaking();
    clock.advance(2000);
    EXPECT_TRUE(first->isDone());
    EXPECT_EQ(spoken(), (QStringList { QStringLiteral("Good morning. "), QStringLiteral(" How are you.  ") }));
    EXPECT_EQ(characterVoice.rate(), SpeechTags::rateForSpeed(220));
}

TEST_F(ReadingTest, ManualReadingReadsTheCurrentLineUntilMoved)
{
    show(Scene);
    child<QCheckBox>(*reader, "chkAuto")->setChecked(false);
    EXPECT_FALSE(child<QComboBox>(*reader, "cmbRptTimes")->isEnabled());
    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(3 * 4000 + 100);
    EXPECT_EQ(spoken(), QStringList(3, QStringLiteral("Good morning. ")));
    EXPECT_EQ(highlight(), QStringLiteral("Good morning."));

    // The next line, then back: each move restarts at once with the new line. The line being read was changed by
    // the respellings, so the first press back reads it again and the second goes back a line.
    // A moved-to line is cut at its Chinese but not trimmed: its speaker is " Tom", whose echo " Tom" goes too.
    direction(1);
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral(" How are you. "));
    EXPECT_EQ(highlight(), QStringLiteral(" How are you,"));
    const qsizetype before = spoken().size();
    direction(0);
    runFor(2000);
    EXPECT_EQ(spoken().size(), before + 1);
    EXPECT_EQ(spoken().last(), QStringLiteral(" How are you. "));
    direction(0);
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral("Good morning. "));
    child<QCheckBox>(*reader, "chkAuto")->setChecked(true);
    EXPECT_TRUE(child<QComboBox>(*reader, "cmbRptTimes")->isEnabled());
}

TEST_F(ReadingTest, StartingAndStoppingAnyText)
{
    // Nothing to read: no start.
    for (const QString &text : { QString(), QStringLiteral("   "), QStringLiteral("\r\n") }) {
        show(text);
        child<QPushButton>(*reader, "cmdRead")->click();
        EXPECT_FALSE(reading()) << text.toStdString();
        EXPECT_FALSE(stopInFront());
    }
    // One line without a line end gets one and is read.
    show(QStringLiteral("Just one line"));
    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(2000);
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbtext")->text(), QStringLiteral("Just one line\r\n"));
    EXPECT_EQ(spoken(), QStringList { QStringLiteral("Just one line\r") });

    // Stopping in the middle of a pause: the first pause after a new start is shorter by the seconds counted.
    show(Scene);
    fields->WaitTickCount = 0; // the count of the reading above survives its stop
    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(2500);
    call("cmdStop_Click");
    EXPECT_FALSE(reading());
    EXPECT_FALSE(stopInFront());
    EXPECT_FALSE(directionEnabled());
    EXPECT_EQ(fields->ReadPos, 1);
    EXPECT_EQ(fields->WaitTickCount, 2);
    // Stopping again is harmless.
    call("cmdStop_Click");
    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(3600);
    EXPECT_EQ(spoken().size(), 3);
    EXPECT_EQ(spoken().last(), QStringLiteral(" How are you.  "));
}

TEST_F(ReadingTest, NextLineAtTheEndOfATextStopsAndPreviousOnTheFirstLineTakesIt)
{
    show(QStringLiteral("First line here\r\nLast line here"));
    child<QCheckBox>(*reader, "chkAuto")->setChecked(false);
    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(2000);
    direction(1);
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral("Last line here"));
    // The last line ended the text: the next-line button stops the reading.
    direction(1);
    EXPECT_FALSE(reading());
    EXPECT_FALSE(stopInFront());

    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(2000);
    direction(0);
    EXPECT_EQ(fields->ReadPos, 1);
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral("First line here\r"));
}

// Puts the caret at a model position with a real click of the mouse there.
void clickAt(RichTextBox &box, qsizetype pos)
{
    QTextCursor cursor(box.document());
    cursor.setPosition(int(box.toDocument(pos)));
    const QRect r = box.cursorRect(cursor);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(r.x() + 1, r.center().y()));
}

TEST_F(ReadingTest, AClickOnALineStartsReadingThere)
{
    struct Case
    {
        const char *name;
        bool continuous;
        QString clicked; // where the click lands; empty: below the last line
        QString read;
        bool directionAfter;
    };
    const std::vector<Case> cases {
        { "manual", false, QStringLiteral("Fine"), QStringLiteral("Fine.  thanks. "), true },
        { "continuous", true, QStringLiteral("Fine"), QStringLiteral("Fine.  thanks. "), false },
        { "below the last line", false, QString(), QStringLiteral("Good morning. "), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(Scene);
        child<QCheckBox>(*reader, "chkAuto")->setChecked(c.continuous);
        const qsizetype at = c.clicked.isEmpty() ? Scene.size() : Scene.indexOf(c.clicked) + 1;
        clickAt(*child<RichTextBox>(*reader, "rtbtext"), at);
        EXPECT_TRUE(stopInFront());
        EXPECT_EQ(directionEnabled(), c.directionAfter);
        runFor(2000);
        ASSERT_FALSE(spoken().isEmpty());
        EXPECT_EQ(spoken().last(), c.read);
    }

    // A click on a Chinese line in the Chinese view goes to its English line in manual reading.
    show(Scene);
    child<QCheckBox>(*reader, "chkAuto")->setChecked(false);
    child<QCheckBox>(*reader, "chkEnglish")->setChecked(false);
    const QString view = child<RichTextBox>(*reader, "rtbChinese")->text();
    clickAt(*child<RichTextBox>(*reader, "rtbChinese"), view.indexOf(QStringLiteral("很好")));
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbtext")->selectedText(), QStringLiteral("Fine, thanks."));
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbDictation")->text(), QStringLiteral("Fine, thanks."));
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral("Fine.  thanks. "));
}

TEST_F(ReadingTest, TheChineseViewHighlightsTheChineseOfTheLine)
{
    show(Scene);
    child<QCheckBox>(*reader, "chkEnglish")->setChecked(false);
    child<QPushButton>(*reader, "cmdRead")->click();
    clock.advance(10);
    EXPECT_TRUE(child<RichTextBox>(*reader, "rtbChinese")->selectedText().startsWith(QStringLiteral("　早上好。")));
    EXPECT_EQ(highlight(), QStringLiteral("Good morning."));
}

TEST_F(ReadingTest, KeysInBothBoxes)
{
    show(Scene);
    child<QCheckBox>(*reader, "chkAuto")->setChecked(true);
    // Space flips continuous reading in either box; in the Chinese view it is not cancelled.
    QTest::keyClick(child<RichTextBox>(*reader, "rtbtext"), Qt::Key_Space);
    EXPECT_FALSE(child<QCheckBox>(*reader, "chkAuto")->isChecked());
    const qsizetype blanks = child<RichTextBox>(*reader, "rtbChinese")->text().count(u' ');
    QTest::keyClick(child<RichTextBox>(*reader, "rtbChinese"), Qt::Key_Space);
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbChinese")->text().count(u' '),
        blanks + (child<RichTextBox>(*reader, "rtbChinese")->isReadOnly() ? 0 : 1));
    EXPECT_TRUE(child<QCheckBox>(*reader, "chkAuto")->isChecked());
    // Other keys are swallowed in the English box, and in the Chinese view.
    QTest::keyClicks(child<RichTextBox>(*reader, "rtbtext"), QStringLiteral("xy"));
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbtext")->text(), Scene);
    const QString chinese = child<RichTextBox>(*reader, "rtbChinese")->text();
    QTest::keyClicks(child<RichTextBox>(*reader, "rtbChinese"), QStringLiteral("xy"));
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbChinese")->text(), chinese);

    // Down while stopped takes the next line and shows the reading state.
    child<QCheckBox>(*reader, "chkAuto")->setChecked(false);
    ASSERT_FALSE(reading());
    QTest::keyClick(child<RichTextBox>(*reader, "rtbtext"), Qt::Key_Down);
    EXPECT_TRUE(stopInFront());
    EXPECT_TRUE(directionEnabled());
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral(" Good morning. "));
    QTest::keyClick(child<RichTextBox>(*reader, "rtbtext"), Qt::Key_Down);
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral(" How are you. "));
    // Up on a respelled line reads it again first, then goes back.
    QTest::keyClick(child<RichTextBox>(*reader, "rtbtext"), Qt::Key_Up);
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral(" How are you. "));
    QTest::keyClick(child<RichTextBox>(*reader, "rtbtext"), Qt::Key_Up);
    runFor(2000);
    EXPECT_EQ(spoken().last(), QStringLiteral("Good morning. "));
}

TEST_F(ReadingTest, HiddenChineseShowsTheLinesChineseUnderTheText)
{
    show(Scene);
    child<QCheckBox>(*reader, "chkChinese")->setChecked(false);
    child<QPushButton>(*reader, "cmdRead")->click();
    clock.advance(10);
    EXPECT_TRUE(highlight().startsWith(QStringLiteral(" Good morning.")));
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbDictation")->text(), QStringLiteral("　早上好。"));
}

TEST_F(ReadingTest, SwitchingTheChineseWhileReadingGoesOnFromTheLineBeingRead)
{
    // Lines whose spoken form is respelled ("." and "," gain a blank): the switch finds the line by its text as it
    // stands in the box, in both directions.
    const QString text = QStringLiteral(" Good morning.　早上好。\r\n"
                                        " Good night.　晚安。\r\n"
                                        " Hello, Tom.　你好，汤姆。\r\n"
                                        " How are you?　你好吗？\r\n"
                                        "\r\n\r\n");
    // How often a line was said since from (blanks around it aside: the English view keeps a line's leading blank).
    const auto said = [this](const QString &line, qsizetype from = 0) {
        qsizetype n = 0;
        for (const QString &s : spoken().mid(from))
            n += s.trimmed() == line ? 1 : 0;
        return n;
    };
    const QString third = QStringLiteral("Hello.  Tom.");
    const QString fourth = QStringLiteral("How are you?");
    for (const bool hide : { true, false }) {
        SCOPED_TRACE(hide ? "hiding the Chinese" : "showing it again");
        child<QCheckBox>(*reader, "chkChinese")->setChecked(true);
        show(text);
        if (!hide)
            child<QCheckBox>(*reader, "chkChinese")->setChecked(false);
        setRepeatTimes(3);
        child<QPushButton>(*reader, "cmdRead")->click();
        // On to the second reading of the third line.
        for (int i = 0; i < 200 && said(third) < 2; ++i)
            runFor(250);
        ASSERT_EQ(said(third), 2);

        child<QCheckBox>(*reader, "chkChinese")->setChecked(!hide);
        const qsizetype line = child<RichTextBox>(*reader, "rtbtext")->text().indexOf(QStringLiteral("Hello, Tom."));
        ASSERT_GT(line, 0);
        EXPECT_EQ(child<RichTextBox>(*reader, "rtbtext")->caretPosition(), line);
        EXPECT_EQ(fields->ReadPos, line - 2);

        // Reading goes on at the third line and then the fourth; the first line does not come back before them.
        const qsizetype before = spoken().size();
        for (int i = 0; i < 200 && said(fourth, before) == 0; ++i)
            runFor(250);
        const QStringList after = spoken().mid(before);
        ASSERT_GT(said(fourth, before), 0) << after.join(u'|').toStdString();
        EXPECT_EQ(said(QStringLiteral("Good morning."), before), 0);
        EXPECT_EQ(after.first().trimmed(), third);
        EXPECT_EQ(highlight().trimmed(), fourth);
        call("cmdStop_Click");
    }
}

TEST_F(ReadingTest, BalloonSwitchSetsBothCharacters)
{
    for (const auto &[ticked, style] : { std::pair { false, 0x021C000Cu }, std::pair { true, 0x0220000Du } }) {
        child<QCheckBox>(*reader, "chkDispBalloon")->setChecked(ticked);
        EXPECT_EQ(main->characters().character1()->Balloon().Style(), style);
        EXPECT_EQ(main->characters().character2()->Balloon().Style(), style);
    }
}

// ---- Recorded voice ----

struct RecordedVoiceTest : ReadingTest
{
    const QString set = QStringLiteral("真人语音\\测试集");
    const QString small = QStringLiteral("问候");

    void SetUp() override
    {
        ReadingTest::SetUp();
        ASSERT_FALSE(main->VoiceTextDataOld());
        ASSERT_TRUE(
            main->session().cnMain().execute(QStringLiteral("ALTER TABLE Sentences ADD COLUMN Voicefrom REAL")));
        ASSERT_TRUE(main->session().cnMain().execute(QStringLiteral("ALTER TABLE Sentences ADD COLUMN VoiceEnd REAL")));
    }
    void addScene(const QString &big, const QString &smallScene, const QString &voiceFile)
    {
        ASSERT_TRUE(main->session().cnMain().execute(
            QStringLiteral("INSERT INTO SmallScene (ChineseBigScene, ChineseSmallScene, voicefile) VALUES (?, ?, ?)"),
            { big, smallScene, voiceFile }));
    }
    void addRow(Connection &db, const QString &big, const QString &smallScene, int orderNo, int from, int end)
    {
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Sentences (OrderNo, ChineseBigScene, ChineseSmallScene, "
                                              "Voicefrom, VoiceEnd) VALUES (?, ?, ?, ?, ?)"),
            { orderNo, big, smallScene, from, end }));
    }
    static void writeClip(const QString &path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        PcmAudio audio;
        audio.sampleRate = 8000;
        audio.channels = 1;
        audio.samples.assign(8000 * 8, 0.1f);
        ASSERT_TRUE(WaveFile::write(path, audio, 8000, 16, 1));
    }
    void showRecorded(const QString &big, const QString &smallScene, const QString &text)
    {
        call("cmdStop_Click");
        fields->material = Material::scene(Material::Kind::RecordedVoice, big, smallScene);
        reader->showText(text, big.mid(5) + QLatin1Char('\\') + smallScene);
        spokenBefore = characterVoice.spoken().size();
    }
};

TEST_F(RecordedVoiceTest, ALineWithItsClipPlaysItOnEveryRepeatAndOtherLinesAreSpoken)
{
    addScene(set, small, QStringLiteral("clip.wav"));
    writeClip(SentenceSpeech::VoiceClipPathOf(set, QStringLiteral("clip.wav")));
    addRow(main->session().cnVoiceText(), set, small, 12, 1000, 5500);
    showRecorded(set, small, QStringLiteral("12.) Tom: Hello.　　你好\r\n13.) Bye.　　再见\r\n\r\n"));
    setRepeatTimes(2);
    child<QPushButton>(*reader, "cmdRead")->click();
    clock.advance(10);
    EXPECT_TRUE(clips.isPlaying());
    EXPECT_EQ(fields->LineWait, 6); // 4.5 s + 1, to the even 6
    EXPECT_TRUE(spoken().isEmpty());
    EXPECT_EQ(highlight(), QStringLiteral(" Hello."));

    // The repeat plays the clip again.
    clips.stop();
    runFor(6250);
    EXPECT_TRUE(clips.isPlaying());
    EXPECT_TRUE(spoken().isEmpty());

    // A line without its clip row is spoken without its order number.
    clips.stop();
    runFor(8000);
    EXPECT_FALSE(clips.isPlaying());
    EXPECT_EQ(spoken(), QStringList { QStringLiteral(" Bye. ") });
}

TEST_F(RecordedVoiceTest, ClipRowsOfTheSampleScenesComeFromTheMainLibrary)
{
    const QString sampleSet = QStringLiteral("真人语音\\英语九百句英音");
    const QString sample = QStringLiteral("问候语");
    struct Case
    {
        QString big;
        QString small;
        int wait; // 4 from the main library's row (0-2500), 6 from the voice-and-text library's (0-4500)
    };
    const std::vector<Case> cases { { sampleSet, sample, 4 }, { set, small, 6 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.big.toStdString());
        clips.stop();
        addScene(c.big, c.small, QStringLiteral("clip.wav"));
        writeClip(SentenceSpeech::VoiceClipPathOf(c.big, QStringLiteral("clip.wav")));
        addRow(main->session().cnMain(), c.big, c.small, 1, 0, 2500);
        addRow(main->session().cnVoiceText(), c.big, c.small, 1, 0, 4500);
        showRecorded(c.big, c.small, QStringLiteral("1.) Hello.　　你好\r\n"));
        child<QPushButton>(*reader, "cmdRead")->click();
        clock.advance(10);
        EXPECT_TRUE(clips.isPlaying());
        EXPECT_EQ(fields->LineWait, c.wait);
    }
}

TEST_F(RecordedVoiceTest, OnlyTheLoadedKindMakesClipQueriesAndPathsStayInTheVoiceFolder)
{
    // A file whose caption names a recorded-voice set reads its numbered lines as text.
    addScene(set, small, QStringLiteral("clip.wav"));
    writeClip(SentenceSpeech::VoiceClipPathOf(set, QStringLiteral("clip.wav")));
    addRow(main->session().cnVoiceText(), set, small, 12, 0, 2500);
    call("cmdStop_Click");
    fields->material = Material {};
    fields->material.kind = Material::Kind::File;
    reader->showText(QStringLiteral("12.) Hello.\r\n"), QStringLiteral("/home/me/真人语音\\测试集\\问候.txt"));
    spokenBefore = characterVoice.spoken().size();
    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(2000);
    EXPECT_FALSE(clips.isPlaying());
    EXPECT_EQ(spoken(), QStringList { QStringLiteral("12. ) Hello. \r") });

    // A clip file named outside the voice folder is never played; the line is spoken.
    const QString other = QStringLiteral("别处");
    const QString escape = QStringLiteral("..\\..\\outside.wav");
    addScene(set, other, escape);
    writeClip(DataFolder::filePath(QStringLiteral("outside.wav")));
    addRow(main->session().cnVoiceText(), set, other, 3, 0, 2500);
    EXPECT_TRUE(
        SentenceSpeech::VoiceClipPathOf(set, escape).startsWith(DataFolder::filePath(QStringLiteral("voice")) + u'/'));
    showRecorded(set, other, QStringLiteral("3.) Hello.　　你好\r\n"));
    child<QPushButton>(*reader, "cmdRead")->click();
    runFor(2000);
    EXPECT_FALSE(clips.isPlaying());
    EXPECT_EQ(spoken(), QStringList { QStringLiteral(" Hello. ") });
}

// ---- A long text ----

TEST_F(ReadingTest, AFortyThousandCharacterTextIsReadToItsEnd)
{
    QString text;
    int lines = 0;
    while (text.size() < 40000)
        text += QStringLiteral("Sentence number %1 reads on to the end of the text.\r\n")
                    .arg(++lines, 4, 10, QLatin1Char('0'));
    ASSERT_GT(text.size(), 32767);
    show(text);
    child<QPushButton>(*reader, "cmdRead")->click();
    const QString last = QStringLiteral("Sentence number %1").arg(lines, 4, 10, QLatin1Char('0'));
    qint64 furthest = 0;
    for (int step = 0; step < 2000000 && !highlight().startsWith(last); ++step) {
        ASSERT_TRUE(clock.runNext());
        characterVoice.finishSpeaking();
        furthest = std::max(furthest, fields->ReadPos);
    }
    EXPECT_TRUE(highlight().startsWith(last));
    EXPECT_GT(furthest, 32767);
    EXPECT_EQ(child<RichTextBox>(*reader, "rtbtext")->selectionStart(), text.indexOf(last));
    // And on at the first line again.
    runFor(10000);
    EXPECT_TRUE(highlight().startsWith(QStringLiteral("Sentence number 0001")));
}

} // namespace
