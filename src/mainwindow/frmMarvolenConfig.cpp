// The main window's settings, background music and recorded-voice playback.

#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/MusicPlayer.h"
#include "shell/frmAbout.h"
#include "shell/frmConfig.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>

#include <algorithm>
#include <cmath>

using ModPublic::ReadIni;
using ModPublic::WriteIni;

namespace {

const QString Options = QStringLiteral("Options");
const QString TTS = QStringLiteral("TTS");
const QString Scene = QStringLiteral("Scene");

QString onOff(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A whole number from a settings value, rounded as the old runtime converted it; nullopt when it is not one.
std::optional<qint64> wholeNumber(const QString &text)
{
    const std::optional<double> value = Runtime::numberValue(text);
    if (!value || *value > 2147483647.0 || *value < -2147483648.0)
        return std::nullopt;
    return Runtime::roundHalfEven(*value);
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// One folder name taken from the library: never a way out of its parent folder.
QString cleanComponent(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char(' '));
    name.replace(QChar(0), QLatin1Char(' '));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return name;
}

} // namespace

QString frmMarvolen::musicFolder()
{
    return DataFolder::filePath(QStringLiteral("music"));
}

void frmMarvolen::ReadConfig()
{
    frmAbout &about = form<frmAbout>();

    // 1-2: a missing or unreadable number takes the program's default; the speed stays in the range the settings
    // dialog offers, so no later estimate divides by zero. What the file holds is kept for SaveConfig.
    const auto stored = [](const QString &text, const std::optional<qint64> &number, int value) {
        return StoredNumber { number ? text : QString(), value };
    };
    const QString repeatText = ReadIni(Options, QStringLiteral("RepeatTimes"));
    const std::optional<qint64> repeat = wholeNumber(repeatText);
    RepeatTimes = repeat ? static_cast<int>(std::max<qint64>(*repeat, 1)) : DefaultRepeatTimes;
    m_storedRepeatTimes = stored(repeatText, repeat, RepeatTimes);
    const QString intervalText = ReadIni(Options, QStringLiteral("ReadInterval"));
    const std::optional<qint64> interval = wholeNumber(intervalText);
    ReadInterval = interval ? static_cast<int>(std::clamp<qint64>(*interval, 0, 3600)) : DefaultReadInterval;
    m_storedReadInterval = stored(intervalText, interval, ReadInterval);
    const QString speedText = ReadIni(TTS, QStringLiteral("Speed"));
    const std::optional<qint64> speed = wholeNumber(speedText);
    Speed = speed && *speed > 0 ? static_cast<int>(std::clamp<qint64>(*speed, MinSpeed, MaxSpeed)) : DefaultSpeed;
    m_storedSpeed = stored(speedText, speed, Speed);

    // 3-5
    DispTrans = Runtime::isOne(ReadIni(Options, QStringLiteral("DispTrans")));
    DispCartoon = Runtime::isOne(ReadIni(Options, QStringLiteral("DispCartoon")));
    Character1File = ReadIni(TTS, QStringLiteral("Character1"));
    Character2File = ReadIni(TTS, QStringLiteral("Character2"));
    ReadAloud = Runtime::isOne(ReadIni(Options, QStringLiteral("ReadAloud")));
    ReadRandom = Runtime::isOne(ReadIni(Options, QStringLiteral("ReadRandom")));
    ReadRecordFirst = Runtime::isOne(ReadIni(Options, QStringLiteral("ReadRecordFirst")));

    // 6-7
    about.mnuReadAloud->setChecked(ReadAloud);
    about.mnuDispLocal->setChecked(DispTrans);
    about.mnuSequencePlayMusic->setChecked(Runtime::isOne(ReadIni(Options, QStringLiteral("SequencePlayMusic"))));
    if (!VoiceTextDataOld())
        about.mnuDispYinBiao->setChecked(Runtime::isOne(ReadIni(Options, QStringLiteral("DispPhonetic"))));

    // 8: music already playing the chosen file goes on undisturbed.
    if (!Runtime::isOne(ReadIni(QStringLiteral("options"), QStringLiteral("MusicEnabled")))) {
        about.mnuCancelMusic->setChecked(true);
    } else if (m_musicFile != musicFolder() + QLatin1Char('/') + ReadIni(Options, QStringLiteral("Music"))
        || !(m_services->music && m_services->music->isPlaying())) {
        PlayMusic();
    }

    // 9
    if (Character1File.isEmpty() || Character2File.isEmpty()) {
        Character1File = DefaultCharacter1;
        Character2File = DefaultCharacter2;
        WriteIni(TTS, QStringLiteral("Character1"), Character1File);
        WriteIni(TTS, QStringLiteral("Character2"), Character2File);
    }

    // 10-11
    const bool autoHide = Runtime::isOne(ReadIni(Options, QStringLiteral("AutoHide")));
    tmrAutoHide->setEnabled(autoHide);
    about.mnuHideWindow->setChecked(autoHide);
    about.mnuHideCartoon->setChecked(autoHide);
    if (!DispCartoon)
        about.mnuHideCartoon->setChecked(true);

    // 12-13
    CurrentBigScene = ReadIni(Scene, QStringLiteral("Big"));
    CurrentSmallScene = ReadIni(Scene, QStringLiteral("Small"));
    if (CurrentBigScene.trimmed().isEmpty() || CurrentSmallScene.trimmed().isEmpty()
        || (!m_keptBigScene.isEmpty() && CurrentBigScene == m_keptBigScene && CurrentSmallScene == m_keptSmallScene)) {
        // A kept scene that could not be opened is stored, but the default scene still plays in its place.
        CurrentBigScene = DefaultBigScene;
        CurrentSmallScene = DefaultSmallScene;
    }
    lblsentence[0]->setText(CurrentBigScene + QLatin1Char('-') + CurrentSmallScene);
    lblsentence[1]->setText(CurrentBigScene + QLatin1Char('-') + CurrentSmallScene);

    // 14
    const auto colour = [](const QString &key, quint32 fallback) {
        const std::optional<qint64> value = wholeNumber(ReadIni(Options, key));
        return colorFromBgr(value && *value >= 0 ? static_cast<quint32>(*value) : fallback);
    };
    setTextColor(lblsentence[0], colour(QStringLiteral("SmallWinEngFontColor"), DefaultEngFontColor));
    setTextColor(lblsentence[1], colour(QStringLiteral("SmallWinChnFontColor"), DefaultChnFontColor));
    setTextColor(lblsentence[2], lblsentence[0]->palette().color(QPalette::WindowText));
    setBackColor(colour(QStringLiteral("SmallWinBackColor"), DefaultBackColor));
}

QString frmMarvolen::StoredNumber::textFor(int current) const
{
    return current == value && !text.isEmpty() ? text : QString::number(current);
}

void frmMarvolen::SaveConfig()
{
    frmAbout &about = form<frmAbout>();
    WriteIni(Options, QStringLiteral("RepeatTimes"), m_storedRepeatTimes.textFor(RepeatTimes));
    WriteIni(TTS, QStringLiteral("Speed"), m_storedSpeed.textFor(Speed));
    WriteIni(Options, QStringLiteral("ReadInterval"), m_storedReadInterval.textFor(ReadInterval));
    WriteIni(Options, QStringLiteral("DispTrans"), onOff(DispTrans));
    WriteIni(Options, QStringLiteral("DispCartoon"), onOff(DispCartoon));
    // The auto-hide choice: the settings dialog's box when the dialog exists, else what the dialog would tick when
    // it loads. Asking the dialog would load it, which stops the cycle and disables this window.
    const bool autoHide = isFormLoaded<frmConfig>()
        ? form<frmConfig>().chkAutoHide->isChecked()
        : about.mnuHideWindow->isChecked() && about.mnuHideCartoon->isChecked();
    WriteIni(Options, QStringLiteral("AutoHide"), onOff(autoHide));
    const bool kept = keepsStoredScene();
    WriteIni(Scene, QStringLiteral("Big"), kept ? m_keptBigScene : CurrentBigScene);
    WriteIni(Scene, QStringLiteral("Small"), kept ? m_keptSmallScene : CurrentSmallScene);
    WriteIni(TTS, QStringLiteral("Character1"), Character1File);
    WriteIni(TTS, QStringLiteral("Character2"), Character2File);
    WriteIni(Options, QStringLiteral("ReadAloud"), onOff(ReadAloud));
    WriteIni(Options, QStringLiteral("ReadRandom"), onOff(ReadRandom));
    WriteIni(Options, QStringLiteral("DispPhonetic"), onOff(about.mnuDispYinBiao->isChecked()));
    WriteIni(Options, QStringLiteral("ReadRecordFirst"), onOff(ReadRecordFirst));
    WriteIni(Options, QStringLiteral("SequencePlayMusic"), onOff(about.mnuSequencePlayMusic->isChecked()));
    if (about.mnuSequencePlayMusic->isChecked()) {
        const int index = MusicIndex >= 0 && MusicIndex < about.mnuDynamic.size() ? MusicIndex : 0;
        WriteIni(Options, QStringLiteral("Music"), about.mnuDynamic[index]->text());
    }
}

void frmMarvolen::LoadMusicList()
{
    frmAbout &about = form<frmAbout>();
    // The tracks are the folder's *.mid files, in any letter case, by name (compared here rather than by a wildcard
    // filter, which would compile a pattern matcher at start-up).
    const QStringList files = QDir(musicFolder()).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (!file.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive))
            continue;
        ++MusicCount;
        about.addMusicItem(file)->setVisible(true);
    }
    about.mnuDynamic[0]->setVisible(false);
    const QString chosen = ReadIni(Options, QStringLiteral("Music"));
    for (int i = 1; i <= MusicCount; ++i) {
        if (about.mnuDynamic[i]->text() == chosen) {
            about.mnuDynamic[i]->setChecked(true);
            MusicIndex = i;
        }
    }
}

void frmMarvolen::PlayMusic()
{
    MusicPlayer *music = m_services->music;
    if (!music)
        return;
    music->stop();
    frmAbout &about = form<frmAbout>();
    // A choice that names no track of the list (none stored yet) plays the first track; with no track at all
    // there is nothing to play.
    if (MusicIndex < 1 || MusicIndex > MusicCount || MusicIndex >= about.mnuDynamic.size()) {
        if (MusicCount < 1 || about.mnuDynamic.size() < 2)
            return;
        MusicIndex = 1;
    }
    m_musicFile = musicFolder() + QLatin1Char('/') + about.mnuDynamic[MusicIndex]->text();
    QString error;
    if (!music->play(m_musicFile, &error))
        MsgBox(error, MsgBoxStyle::OkOnly, QStringLiteral("Marvolen"));
}

void frmMarvolen::StopMusic()
{
    if (m_services->music)
        m_services->music->stop();
}

void frmMarvolen::MMControl1_Done()
{
    // The device reports only a track that played to its end; the learner's stop reports nothing.
    frmAbout &about = form<frmAbout>();
    if (about.mnuSequencePlayMusic->isChecked()) {
        ++MusicIndex;
        if (MusicIndex > MusicCount)
            MusicIndex = 1;
    }
    PlayMusic();
}

void frmMarvolen::PlayVoice(const QString &file, qint64 fromMs, qint64 toMs)
{
    // A new playback cuts the one before it, also when the new file cannot be played.
    if (!m_services->clips)
        return;
    m_services->clips->stop();
    m_services->clips->play(file, std::max<qint64>(fromMs, 0), toMs > fromMs ? toMs : -1);
}

frmMarvolen::ClipRange frmMarvolen::ClipBounds(const QVariant &voiceFrom, const QVariant &voiceEnd)
{
    // The recorded-voice sets store their bounds in milliseconds: divisor 1, both offsets 0. Every reader of clip
    // bounds goes through here.
    constexpr double divisor = 1.0;
    constexpr double startOffset = 0.0;
    constexpr double endOffset = 0.0;
    const auto decode = [](const QVariant &stored, double offset) -> qint64 {
        bool ok = false;
        const double value = stored.isNull() ? 0.0 : stored.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return 0;
        const double ms = value / divisor - offset;
        if (ms > 2147483647.0 || ms < -2147483648.0)
            return 0;
        return Runtime::roundHalfEven(ms);
    };
    return { decode(voiceFrom, startOffset), decode(voiceEnd, endOffset) };
}

QString frmMarvolen::VoiceClipPath() const
{
    return VoiceClipPathOf(CurrentBigScene, VoiceFile);
}

QString frmMarvolen::VoiceClipPathOf(const QString &bigScene, const QString &voiceFile)
{
    // Recorded-voice big scenes are "真人语音\" and the set's name; the set's folder holds its files.
    const QString relative =
        ModPublic::ReplaceAll(bigScene + QLatin1Char('\\') + voiceFile, QStringLiteral("真人语音\\"), QString());
    QString path = DataFolder::filePath(QStringLiteral("voice"));
    for (const QString &part : relative.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        path += QLatin1Char('/') + cleanComponent(part);
    return path;
}

QString frmMarvolen::GetRecordFileName()
{
    // The name comes from the sentence's own text, not from the displayed line (which the phonetic line pads
    // with blanks), so switching the phonetics never loses a recording. Without a current record there is none.
    if (rsSentence.Eof() || rsSentence.Bof())
        return {};

    QString title = CurrentSmallScene;
    for (QChar c : { u'\\', u'/', u'.', u'*', u'?', u'!' })
        title.replace(c, QLatin1Char(' '));
    title = Runtime::trimBlanks(title);

    QString english = CodePage::leftChars(SentenceEnglish(), 30);
    for (QChar c : { u'\\', u'/', u'.', u'*', u'?' })
        english.replace(c, QLatin1Char(' '));
    english.replace(QChar(0), QLatin1Char(' '));

    const qint64 orderNo = rsSentence.Fields(QStringLiteral("OrderNo")).toLongLong();
    QString path = DataFolder::filePath(QStringLiteral("Record"));
    // A "\" inside the big scene's name (a lesson book's "课文\") makes a further folder.
    for (const QString &part : CurrentBigScene.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        path += QLatin1Char('/') + cleanComponent(part);
    path += QLatin1Char('/') + cleanComponent(title) + QLatin1Char('/');
    path += QStringLiteral("%1").arg(orderNo, 3, 10, QLatin1Char('0')) + english + QStringLiteral(".wav");
    return path;
}
