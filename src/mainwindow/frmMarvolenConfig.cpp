// The main window's settings, background music and recorded-voice playback.

#include "library/PathRules.h"
#include "mainwindow/CommandMenu.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/ShellHost.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/NameComponent.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/MusicPlayer.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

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
    // A long scene name would make a name the file system refuses.
    return limitNameComponent(name);
}

} // namespace

QString frmMarvolen::musicFolder()
{
    return DataFolder::filePath(QStringLiteral("music"));
}

void frmMarvolen::ReadConfig()
{
    CommandMenu &about = commandMenu();

    // A missing or unreadable number takes the program's default; the speed stays in the range the settings
    // dialog offers, so no later estimate divides by zero. What the file holds is kept for SaveConfig.
    const auto stored = [](const QString &text, const std::optional<qint64> &number, int value) {
        return StoredNumber { number ? text : QString(), value };
    };
    const QString repeatText = Settings::read(Settings::RepeatTimes);
    const std::optional<qint64> repeat = wholeNumber(repeatText);
    RepeatTimes = repeat ? static_cast<int>(std::max<qint64>(*repeat, 1)) : DefaultRepeatTimes;
    m_storedRepeatTimes = stored(repeatText, repeat, RepeatTimes);
    const QString intervalText = Settings::read(Settings::ReadInterval);
    const std::optional<qint64> interval = wholeNumber(intervalText);
    ReadInterval = interval ? static_cast<int>(std::clamp<qint64>(*interval, 0, 3600)) : DefaultReadInterval;
    m_storedReadInterval = stored(intervalText, interval, ReadInterval);
    const QString speedText = Settings::read(Settings::Speed);
    const std::optional<qint64> speed = wholeNumber(speedText);
    Speed = speed && *speed > 0 ? static_cast<int>(std::clamp<qint64>(*speed, MinSpeed, MaxSpeed)) : DefaultSpeed;
    m_storedSpeed = stored(speedText, speed, Speed);

    // The display and reading switches and the characters' files.
    DispTrans = Settings::isOn(Settings::DispTrans);
    DispCartoon = Settings::isOn(Settings::DispCartoon);
    Character1File = Settings::read(Settings::Character1);
    Character2File = Settings::read(Settings::Character2);
    ReadAloud = Settings::isOn(Settings::ReadAloud);
    ReadRandom = Settings::isOn(Settings::ReadRandom);
    ReadRecordFirst = Settings::isOn(Settings::ReadRecordFirst);

    // The menu's check marks.
    about.mnuReadAloud->setChecked(ReadAloud);
    about.mnuDispLocal->setChecked(DispTrans);
    about.mnuSequencePlayMusic->setChecked(Settings::isOn(Settings::SequencePlayMusic));
    if (!VoiceTextDataOld())
        about.mnuDispYinBiao->setChecked(Settings::isOn(Settings::DispPhonetic));

    // Background music; music already playing the chosen file goes on undisturbed.
    if (!Settings::isOn(Settings::MusicEnabled)) {
        about.mnuCancelMusic->setChecked(true);
    } else if (m_musicFile != musicFolder() + QLatin1Char('/') + Settings::read(Settings::Music)
        || !(m_services->music && m_services->music->isPlaying())) {
        PlayMusic();
    }

    // Both characters or neither: a missing one brings back both defaults.
    if (Character1File.isEmpty() || Character2File.isEmpty()) {
        Character1File = DefaultCharacter1;
        Character2File = DefaultCharacter2;
        Settings::write(Settings::Character1, Character1File);
        Settings::write(Settings::Character2, Character2File);
    }

    // Auto-hide hides the window and the characters; characters switched off stay hidden.
    const bool autoHide = Settings::isOn(Settings::AutoHide);
    tmrAutoHide->setEnabled(autoHide);
    about.mnuHideWindow->setChecked(autoHide);
    about.mnuHideCartoon->setChecked(autoHide);
    if (!DispCartoon)
        about.mnuHideCartoon->setChecked(true);

    // The current scene.
    CurrentBigScene = Settings::read(Settings::SceneBig);
    CurrentSmallScene = Settings::read(Settings::SceneSmall);
    if (CurrentBigScene.trimmed().isEmpty() || CurrentSmallScene.trimmed().isEmpty()
        || (!m_keptBigScene.isEmpty() && CurrentBigScene == m_keptBigScene && CurrentSmallScene == m_keptSmallScene)) {
        // A kept scene that could not be opened is stored, but the default scene still plays in its place.
        CurrentBigScene = DefaultBigScene;
        CurrentSmallScene = DefaultSmallScene;
    }
    lblsentence[0]->setText(CurrentBigScene + QLatin1Char('-') + CurrentSmallScene);
    lblsentence[1]->setText(CurrentBigScene + QLatin1Char('-') + CurrentSmallScene);

    // The colours.
    const auto colour = [](const Settings::Key &key, quint32 fallback) {
        const std::optional<qint64> value = wholeNumber(Settings::read(key));
        return colorFromBgr(value && *value >= 0 ? static_cast<quint32>(*value) : fallback);
    };
    setTextColor(lblsentence[0], colour(Settings::SmallWinEngFontColor, DefaultEngFontColor));
    setTextColor(lblsentence[1], colour(Settings::SmallWinChnFontColor, DefaultChnFontColor));
    setTextColor(lblsentence[2], lblsentence[0]->palette().color(QPalette::WindowText));
    setBackColor(colour(Settings::SmallWinBackColor, DefaultBackColor));
}

QString frmMarvolen::StoredNumber::textFor(int current) const
{
    return current == value && !text.isEmpty() ? text : QString::number(current);
}

void frmMarvolen::SaveConfig()
{
    CommandMenu &about = commandMenu();
    Settings::write(Settings::RepeatTimes, m_storedRepeatTimes.textFor(RepeatTimes));
    Settings::write(Settings::Speed, m_storedSpeed.textFor(Speed));
    Settings::write(Settings::ReadInterval, m_storedReadInterval.textFor(ReadInterval));
    Settings::writeSwitch(Settings::DispTrans, DispTrans);
    Settings::writeSwitch(Settings::DispCartoon, DispCartoon);
    // The auto-hide choice: the settings dialog's box when the dialog exists, else what the dialog would tick when
    // it loads. Asking the dialog would load it, which stops the cycle and disables this window.
    const bool autoHide = shell().loadedSceneLists()
        ? shell().loadedSceneLists()->isAutoHideTicked()
        : about.mnuHideWindow->isChecked() && about.mnuHideCartoon->isChecked();
    Settings::writeSwitch(Settings::AutoHide, autoHide);
    const bool kept = keepsStoredScene();
    Settings::write(Settings::SceneBig, kept ? m_keptBigScene : CurrentBigScene);
    Settings::write(Settings::SceneSmall, kept ? m_keptSmallScene : CurrentSmallScene);
    Settings::write(Settings::Character1, Character1File);
    Settings::write(Settings::Character2, Character2File);
    Settings::writeSwitch(Settings::ReadAloud, ReadAloud);
    Settings::writeSwitch(Settings::ReadRandom, ReadRandom);
    Settings::writeSwitch(Settings::DispPhonetic, about.mnuDispYinBiao->isChecked());
    Settings::writeSwitch(Settings::ReadRecordFirst, ReadRecordFirst);
    Settings::writeSwitch(Settings::SequencePlayMusic, about.mnuSequencePlayMusic->isChecked());
    if (about.mnuSequencePlayMusic->isChecked()) {
        const int index = MusicIndex >= 0 && MusicIndex < about.mnuDynamic.size() ? MusicIndex : 0;
        Settings::write(Settings::Music, about.mnuDynamic[index]->text());
    }
    // A full disk fails every key: one message for the whole save, once a run.
    ModPublic::ReportSettingsWriteFailure();
}

void frmMarvolen::LoadMusicList()
{
    CommandMenu &about = commandMenu();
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
    const QString chosen = Settings::read(Settings::Music);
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
    CommandMenu &about = commandMenu();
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
    CommandMenu &about = commandMenu();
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
    // The repeat-after window files its recordings by this same name, so the cycle finds them.
    if (rsSentence.Eof() || rsSentence.Bof())
        return {};
    const qint64 orderNo = rsSentence.Fields(QStringLiteral("OrderNo")).toLongLong();
    return PathRules::recordingFilePath(DataFolder::filePath(QStringLiteral("Record")),
        CurrentBigScene,
        CurrentSmallScene,
        PathRules::recordingNumber(orderNo, rsSentence.AbsolutePosition()),
        CodePage::leftChars(SentenceEnglish(), 30))
        .value_or(QString());
}
