/*
 * Drives the settings, whole-file, WAV and MP3 writers through one table of callbacks, each
 * against a target that already holds known bytes. A round keeps a fixed order: seed the target,
 * fill the disk, write, release the space, then inspect the message, the bytes and the folder. A
 * second test makes the same settings change in an ordinary folder, which shows that its failure
 * in the first comes from the missing room and not from its arguments.
 */
#include "support/FullDisk.h"

#include "SoundTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/Mp3Encoder.h"
#include "platform/sound/Mp3StreamWriter.h"
#include "platform/sound/PullAudioSink.h"
#include "platform/sound/WaveFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

// A settings file of 29 values, as a learner's would be after a few saves.
QByteArray learnersSettings()
{
    QByteArray text = "[Options]\n";
    // Key3 becomes 21 and Key28, the last line, 196: the tests change the first and can check the
    // second as a neighbour that must survive.
    for (int i = 0; i < 29; ++i)
        text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\n";
    return text;
}

// Every writer that replaces a file of the learner's, on a disk with no room left: each reports the failure, and
// the old file stays byte for byte with no temporary beside it.
TEST(FullDisk, NoWriterReplacesAFileWhenTheDiskIsFull)
{
    // The source sound lives outside the disk under test and is written before any limit applies,
    // so a failure can only concern the target.
    QTemporaryDir inputs;
    const QString wav = inputs.filePath(QStringLiteral("in.wav"));
    ASSERT_TRUE(writeSecondOfSound(wav));

    struct Writer
    {
        const char *name;
        const char *target;
        std::function<bool(const QString &target, QString *error)> write;
    };
    const Writer writers[] = {
        { "settings value",
            "config.ini",
            [](const QString &target, QString *error) {
                return IniFile::write(
                    target, QStringLiteral("Options"), QStringLiteral("Key3"), QStringLiteral("9"), error);
            } },
        { "whole file",
            "MyText.txt",
            [](const QString &target, QString *error) {
                return DataFolder::writeFileAtomically(target, QByteArray(4096, 'n'), error);
            } },
        { "WAV file",
            "001Hello.wav",
            [&wav](const QString &target, QString *error) {
                return WaveFile::write(target, *WaveFile::read(wav), 22050, 16, 1, error);
            } },
        { "joined WAV",
            "joined.wav",
            [&wav](const QString &target, QString *error) {
                return WaveFile::join({ wav, wav }, target, error);
            } },
        { "MP3 from WAV",
            "lesson.mp3",
            [&wav](const QString &target, QString *error) {
                return Mp3Encoder::encodeFile(wav, target, Mp3Settings {}, error);
            } },
        { "MP3 of the mix",
            "scene.mp3",
            [&wav](const QString &target, QString *error) {
                SoundMixer mixer;
                PullAudioSink sink(mixer);
                ClipPlayer clip(mixer);
                Mp3StreamWriter writer(mixer);
                // Opening comes before playing so that the recording covers the clip's start. A
                // clip that cannot play also returns false but leaves error unfilled, so the later
                // check for the target's name still tells it from a full disk.
                if (!writer.open(target, Mp3Settings {}, error) || !clip.play(wav))
                    return false;
                // Nothing is recorded until frames are pulled through the mixer. The result of
                // render is not looked at, so a write that fails during it has to come out through
                // close.
                sink.render(22050);
                return writer.close(error);
            } },
    };

    for (const FullDisk::Kind kind : { FullDisk::Kind::SmallTmpfs, FullDisk::Kind::FileSizeLimit }) {
        for (const Writer &w : writers) {
            SCOPED_TRACE(std::string(FullDisk::name(kind)) + ": " + w.name);
            // A new disk for each writer keeps one writer's leftovers out of the next one's
            // listing.
            FullDisk disk(kind);
            if (!disk.isReady())
                continue; // no right to mount here: the file-size limit stands for the full disk
            const QString target = disk.filePath(QString::fromLatin1(w.target));
            const QByteArray old = learnersSettings();
            // The old file must be in place before fill takes the remaining room.
            ASSERT_TRUE(writeBytes(target, old));
            ASSERT_TRUE(disk.fill());
            QString error;
            const bool written = w.write(target, &error);
            // Released before the checks, so that reading back and listing do not run under the
            // condition being tested.
            disk.release();
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.contains(QString::fromLatin1(w.target))) << error.toStdString();
            EXPECT_EQ(readBytes(target), old);
            QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
            // The filler belongs to the disk fixture, not to the writer. Removing a name that is
            // not in the list does nothing, so this works whether or not the file exists.
            left.removeAll(QStringLiteral("filler"));
            EXPECT_EQ(left, QStringList { QString::fromLatin1(w.target) });
        }
    }
}

// With room, the same writers replace the file and leave no temporary.
TEST(FullDisk, WritersReplaceTheFileWhenThereIsRoom)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("config.ini"));
    ASSERT_TRUE(writeBytes(target, learnersSettings()));
    ASSERT_TRUE(IniFile::write(target, QStringLiteral("Options"), QStringLiteral("Key3"), QStringLiteral("9")));
    EXPECT_EQ(IniFile::read(target, QStringLiteral("Options"), QStringLiteral("Key3")), QStringLiteral("9"));
    EXPECT_EQ(IniFile::read(target, QStringLiteral("Options"), QStringLiteral("Key28")), QStringLiteral("196"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("config.ini") });
}

} // namespace
