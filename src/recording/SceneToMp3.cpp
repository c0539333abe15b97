/*
 * Holds the rules for turning a scene into an MP3 file with a lyric file, apart from the window
 * and the recorder. Options are read from the settings and translated for the encoder; a tree item
 * becomes a material, and the material is loaded as a sentence set with its voice file. The
 * remaining functions work out texts, lyric lines, waiting times and display values from their
 * arguments. Nothing is kept between calls except the fixed choice lists.
 */
#include "recording/SceneToMp3.h"

#include "library/PathRules.h"
#include "mainwindow/SceneSets.h"
#include "mainwindow/SentenceSpeech.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"
#include "recording/TextToMp3.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QTreeWidget>

#include <algorithm>

namespace SceneToMp3 {

namespace {

// Marks a big scene as recorded voice in sceneOf, and is cut from the path in the lyric header.
// The text ends in one backslash, the separator of scene paths.
const QString VoicePrefix = QStringLiteral("真人语音\\");

// The order by rowid fixes the sequence in which the sentences are read.
const QString SentencesSql =
    QStringLiteral("select * from Sentences where ChineseBigScene = ? and ChineseSmallScene = ? order by rowid");

// A stored text that is not one of the choices, such as a missing one, gives the fallback.
QString listEntry(const QStringList &list, const QString &stored, const QString &fallback)
{
    return list.contains(stored) ? stored : fallback;
}

// A count stored as a whole number inside [low, high]; fallback for anything else.
int storedCount(const Settings::Key &key, int low, int high, int fallback)
{
    // The range is tested on the 64-bit value, before it is narrowed to int.
    const std::optional<qint64> value = Settings::writtenWhole(key);
    return value && *value >= low && *value <= high ? static_cast<int>(*value) : fallback;
}

// A line break inside a lyric line would start a line of its own: it becomes a blank.
QString lineBreaksMadeBlanks(QString text)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// Square brackets delimit lyric tags, so one inside a title would end its tag early; the
// full-width forms look alike but have no such meaning.
QString bracketsMadeWide(QString text)
{
    text.replace(u'[', QChar(0xFF3B));
    text.replace(u']', QChar(0xFF3D));
    return lineBreaksMadeBlanks(text);
}

} // namespace

// The order is relied on: mp3Settings turns the position in this list into the encoder's channel
// mode.
const QStringList &channelModes()
{
    static const QStringList list { QStringLiteral("立体声"), QStringLiteral("混合立体声"), QStringLiteral("单声道") };
    return list;
}

const QStringList &samplingRates()
{
    static const QStringList list { QStringLiteral("8000"),
        QStringLiteral("11025"),
        QStringLiteral("16000"),
        QStringLiteral("22050"),
        QStringLiteral("32000"),
        QStringLiteral("44100"),
        QStringLiteral("48000") };
    return list;
}

const QStringList &bitRates()
{
    static const QStringList list { QStringLiteral("32"),
        QStringLiteral("40"),
        QStringLiteral("48"),
        QStringLiteral("56"),
        QStringLiteral("64"),
        QStringLiteral("80"),
        QStringLiteral("96"),
        QStringLiteral("112"),
        QStringLiteral("128"),
        QStringLiteral("160"),
        QStringLiteral("192"),
        QStringLiteral("224"),
        QStringLiteral("256"),
        QStringLiteral("320") };
    return list;
}

Options defaults()
{
    return Options {};
}

Options readOptions()
{
    // Each option falls back by itself, so one unusable setting does not discard the others.
    const Options d = defaults();
    Options o;
    o.channels = listEntry(channelModes(), Settings::read(Settings::Mp3Channels), d.channels);
    o.sampling = listEntry(samplingRates(), Settings::read(Settings::Mp3Sampling), d.sampling);
    o.bitRate = listEntry(bitRates(), Settings::read(Settings::Mp3BitRate), d.bitRate);
    o.repeatTimes = storedCount(Settings::Mp3RepeatTimes, MinReadCount, MaxReadCount, d.repeatTimes);
    o.readInterval = storedCount(Settings::Mp3ReadInterval, MinInterval, MaxInterval, d.readInterval);
    // A missing switch takes the table's default (on); a stored one is on only as "1".
    o.songWords = Settings::isOn(Settings::Mp3SongWords);
    o.chineseTts = Settings::isOn(Settings::Mp3ChineseTTS);
    return o;
}

// Values are stored as given, without a check; readOptions does the checking when they are read
// back.
void writeOptions(const Options &o)
{
    Settings::write(Settings::Mp3Channels, o.channels);
    Settings::write(Settings::Mp3Sampling, o.sampling);
    Settings::write(Settings::Mp3RepeatTimes, QString::number(o.repeatTimes));
    Settings::write(Settings::Mp3ReadInterval, QString::number(o.readInterval));
    Settings::write(Settings::Mp3BitRate, o.bitRate);
    Settings::writeSwitch(Settings::Mp3SongWords, o.songWords);
    Settings::writeSwitch(Settings::Mp3ChineseTTS, o.chineseTts);
}

Mp3Settings mp3Settings(const Options &o)
{
    Mp3Settings s;
    // toInt gives 0 for a text that is not a number; options from readOptions hold list entries or
    // the defaults.
    s.bitRateKbps = o.bitRate.toInt();
    s.sampleRate = o.sampling.toInt();
    // Position 0 and a text not in the list (-1) both end in the default branch, plain stereo.
    switch (channelModes().indexOf(o.channels)) {
    case 1:
        s.mode = Mp3ChannelMode::JointStereo;
        break;
    case 2:
        s.mode = Mp3ChannelMode::Mono;
        break;
    default:
        s.mode = Mp3ChannelMode::Stereo;
        break;
    }
    return s;
}

bool loadSceneTree(QTreeWidget &tree, const LibraryTree::Sources &sources, QString *errorMessage)
{
    LibraryTree::Options options;
    options.groupVoiceSets = false;
    options.lessons = false;
    options.articles = false;
    options.highlightGroups = false;
    const bool ok = LibraryTree::build(tree, sources, LibraryTree::defaultImages(), options, errorMessage);
    tree.setToolTip(QStringLiteral("选择要转换的英文资料,红色表示本次已转换过"));
    return ok;
}

Material sceneOf(const QTreeWidgetItem *item)
{
    // A scene needs its parent for the big scene's name, so no item or a top-level one gives an
    // empty material.
    if (!item || !item->parent())
        return {};
    const QString big = LibraryTree::name(item->parent());
    const QString small = LibraryTree::name(item);
    switch (LibraryTree::kind(item)) {
    case LibraryTree::Kind::SmallScene:
        return Material::scene(
            big.startsWith(VoicePrefix) ? Material::Kind::RecordedVoice : Material::Kind::MainScene, big, small);
    case LibraryTree::Kind::OwnSmallScene:
        return Material::scene(Material::Kind::OwnDialogue, big, small);
    default:
        return {};
    }
}

// The kind of scene decides which database holds the sentences. Recorded voice needs two: the main
// one names the clip and the voice text one holds the sentences. A scene without sentences is not
// an error here: it comes back as an empty set.
std::optional<SceneSet> loadScene(const Material &scene,
    const LibraryTree::Sources &sources,
    Connection *voiceText,
    bool voiceTextDataOld,
    QString *errorMessage)
{
    const auto fail = [errorMessage](const QString &why) -> std::optional<SceneSet> {
        if (errorMessage)
            *errorMessage = why;
        return std::nullopt;
    };
    Connection *connection = nullptr;
    SceneSet result;
    switch (scene.kind) {
    case Material::Kind::MainScene:
        connection = sources.main;
        break;
    case Material::Kind::OwnDialogue:
        connection = sources.myText;
        break;
    case Material::Kind::RecordedVoice: {
        // Tested before any query, so that old voice data gets its own message.
        if (voiceTextDataOld)
            return fail(SceneSets::oldDataSceneText());
        if (!sources.main)
            return fail(QStringLiteral("资料库没有打开"));
        const std::optional<RecordSet> clip =
            sources.main->query(QStringLiteral("select voicefile from SmallScene where ChineseBigScene = ? "
                                               "and ChineseSmallScene = ? order by rowid limit 1"),
                { scene.bigScene, scene.smallScene },
                errorMessage);
        if (!clip)
            return std::nullopt;
        // No matching row and a blank file name count alike as a missing clip. Trimming serves
        // this test only; the name is passed on as stored.
        if (clip->Eof() || clip->text(QStringLiteral("voicefile")).trimmed().isEmpty())
            return fail(QStringLiteral("找不到这个情景的真人语音文件。"));
        result.voiceFile = clip->text(QStringLiteral("voicefile"));
        connection = voiceText;
        break;
    }
    default:
        return fail(QStringLiteral("请选择一个小情景。"));
    }
    // One test for all three kinds, since any of these databases may be closed.
    if (!connection)
        return fail(QStringLiteral("资料库没有打开"));
    std::optional<RecordSet> rows = connection->query(SentencesSql, { scene.bigScene, scene.smallScene }, errorMessage);
    if (!rows)
        return std::nullopt;
    result.sentences = std::move(*rows);
    // The caller gets the set standing on its first sentence.
    result.sentences.MoveFirst();
    return result;
}

QString englishOf(const Material &scene, const RecordSet &set)
{
    if (set.Eof() || set.Bof())
        return {};
    // The learner's own dialogues are stored as plain text; the other kinds are read as raw bytes
    // and have to be unscrambled. chineseOf follows the same rule.
    if (scene.kind == Material::Kind::OwnDialogue)
        return set.text(QStringLiteral("English"));
    return ModPublic::UnscrambleText(set.bytes(QStringLiteral("English")));
}

QString chineseOf(const Material &scene, const RecordSet &set)
{
    if (set.Eof() || set.Bof())
        return {};
    if (scene.kind == Material::Kind::OwnDialogue)
        return set.text(QStringLiteral("Chinese"));
    return ModPublic::UnscrambleText(set.bytes(QStringLiteral("Chinese")));
}

QString proposedPath(const QString &mp3Folder, const Material &scene)
{
    return PathRules::proposedMp3Path(mp3Folder, scene.bigScene, scene.smallScene);
}

// The library prefixes are removed first, then the path is split at its first backslash:
// "真人语音\Travel\Hotel" gives the album "Travel" and the title "Hotel". Without a backslash the
// whole path is the title and the album stays empty.
QStringList lrcHeader(const QString &scenePath, const QString &homePage)
{
    QString path = scenePath;
    path.remove(VoicePrefix);
    path.remove(QStringLiteral("自定义情景库\\情景对话\\"));
    const qsizetype slash = path.indexOf(u'\\');
    const QString album = slash < 0 ? QString() : path.left(slash);
    const QString title = slash < 0 ? path : path.mid(slash + 1);
    return { QStringLiteral("[ti:%1]").arg(bracketsMadeWide(title)),
        QStringLiteral("[ar:]"),
        QStringLiteral("[al:%1]").arg(bracketsMadeWide(album)),
        QStringLiteral("[by:Marvolen]"),
        QStringLiteral("[by:%1]").arg(bracketsMadeWide(homePage)),
        QStringLiteral("[offset:500]") };
}

QString timeTag(qint64 ms)
{
    // A negative time counts as zero. 83456 ms becomes 01:23.45: the hundredths are cut, not
    // rounded. From 100 minutes on, the minutes take a third digit.
    const qint64 t = std::max<qint64>(ms, 0);
    const qint64 seconds = t / 1000;
    return QStringLiteral("%1:%2.%3")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(t % 1000 / 10, 2, 10, QLatin1Char('0'));
}

QString lrcLine(qint64 ms, const QString &english)
{
    // Only line breaks are replaced here; square brackets in the sentence stay as they are.
    return u'[' + timeTag(ms) + u']' + lineBreaksMadeBlanks(english);
}

QByteArray lrcBytes(const QStringList &lines)
{
    QByteArray bytes;
    // Every line is closed with CR LF, the last one too, and no byte order mark is written.
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The estimated speaking time plus half a second, but at least 2500 ms, so that very short
// sentences are not cut off.
qint64 speechWaitMs(qint64 length, int speed)
{
    const qint64 wait = Runtime::roundHalfEven(SentenceSpeech::SpeakingTimeEstimate(length, speed) + 500);
    return std::max<qint64>(wait, 2500);
}

qint64 clipWaitMs(qint64 clipMs, int intervalSecs, qint64 speechWait)
{
    // Half the interval is added to the longer of the two times: an interval of 3, a speech wait
    // of 2500 and a clip of 4000 give 1500 + 4000 = 5500.
    return static_cast<qint64>(intervalSecs) * 500 + std::max(speechWait, clipMs);
}

qint64 pauseMs(int intervalSecs, const QString &chinese, bool readChinese)
{
    // Here the whole interval counts, 3 giving 3000; time for the Chinese is added only when it is
    // read aloud.
    const qint64 interval = static_cast<qint64>(intervalSecs) * 1000;
    return readChinese ? interval + SentenceSpeech::ChineseReadingPause(chinese) : interval;
}

int progressPercent(qint64 position, qint64 count)
{
    return TextToMp3::percent(position, count);
}

int meterValue(int level)
{
    // Stretches levels 40 to 100 over the meter: 70 gives 50 and 100 gives 100. Levels up to 41
    // count as 1 and show 2, so the meter never falls to zero.
    return static_cast<int>(Runtime::roundHalfEven(std::max(level - 40, 1) / 0.6));
}

qint64 framesToMs(qint64 frames, int sampleRate)
{
    // Multiplying before dividing keeps the part below a second: 22050 frames at 44100 give 500. A
    // rate that is not positive gives 0 instead of a division by zero.
    return sampleRate > 0 ? frames * 1000 / sampleRate : 0;
}

} // namespace SceneToMp3
