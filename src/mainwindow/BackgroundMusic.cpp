#include "mainwindow/BackgroundMusic.h"

#include "mainwindow/CommandMenu.h"
#include "mainwindow/StudySwitches.h"
#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "platform/sound/MusicPlayer.h"
#include "startup/Settings.h"

#include <QAction>
#include <QDir>

BackgroundMusic::BackgroundMusic(MusicPlayer *player, std::function<CommandMenu &()> menu, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_menu(std::move(menu))
{
    if (m_player)
        connect(m_player, &MusicPlayer::finished, this, &BackgroundMusic::MMControl1_Done);
}

QString BackgroundMusic::musicFolder()
{
    return DataFolder::filePath(QStringLiteral("music"));
}

bool BackgroundMusic::isPlaying(const QString &file) const
{
    return m_file == file && m_player && m_player->isPlaying();
}

void BackgroundMusic::LoadMusicList()
{
    CommandMenu &about = m_menu();
    // The tracks are the folder's *.mid files, in any letter case, by name (compared here rather than by a wildcard
    // filter, which would compile a pattern matcher at start-up).
    const QStringList files = QDir(musicFolder()).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (!file.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive))
            continue;
        ++m_count;
        about.addMusicItem(file)->setVisible(true);
    }
    about.musicItems()[0]->setVisible(false);
    const QString chosen = Settings::read(Settings::Music);
    for (int i = 1; i <= m_count; ++i) {
        if (about.musicItems()[i]->text() == chosen) {
            about.musicItems()[i]->setChecked(true);
            m_index = i;
        }
    }
}

void BackgroundMusic::PlayMusic()
{
    if (!m_player)
        return;
    m_player->stop();
    CommandMenu &about = m_menu();
    // A choice that names no track of the list (none stored yet) plays the first track; with no track at all
    // there is nothing to play.
    if (m_index < 1 || m_index > m_count || m_index >= about.musicItems().size()) {
        if (m_count < 1 || about.musicItems().size() < 2)
            return;
        m_index = 1;
    }
    m_file = musicFolder() + QLatin1Char('/') + about.musicItems()[m_index]->text();
    QString error;
    if (!m_player->play(m_file, &error))
        MsgBox(error, MsgBoxStyle::OkOnly, QStringLiteral("Marvolen"));
}

void BackgroundMusic::StopMusic()
{
    if (m_player)
        m_player->stop();
}

void BackgroundMusic::MMControl1_Done()
{
    // The device reports only a track that played to its end; the learner's stop reports nothing.
    if (m_menu().switches().isOn(StudySwitches::SequenceMusic)) {
        ++m_index;
        if (m_index > m_count)
            m_index = 1;
    }
    PlayMusic();
}
