#include "platform/AutoStart.h"
#include "startup/ModPublic.h"
#include "support/TempDataFolder.h"

#include <QFile>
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
    EXPECT_EQ(ReadIni(QStringLiteral("options"), QStringLiteral("REPEATTIMES")), QStringLiteral("5"));
    ASSERT_TRUE(WriteIni(QStringLiteral("Scene"), QStringLiteral("Big"), QStringLiteral("\t英语九百句\u3000")));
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
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("Chinese")), QString(63, QChar(0x4E2D)));

    // One ASCII letter first shifts the boundary: 1 + 63 * 2 = 127 bytes exactly.
    ASSERT_TRUE(WriteIni(QStringLiteral("Options"), QStringLiteral("Mixed"), QLatin1Char('x') + chinese));
    EXPECT_EQ(
        ReadIni(QStringLiteral("Options"), QStringLiteral("Mixed")), QLatin1Char('x') + QString(63, QChar(0x4E2D)));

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
    EXPECT_FALSE(WriteIni(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("2\r\n[Evil]")));
    EXPECT_EQ(ReadIni(QStringLiteral("Options"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(ReadIni(QStringLiteral("Evil"), QStringLiteral("A")), QString());
}

TEST(SingleText, SevenSignificantDigitsInTheCLocale)
{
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
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto &[value, text] : cases)
        EXPECT_EQ(SingleText(value), QLatin1String(text)) << value;
    QLocale::setDefault(before);
}

TEST(AutoRun, WritesAndRemovesTheUsersAutostartEntry)
{
    QTemporaryDir config;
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
    EXPECT_EQ(AutoStart::quotedExecArgument(QStringLiteral("/a/$x\"`b")), QStringLiteral("\"/a/\\\\$x\\\\\"\\\\`b\""));
}

} // namespace
