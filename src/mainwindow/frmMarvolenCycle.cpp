// The sentence cycle: show the sentence, speak it, wait, repeat it and move on.

#include "library/PlayOrder.h"
#include "library/SceneKind.h"
#include "mainwindow/CommandMenu.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/CodePage.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/MusicPlayer.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>

#include <algorithm>

namespace {

const QString Character1Name = QStringLiteral("Character1");
const QString Character2Name = QStringLiteral("Character2");

// The floor of the expected speaking time, and the shortest pause between two show steps: a timer interval of 0
// would never fire and the cycle would stand still.
constexpr qint64 MinimumWaitMs = 2500;
constexpr qint64 MinimumPauseMs = 10;
// The assumed width of one character of the English line, in twips.
constexpr qint64 CharacterWidthTwips = 121;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

void frmMarvolen::setUpCycle()
{
    tmrMoveSentence = new Timer(this);
    tmrMoveSentence->setEnabled(false);
    tmrMoveSentence->setInterval(300);
    connect(tmrForeign, &Timer::timeout, this, &frmMarvolen::tmrForeign_Timer);
    connect(tmrForeignInterval, &Timer::timeout, this, &frmMarvolen::tmrForeignInterval_Timer);
    connect(tmrMoveSentence, &Timer::timeout, this, &frmMarvolen::tmrMoveSentence_Timer);
    if (m_services->music)
        connect(m_services->music, &MusicPlayer::finished, this, &frmMarvolen::MMControl1_Done);
}

QString frmMarvolen::SpeechTag(int speed, bool readAloud, const QString &osVersionCode)
{
    QString tag = QStringLiteral("\\Spd=%1\\").arg(speed);
    if (!readAloud)
        tag +=
            osVersionCode == QLatin1String("6") ? QStringLiteral("\\<volume level='0'>") : QStringLiteral("\\Vol=1\\");
    return tag;
}

QString frmMarvolen::BalloonOnlyTag(const QString &osVersionCode)
{
    return osVersionCode == QLatin1String("6") ? QStringLiteral("\\Spd=140\\\\<volume level='0'>\\")
                                               : QStringLiteral("\\Spd=140\\\\Vol=1\\");
}

double frmMarvolen::SpeakingTimeEstimate(qint64 length, int speed)
{
    if (speed <= 0)
        return 0;
    return static_cast<double>(length * 1000 * 18) / speed;
}

qint64 frmMarvolen::ChineseReadingPause(const QString &chinese)
{
    static const QString countedMarks = QStringLiteral("，。！？；");
    qint64 pause = 2000 + 125 * static_cast<qint64>(chinese.size());
    qint64 counter = 0;
    for (QChar c : chinese) {
        const bool doubleByte = CodePage::toAnsi(QStringView(&c, 1)).size() > 1;
        if ((c != QLatin1Char(' ') && !doubleByte) || countedMarks.contains(c))
            ++counter;
        pause += 125 * counter;
    }
    return pause;
}

QString frmMarvolen::SpeechText(const QString &englishLine)
{
    QString text = englishLine;
    text.replace(QLatin1Char('/'), QLatin1Char(' '));
    // A sentence that began with "\Vol=0\" or "\Spd=500\" would otherwise steer the character's voice.
    text.replace(QLatin1Char('\\'), QLatin1Char(' '));
    const auto at = [&text](qsizetype i) {
        return i < text.size() ? text.at(i) : QChar();
    };
    if (at(1) == QLatin1Char(':') || at(1) == QChar(0xFF1A) || (at(1) == QLatin1Char('.') && isDigit(at(0))))
        text.remove(0, 2);
    else if (at(2) == QLatin1Char('.') && isDigit(at(0)) && isDigit(at(1)))
        text.remove(0, 3);
    return text;
}

QString frmMarvolen::SentenceEnglish() const
{
    if (rsSentence.Eof() || rsSentence.Bof())
        return {};
    // The learner's own library stores plain text; every other library stores it scrambled.
    if (SceneKind::kindOf(CurrentBigScene) == SceneKind::Kind::MyText)
        return rsSentence.text(QStringLiteral("English"));
    return ModPublic::UnscrambleText(rsSentence.bytes(QStringLiteral("English")));
}

QString frmMarvolen::SentenceChinese() const
{
    if (rsSentence.Eof() || rsSentence.Bof())
        return {};
    switch (SceneKind::kindOf(CurrentBigScene)) {
    case SceneKind::Kind::MyText:
        return rsSentence.text(QStringLiteral("Chinese"));
    case SceneKind::Kind::Lesson:
        return LessonChineseLine;
    default:
        break;
    }
    return ModPublic::UnscrambleText(rsSentence.bytes(QStringLiteral("Chinese")));
}

void frmMarvolen::playListenerGesture(Character *listener)
{
    const QStringList names = listener->AnimationNames();
    if (names.isEmpty())
        return;
    // Every gesture of the character can come up, the last one of its list included.
    const auto index = static_cast<qsizetype>(QRandomGenerator::global()->bounded(static_cast<quint32>(names.size())));
    listener->Play(names.at(index).toLower());
}

void frmMarvolen::tmrForeign_Timer()
{
    CommandMenu &about = commandMenu();

    // The speech tags for the speed and the read-aloud switch.
    const QString speechPrefix = SpeechTag(Speed, ReadAloud, ModPublic::OSVersionCode);

    // Characters hidden by the menu are parked off screen: only Character1 is looked at; Character2 follows it.
    if (about.mnuHideCartoon->isChecked() && Character1 && Character1->Left() >= 0) {
        Character1->setLeft(ParkedCharacterLeft);
        if (Character2)
            Character2->setLeft(Character1->Left());
    }

    // The show step runs once; the end step re-arms it.
    tmrForeign->setEnabled(false);
    tmrMoveSentence->setEnabled(false);

    // An empty set has nothing to show: the cycle stays stopped until a scene with sentences is opened.
    if (rsSentence.RecordCount() == 0)
        return;
    if (rsSentence.Eof() || rsSentence.Bof())
        rsSentence.MoveFirst();

    const QString english = SentenceEnglish();
    const QString chinese = SentenceChinese();

    // The time the sentence takes to say, in full width, so a long sentence at a slow speed gets its whole time.
    const qint64 wait =
        std::max(Runtime::roundHalfEven(SpeakingTimeEstimate(english.size(), Speed) + 500), MinimumWaitMs);

    // With both characters shown, they take turns to speak.
    QPointer<Character> speaker = Character1;
    QPointer<Character> listener;
    if (DispCartoon) {
        if (CurrentSpeaker == Character1Name) {
            speaker = Character2;
            listener = Character1;
            CurrentSpeaker = Character2Name;
        } else {
            speaker = Character1;
            listener = Character2;
            CurrentSpeaker = Character1Name;
        }
    }
    CharacterRequestPtr &speakerRequest = speaker == Character2 && Character2 ? Character2Request : Character1Request;

    // The speaker looks at the listener, who makes a gesture.
    if (DispCartoon && speaker) {
        speaker->StopAll();
        if (listener && speaker->Left() < listener->Left())
            speaker->Play(QStringLiteral("LookLeft"));
        else
            speaker->Play(QStringLiteral("LookRight"));
    }
    if (DispCartoon && listener)
        playListenerGesture(listener);

    DisplaySentence(english, chinese);

    // The speaker speaks English.
    if (speaker)
        speaker->setLanguageID(0x409);

    const QString speechText = SpeechText(lblsentence[0]->text());

    // The sentence's stretch of the scene's recorded voice, and the learner's recording of it.
    const ClipRange clip =
        ClipBounds(rsSentence.Fields(QStringLiteral("Voicefrom")), rsSentence.Fields(QStringLiteral("VoiceEnd")));
    const QString recordingPath = GetRecordFileName();

    // What sounds: the recording, the recorded voice or speech; the end step waits for it.
    const qint64 halfInterval = static_cast<qint64>(ReadInterval) * 500;
    qint64 interval = wait;
    // Only a file counts: a scene without a clip file names its set's folder, which exists.
    if (!recordingPath.isEmpty() && ReadRecordFirst && QFileInfo(recordingPath).isFile()) {
        // The learner's own recording sounds; the character only shows the text.
        if (speaker)
            speakerRequest = speaker->Speak(BalloonOnlyTag(ModPublic::OSVersionCode) + speechText);
        const qint64 length = ClipPlayer::lengthMs(recordingPath).value_or(0);
        if (ReadAloud)
            PlayVoice(recordingPath, 0, length);
        interval = length > 0 ? length : wait + halfInterval;
    } else if ((clip.start != 0 || clip.end != 0) && QFileInfo(VoiceClipPath()).isFile()) {
        // The scene's recorded voice sounds; the end step waits for the clip's own length.
        if (speaker)
            speakerRequest = speaker->Speak(BalloonOnlyTag(ModPublic::OSVersionCode) + speechText);
        if (ReadAloud)
            PlayVoice(VoiceClipPath(), clip.start, clip.end);
        const qint64 length = clip.end - clip.start;
        interval = length > 0 ? length : wait + halfInterval;
    } else {
        // Speech.
        if (speaker)
            speakerRequest = speaker->Speak(speechPrefix + speechText);
        Runtime::DoEvents();
        if (speaker && ReadAloud && EngVoice()
            && SapiVoiceCharacters.contains(QLatin1Char(',') + speaker->Name().toLower() + QLatin1Char(','))) {
            EngVoice()->speak(speechText);
        }
        interval = wait;
    }
    tmrForeignInterval->setInterval(interval);

    // Events handled while the sentence was shown may have paused the cycle or stepped to another sentence;
    // then the end step of this one must not run as well.
    if (!about.mnuPause->isChecked() && !tmrForeign->Enabled())
        tmrForeignInterval->setEnabled(true);
    if (!DispCartoon)
        CurrentSpeaker = Character1Name;

    // An English line wider than the window scrolls after a while, as a marquee.
    const QLabel *line = lblsentence[0];
    const double textWidth = Runtime::pixelsToTwipsX(line->fontMetrics().horizontalAdvance(line->text()));
    const qint64 overflow = Runtime::roundHalfEven(textWidth + controlLeft(line) - controlLeft(PicSymbol));
    if (overflow > 0) {
        const qint64 nominal = static_cast<qint64>(line->text().size()) * CharacterWidthTwips;
        qint64 firstDelay = 0;
        if (nominal > overflow)
            firstDelay = Runtime::roundHalfEven(static_cast<double>(wait) * (nominal - overflow) * 0.4 / nominal);
        // A line far wider than its characters suggest starts to move at the pace of the scroll itself.
        tmrMoveSentence->setInterval(std::max<qint64>(firstDelay, 200));
        tmrMoveSentence->setEnabled(true);
    } else {
        tmrMoveSentence->setInterval(0);
        tmrMoveSentence->setEnabled(false);
    }
}

void frmMarvolen::tmrForeignInterval_Timer()
{
    CommandMenu &about = commandMenu();

    tmrForeignInterval->setEnabled(false);

    // The pause before the next show, in full width, longer while the Chinese line is read aloud; it never drops to 0,
    // which would stop the cycle.
    const QString chinese = lblsentence[1]->text();
    qint64 pause = static_cast<qint64>(ReadInterval) * 1000;
    if (about.mnuReadChinese->isChecked() && chinese != LessonChineseLine) {
        pause += ChineseReadingPause(chinese);
        QString text = chinese;
        text = ModPublic::ReplaceAll(text, QStringLiteral("（"), QStringLiteral(","));
        text = ModPublic::ReplaceAll(text, QStringLiteral("）"), QString());
        text = ModPublic::ReplaceAll(text, QStringLiteral(")"), QString());
        text = ModPublic::ReplaceAll(text, QStringLiteral("("), QStringLiteral(","));
        text = ModPublic::ReplaceAll(text, QStringLiteral("-"), QString());
        if (Voice())
            Voice()->speak(text);
    }
    tmrForeign->setInterval(std::max(pause, MinimumPauseMs));

    // After its repeats the set moves on to the next sentence, in order or in the shuffled play order.
    ++RepeatCount;
    if (RepeatCount >= RepeatTimes) {
        RepeatCount = 0;
        const qint64 count = rsSentence.RecordCount();
        if (count > 0) {
            if (ReadRandom) {
                const qint64 record = playOrder().step(count);
                if (record > 0)
                    PlayOrder::moveToRecord(rsSentence, record);
            } else {
                rsSentence.MoveNext();
                if (rsSentence.Eof())
                    rsSentence.MoveFirst();
            }
        }
    }

    tmrForeign->setEnabled(true);
}

void frmMarvolen::tmrMoveSentence_Timer()
{
    // The marquee moves on every 200 ms.
    tmrMoveSentence->setInterval(200);

    // The line moves 300 twips to the left; its right edge stays where it was.
    QLabel *line = lblsentence[0];
    const double left = controlLeft(line) - 300;
    const double width = Runtime::pixelsToTwipsX(line->width()) + 300;
    line->setGeometry(Runtime::twipsToPixelsX(left), line->y(), Runtime::twipsToPixelsX(width), line->height());

    // The hidden copy and the phonetic line follow it.
    txtlblSentence0->setGeometry(line->x(), txtlblSentence0->y(), line->width(), txtlblSentence0->height());
    Runtime::DoEvents();
    lblsentence[2]->setGeometry(line->x(), lblsentence[2]->y(), line->width(), lblsentence[2]->height());

    // It stops once the whole line has gone by.
    if (width > static_cast<double>(line->text().size()) * CharacterWidthTwips + 5000)
        tmrMoveSentence->setEnabled(false);
}
