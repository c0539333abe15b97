#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(IniFile, ReadTable)
{
    const QString content = QStringLiteral("; settings\n"
                                           "[Options]\n"
                                           "RepeatTimes=3\n"
                                           "  Spaced Key  =  padded value  \n"
                                           "Empty=\n"
                                           "[Scene]\r\n"
                                           "Big=课文\\初一课文\r\n"
                                           "[options]\n"
                                           "RepeatTimes=99\n"
                                           "Later=only in the second copy\n");
    struct Case
    {
        const char *section;
        const char *key;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "Options", "RepeatTimes", QStringLiteral("3") },
        { "options", "repeattimes", QStringLiteral("3") }, // names match in any letter case
        { "OPTIONS", "Spaced Key", QStringLiteral("  padded value  ") }, // the raw value; callers trim
        { "Options", "Empty", QString() },
        { "Scene", "Big", QStringLiteral("课文\\初一课文") }, // CRLF lines read as well
        { "Options", "Later", std::nullopt }, // only the first section of a name counts
        { "Options", "Missing", std::nullopt },
        { "Nowhere", "RepeatTimes", std::nullopt },
        { "Options", "; settings", std::nullopt },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IniFile::value(content, QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.expected)
            << c.section << "/" << c.key;
    }
}

TEST(IniFile, WriteKeepsOtherLinesAndPlacesNewKeysInTheirSection)
{
    const QString content = QStringLiteral("; keep me\n[Options]\nA=1\n\n[TTS]\nSpeed=140\n");
    QString out = IniFile::withValue(content, QStringLiteral("options"), QStringLiteral("a"), QStringLiteral("2"));
    EXPECT_EQ(out, QStringLiteral("; keep me\n[Options]\na=2\n\n[TTS]\nSpeed=140\n"));
    out = IniFile::withValue(content, QStringLiteral("Options"), QStringLiteral("B"), QStringLiteral("x"));
    EXPECT_EQ(out, QStringLiteral("; keep me\n[Options]\nA=1\nB=x\n\n[TTS]\nSpeed=140\n"));
    out = IniFile::withValue(content, QStringLiteral("Desktop"), QStringLiteral("Text"), QStringLiteral("你好"));
    EXPECT_EQ(out, QStringLiteral("; keep me\n[Options]\nA=1\n\n[TTS]\nSpeed=140\n[Desktop]\nText=你好\n"));
    EXPECT_EQ(IniFile::withValue(QString(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V")),
        QStringLiteral("[S]\nK=V\n"));
}

TEST(IniFile, FileWritesAreAtomicAndRefuseLineBreaks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    EXPECT_EQ(IniFile::read(path, QStringLiteral("Options"), QStringLiteral("A")), QString()); // no file
    ASSERT_TRUE(IniFile::write(path, QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("1")));
    ASSERT_TRUE(IniFile::write(path, QStringLiteral("Options"), QStringLiteral("B"), QStringLiteral("2")));
    QString error;
    EXPECT_FALSE(IniFile::write(path, QStringLiteral("Options"), QStringLiteral("C"), QStringLiteral("x\ny"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(IniFile::write(path, QStringLiteral("Op]tions"), QStringLiteral("C"), QStringLiteral("x")));
    EXPECT_EQ(IniFile::read(path, QStringLiteral("Options"), QStringLiteral("C")), QString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("config.ini") }); // no temporaries
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Options]\nA=1\nB=2\n"));
}

TEST(IniFile, EveryChangeToTheFileIsSeenByTheNextRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const auto writeOutside = [&path](const QByteArray &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    const QString options = QStringLiteral("Options");
    const QString speed = QStringLiteral("Speed");
    writeOutside("[Options]\nSpeed=140\n");
    EXPECT_EQ(IniFile::read(path, options, speed), QStringLiteral("140"));
    EXPECT_EQ(IniFile::read(path, options, speed), QStringLiteral("140"));
    // Our own write of a value of the same length.
    ASSERT_TRUE(IniFile::write(path, options, speed, QStringLiteral("160")));
    EXPECT_EQ(IniFile::read(path, options, speed), QStringLiteral("160"));
    // Another program's edit in place.
    writeOutside("[Options]\nSpeed=90\n");
    EXPECT_EQ(IniFile::read(path, options, speed), QStringLiteral("90"));
    // Removed, then a file of another name read in between.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(IniFile::read(path, options, speed), QString());
    writeOutside("[Options]\nSpeed=200\n");
    EXPECT_EQ(IniFile::read(dir.filePath(QStringLiteral("other.ini")), options, speed), QString());
    EXPECT_EQ(IniFile::read(path, options, speed), QStringLiteral("200"));
}

} // namespace
