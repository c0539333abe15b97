#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CommandMenu;
class MusicPlayer;

// The background music: the tracks of the music folder as the command menu's music items, the track chosen,
// and playing it in turn or over again on the music device.
class BackgroundMusic : public QObject
{
    Q_OBJECT

public:
    // menu gives the command menu, whose music items list the tracks (loaded on first use); player may be null
    // (no music device): then nothing plays.
    BackgroundMusic(MusicPlayer *player, std::function<CommandMenu &()> menu, QObject *parent = nullptr);

    // The folder of the background music files.
    static QString musicFolder();

    // Adds the folder's tracks to the command menu and checks the stored choice.
    void LoadMusicList();
    // Plays the chosen track (the first when none is chosen) from its start.
    void PlayMusic();
    // The music device's "stop".
    void StopMusic();
    // A track played to its end: the next one in turn when the menu plays in order, else the same again.
    void MMControl1_Done();

    // The number of tracks, and the chosen one's index among the menu's music items (1 and up; 0 for none).
    int MusicCount() const { return m_count; }
    int MusicIndex() const { return m_index; }
    void setMusicIndex(int index) { m_index = index; }
    // Whether the device plays the chosen file now.
    bool isPlaying(const QString &file) const;

private:
    MusicPlayer *m_player;
    std::function<CommandMenu &()> m_menu;
    int m_count = 0;
    int m_index = 0;
    QString m_file; // the file the music device was last given
};
