#pragma once

#include "library/MaterialKind.h"
#include "mainwindow/LibraryTree.h"
#include "platform/database/RecordSet.h"
#include "platform/sound/Mp3Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The conversion of a library scene into an MP3 file with its LRC lyrics: the window's settings, the scene tree and
// the sentence set of a chosen scene, the lyric lines, and the arithmetic of the reading loop.
namespace SceneToMp3 {

// ---- The seven [Options] MP3_* settings ----

// The entries the lists offer, in their order.
const QStringList &channelModes(); // "立体声", "混合立体声", "单声道"
const QStringList &samplingRates(); // "8000" .. "48000"
const QStringList &bitRates(); // "32" .. "320"
// The ranges of the two counts.
inline constexpr int MinReadCount = 1;
inline constexpr int MaxReadCount = 20;
inline constexpr int MinInterval = 0;
inline constexpr int MaxInterval = 30;

struct Options
{
    QString channels = QStringLiteral("立体声");
    QString sampling = QStringLiteral("44100");
    QString bitRate = QStringLiteral("128");
    int repeatTimes = 1;
    int readInterval = 2;
    bool songWords = true;
    bool chineseTts = true;

    bool operator==(const Options &) const = default;
};

// The window's defaults.
Options defaults();
// The settings as stored: a list text the list does not offer, or a count that is missing, not a number or out of
// range, gives that setting's default; a switch is on only when stored "1".
Options readOptions();
// Writes the seven keys in the order MP3_Channels, MP3_Sampling, MP3_RepeatTimes, MP3_ReadInterval, MP3_BitRate,
// MP3_SongWords, MP3_ChineseTTS.
void writeOptions(const Options &options);
// The encoding the settings ask for ("单声道" is one channel, the two stereo modes two).
Mp3Settings mp3Settings(const Options &options);

// ---- The scene tree and the chosen scene ----

// Fills an empty tree: every big scene of the main library as a root, recorded-voice sets ("真人语音\" and the set)
// among them, then "自定义情景库" with "情景对话" and the learner's big scenes (each text ending in a blank); the
// small scenes are the leaves, keyed "Child" and one running number across both libraries. Stops at the first
// query that fails, with the reason.
bool loadSceneTree(QTreeWidget &tree, const LibraryTree::Sources &sources, QString *errorMessage = nullptr);
// The scene a leaf of that tree holds (kind None for a node that is no small scene): MainScene, RecordedVoice or
// OwnDialogue, with the names as their tables hold them.
Material sceneOf(const QTreeWidgetItem *item);

// The sentence set of a chosen scene, in stored order, and, for a recorded-voice scene, its clip file.
struct SceneSet
{
    RecordSet sentences;
    QString voiceFile;
};
// Loads the scene's rows: recorded-voice scenes from the voice and text database (refused while its data is old,
// and when the set has no SmallScene row naming its clip), the learner's scenes from the own library, the rest from
// the main library. Nothing, with a Chinese reason, when the scene cannot be loaded.
std::optional<SceneSet> loadScene(const Material &scene,
    const LibraryTree::Sources &sources,
    Connection *voiceText,
    bool voiceTextDataOld,
    QString *errorMessage = nullptr);
// The current row's English and Chinese as shown: the learner's own library is stored plain, the rest scrambled.
QString englishOf(const Material &scene, const RecordSet &set);
QString chineseOf(const Material &scene, const RecordSet &set);
// The MP3 proposed for a scene: mp3Folder / big-small.mp3, "真人语音\" made "真人语音-".
QString proposedPath(const QString &mp3Folder, const Material &scene);

// ---- The lyric file ----

// The six header lines for a scene path of the tree: title and album from the path without "真人语音\" and
// "自定义情景库\情景对话\" (the album before the first remaining "\", the title after it); a bracket in a name is made
// full-width so it cannot end the tag, and a line break (CR or LF) a blank, so it cannot start a line.
QStringList lrcHeader(const QString &scenePath, const QString &homePage);
// "mm:ss.xx" for a time since the start: minutes counted on past the hour ("62:03.00"), hundredths cut.
QString timeTag(qint64 ms);
// "[mm:ss.xx]" and the English line as shown, a line break (CR or LF) in it made a blank.
QString lrcLine(qint64 ms, const QString &english);
// The lines as the lyric file holds them: UTF-8, each ending in CR LF.
QByteArray lrcBytes(const QStringList &lines);

// ---- The reading loop ----

// How long a reading by speech is waited for: the estimate for length characters at speed, plus 500 ms, rounded,
// and never less than 2500 ms. Full width: a long sentence at a slow speed gets its whole estimate.
qint64 speechWaitMs(qint64 length, int speed);
// A recorded clip: half the interval, then the longer of the speech wait and the clip's own length.
qint64 clipWaitMs(qint64 clipMs, int intervalSecs, qint64 speechWait);
// The pause after a reading: the interval, plus the time the Chinese line takes when it is read.
qint64 pauseMs(int intervalSecs, const QString &chinese, bool readChinese);
// Percent done after position of count sentences, halves to the even neighbour.
int progressPercent(qint64 position, qint64 count);
// A level meter's value for a recorder level (0 to 100): (level - 40, at least 1) / 0.6, rounded.
int meterValue(int level);
// Milliseconds of frames at a sample rate.
qint64 framesToMs(qint64 frames, int sampleRate);

} // namespace SceneToMp3
