/*
 * Tests the settings file config.ini from single values up to whole-file repair, and also the text
 * form of numbers and the autostart entry. The settings tests work in a temporary data folder, go
 * through ReadIni, WriteIni and CheckSettingsFile, and compare the raw bytes on disk where reading
 * back would hide a difference. ScriptedPrompt records the notices instead of a person seeing
 * them. A failed write is remembered beyond the call, so tests that depend on that memory clear it
 * with ForgetSettingsWriteFailure.
 */
#include "platform/AutoStart.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "startup/ModPublic.h"
#include "support/FullDisk.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

using namespace ModPublic;

namespace {

TEST(ReadWriteIni, MissingReadsEmptyAndValuesAreTrimmedOfBlanksOnly)
{
    TempDataFolder temp;
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes")), QString()); // no file yet
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes"), QStringLiteral("  5  ")));
    // Section and key are found in another letter case than they were written in, and the ordinary
    // blanks around the 5 are gone.
    EXPECT_EQ(ReadIni(QStringLiteral("options"), QStringLiteral("REPEATTIMES")), QStringLiteral("5"));
    ASSERT_TRUE(WriteIni(QStringLiteral("Scene"), QStringLiteral("Big"), QStringLiteral("\t英语九百句\u3000")));
    // The tab in front and the wide Chinese blank at the end are part of the value; a general
    // whitespace trim would remove both.
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), QStringLiteral("\t英语九百句\u3000"));
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Small")), QString());
    EXPECT_EQ(ReadIni(QStringLiteral("Nowhere"), QStringLiteral("Big")), QString());
}

TEST(ReadWriteIni, LengthLimitsApplyOnWholeCharacters)
{
    TempDataFolder temp;
    const QString ascii = QString(130, QLatin1Char('a'));
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Long"), ascii));
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("Long")), QString(127, QLatin1Char('a')));

    // 70 Chinese characters: 128 of them would be written, but only 63 whole ones fit in 127 bytes.
    const QString chinese = QString(70, QChar(0x4E2D));
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Chinese"), chinese));
    // Each character counts as two bytes, so 63 take 126 and a 64th would need byte 128. It is
    // dropped whole, not split.
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("Chinese")), QString(63, QChar(0x4E2D)));

    // One ASCII letter first shifts the boundary: 1 + 63 * 2 = 127 bytes exactly.
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Mixed"), QLatin1Char('x') + chinese));
    EXPECT_EQ(
        ReadIni(QStringLiteral("Options"), QStringLiteral("Mixed")), QLatin1Char('x') + QString(63, QChar(0x4E2D)));

    // The write limit counts characters, not bytes: 128 of these 200 are stored. The file is read
    // directly because ReadIni would return only 63 of them. The line end in the expected text
    // proves that no 129th character follows.
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Cut"), QString(200, QChar(0x4E2D))));
    QFile f(temp.filePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains(QStringLiteral("Cut=") + QString(128, QChar(0x4E2D)) + QLatin1Char('\n')));
}

TEST(ReadWriteIni, ValueWithLineBreakIsRefusedAndNothingIsLost)
{
    TempDataFolder temp;
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("1")));
    // Stored as given, the second line would be read as a section header of its own the next time.
    EXPECT_FALSE(WriteIni(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("2\r\n[Evil]")));
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(ReadIni(QStringLiteral("Evil"), QStringLiteral("A")), QString());
}

TEST(SingleText, SevenSignificantDigitsInTheCLocale)
{
    // Trailing zeros are dropped, so 400 has no decimal point. Seven digits still fit in plain
    // form, while 12345678 has eight and is rounded to 1.234568E+07. Negative zero and NaN both
    // come out as "0".
    const std::pair<double, const char *> cases[] = {
        { 8000.0 / 15, "533.3333" },
        { 344.85, "344.85" },
        { 2000.0 / 15, "133.3333" },
        { -3200, "-3200" },
        { 400, "400" },
        { 0.5, "0.5" },
        { 1.0 / 3, "0.3333333" },
        { 1234567, "1234567" },
        { 12345678, "1.234568E+07" },
        { 0.000015, "1.5E-05" },
        { -0.0, "0" },
        { std::nan(""), "0" },
    };
    const QLocale before;
    // German writes a decimal comma, so a conversion that followed the default locale would fail
    // here. The default belongs to the whole process and is put back after the loop.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto &[value, text] : cases)
        EXPECT_EQ(SingleText(value), QLatin1String(text)) << value;
    QLocale::setDefault(before);
}

// Returns the bytes as stored, so encoding and line ends take part in the comparison. A file that
// cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file carried over in GBK reads as GBK; the first write keeps the original beside it and writes UTF-8.
TEST(SettingsFileCheck, GbkFileIsCarriedOverWithTheOriginalKept)
{
    TempDataFolder temp;
    ScriptedPrompt prompt;
    const QString path = SettingsFilePath();
    const QByteArray gbk = CodePage::toAnsi(QStringLiteral("[Scene]\r\nBig=英语九百句\r\nSmall=问候语\r\n"));
    // The rest of the test means something only if the decoder takes these bytes for GBK.
    ASSERT_EQ(IniFile::decode(gbk).encoding, IniFile::Encoding::Gbk);
    ASSERT_TRUE(TempDataFolder::writeFile(path, gbk));
    EXPECT_FALSE(CheckSettingsFile());
    EXPECT_EQ(ReadIni(QStringLiteral("Scene"), QStringLiteral("Big")), QStringLiteral("英语九百句"));
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Speed"), QStringLiteral("150")));
    EXPECT_EQ(fileBytes(path + QStringLiteral(".gbk")), gbk);
    // The new section goes to the end and takes over the CR LF line ends of the old text.
    EXPECT_EQ(QString::fromUtf8(fileBytes(path)),
        QStringLiteral("[Scene]\r\nBig=英语九百句\r\nSmall=问候语\r\n[Options]\r\nSpeed=150\r\n"));
    // Now UTF-8: later writes keep no further copies.
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Speed"), QStringLiteral("160")));
    // The list must match exactly, so a second kept copy under whatever name would show up.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files),
        (QStringList { QStringLiteral("config.ini"), QStringLiteral("config.ini.gbk") }));
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// A file that is not a settings file is set aside (kept whole) and the starter settings take its place, with one
// short notice; it is never appended to. A good file is left alone.
TEST(SettingsFileCheck, BrokenFilesAreSetAsideAndReplacedByTheStarterSettings)
{
    const QByteArray starter = "[Options]\nReadAloud=1\nRepeatTimes=3\n";
    // The NUL row gives its length, 22 bytes of text plus 3 NULs, because the array would
    // otherwise end at the first NUL. The last row fills up the same 22 bytes to exactly
    // 1,048,576, which is still accepted, so the limit itself is allowed.
    const struct
    {
        const char *name;
        QByteArray content;
        bool broken;
    } cases[] = {
        { "empty", QByteArray(), true },
        { "NUL bytes", QByteArray("[Options]\nReadAloud=1\n\0\0\0", 25), true },
        { "neither UTF-8 nor GBK", QByteArray("[Options]\nA=\xFF\xFE\xFD\x80\n"), true },
        { "over 1 MB", "[Options]\nReadAloud=1\n" + QByteArray(2 * 1024 * 1024, ';'), true },
        { "UTF-8", QByteArray("[Scene]\nBig=日常生活\n"), false },
        { "exactly 1 MB", "[Options]\nReadAloud=0\n" + QByteArray(1024 * 1024 - 22, ';'), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder temp;
        ScriptedPrompt prompt;
        // The check copies the starter settings from the shared folder, so they must be there
        // before it runs.
        ASSERT_TRUE(TempDataFolder::writeFile(temp.sharePath() + QStringLiteral("/starter/config.ini"), starter));
        const QString path = SettingsFilePath();
        ASSERT_TRUE(TempDataFolder::writeFile(path, c.content));
        if (c.broken) {
            // Before the check, the file reads as empty, and keys are never added to junk.
            EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("ReadAloud")), QString());
            // The empty file is left out: the refusal to write is expected only where there is
            // content to protect.
            if (!c.content.isEmpty()) {
                EXPECT_FALSE(WriteIni(QStringLiteral("Options"), QStringLiteral("Speed"), QStringLiteral("150")));
                // The refused write above was provoked on purpose and must not be reported later
                // as a real one.
                ForgetSettingsWriteFailure();
            }
        }
        // True means that the file was replaced, not that it is good.
        EXPECT_EQ(CheckSettingsFile(), c.broken);
        if (c.broken) {
            EXPECT_EQ(fileBytes(path + QStringLiteral(".bad")), c.content);
            EXPECT_EQ(fileBytes(path), starter);
            EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes")), QStringLiteral("3"));
            ASSERT_EQ(prompt.shown().size(), 1);
            EXPECT_TRUE(prompt.shown().first().text.contains(QStringLiteral("config.ini.bad")));
        } else {
            EXPECT_EQ(fileBytes(path), c.content);
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad")));
            EXPECT_TRUE(prompt.shown().isEmpty());
        }
    }

    // A second broken file never replaces the first one set aside.
    TempDataFolder temp;
    ScriptedPrompt prompt;
    ASSERT_TRUE(TempDataFolder::writeFile(SettingsFilePath() + QStringLiteral(".bad"), "first"));
    ASSERT_TRUE(TempDataFolder::writeFile(SettingsFilePath(), "\xFF\xFF"));
    // No starter file was put into this folder, and the broken file is still set aside and
    // reported as such.
    EXPECT_TRUE(CheckSettingsFile());
    EXPECT_EQ(fileBytes(SettingsFilePath() + QStringLiteral(".bad")), QByteArray("first"));
    // With ".bad" taken, the next free name is used, here ".bad.1".
    EXPECT_EQ(fileBytes(SettingsFilePath() + QStringLiteral(".bad.1")), QByteArray("\xFF\xFF"));
}

// On a full disk every key of a save fails and the settings file stays as it was; the learner is told once a run.
TEST(ReadWriteIni, FullDiskFailsTheWriteKeepsTheFileAndIsReportedOncePerRun)
{
    TempDataFolder temp;
    ScriptedPrompt prompt;
    // A failure remembered from an earlier test would make the counts below wrong.
    ForgetSettingsWriteFailure();
    FullDisk disk(FullDisk::Kind::FileSizeLimit);
    const QByteArray old = "[Options]\nRepeatTimes=3\nReadAloud=1\nSpeed=140\n";
    ASSERT_TRUE(TempDataFolder::writeFile(SettingsFilePath(), old));
    ASSERT_TRUE(disk.fill());
    // Two saves of two keys give four failed writes. The first report shows the notice and returns
    // true; the second returns false, though new failures have come in since.
    for (int save = 0; save < 2; ++save) {
        EXPECT_FALSE(WriteIni(QStringLiteral("Options"), QStringLiteral("RepeatTimes"), QStringLiteral("5")));
        EXPECT_FALSE(WriteIni(QStringLiteral("Options"), QStringLiteral("Speed"), QStringLiteral("150")));
        EXPECT_EQ(ReportSettingsWriteFailure(), save == 0);
    }
    disk.release();
    EXPECT_EQ(fileBytes(SettingsFilePath()), old);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown().first().text.contains(QStringLiteral("config.ini")))
        << prompt.shown().first().text.toStdString();
    // Hidden files are listed too, so a half-written temporary file left by a failed save would be
    // found.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("config.ini") });
    // With room again the save succeeds and nothing more is shown.
    EXPECT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Speed"), QStringLiteral("150")));
    EXPECT_FALSE(ReportSettingsWriteFailure());
    ForgetSettingsWriteFailure();
}

TEST(AutoRun, WritesAndRemovesTheUsersAutostartEntry)
{
    QTemporaryDir config;
    // The variable is changed for the whole process, so its value is kept and restored at the end.
    // A null array means it was not set, and it is then removed rather than set to empty text.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_FALSE(AutoStart::isEnabled());
    ASSERT_TRUE(SetAutoRun());
    EXPECT_TRUE(AutoStart::isEnabled());
    QFile f(AutoStart::entryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Exec=\""));
    ASSERT_TRUE(ClearAutoRun());
    EXPECT_FALSE(AutoStart::isEnabled());
    EXPECT_TRUE(ClearAutoRun()); // removing what is not there is no failure

    // A folder that cannot be made is reported, not shown as on.
    qputenv("XDG_CONFIG_HOME", "/proc/marvolen-no-such-place");
    QString error;
    // Nothing can be created under /proc, not even by root, so this fails whoever runs the test.
    EXPECT_FALSE(SetAutoRun(&error));
    EXPECT_FALSE(error.isEmpty());
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}

TEST(AutoRun, ExecArgumentIsQuotedForAnyPath)
{
    EXPECT_EQ(AutoStart::quotedExecArgument(QStringLiteral("/opt/my apps/marvolen")),
        QStringLiteral("\"/opt/my apps/marvolen\""));
    // The dollar sign, the double quote and the backquote each get two backslashes in the file.
    // The quoting rule for Exec asks for one, and desktop entry strings escape that backslash once
    // more.
    EXPECT_EQ(AutoStart::quotedExecArgument(QStringLiteral("/a/$x\"`b")), QStringLiteral("\"/a/\\\\$x\\\\\"\\\\`b\""));
}

} // namespace
