#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A rewrite keeps every line it does not change byte for byte, and new lines take the file's own line break.
TEST(IniFile, RewriteKeepsLineBreaksAndValuesEndingInCr)
{
    const struct
    {
        const char *name;
        QString content;
        QString expected;
    } cases[] = {
        { "CRLF file", QStringLiteral("[Options]\r\nA=1\r\n"), QStringLiteral("[Options]\r\nA=1\r\nB=2\r\n") },
        { "CRLF file without a last break",
            QStringLiteral("[Options]\r\nA=1"),
            QStringLiteral("[Options]\r\nA=1\r\nB=2\r\n") },
        { "value ending in CR",
            QStringLiteral("[Options]\nA=x\r\r\nC=y\r"),
            QStringLiteral("[Options]\nA=x\r\r\nC=y\r\r\nB=2\n") },
        { "mixed breaks",
            QStringLiteral("[Options]\nA=1\r\n\n[TTS]\r\nSpeed=1\n"),
            QStringLiteral("[Options]\nA=1\r\nB=2\n\n[TTS]\r\nSpeed=1\n") },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IniFile::withValue(c.content, QStringLiteral("Options"), QStringLiteral("B"), QStringLiteral("2")),
            c.expected)
            << c.name;
    }
    // The CR that is no part of a line break belongs to the value.
    const QString crValue = QStringLiteral("[Options]\nA=x\r\r\nC=y\r");
    EXPECT_EQ(IniFile::value(crValue, QStringLiteral("Options"), QStringLiteral("A")), QStringLiteral("x\r"));
    EXPECT_EQ(IniFile::value(crValue, QStringLiteral("Options"), QStringLiteral("C")), QStringLiteral("y\r"));
    EXPECT_EQ(IniFile::withValue(crValue, QStringLiteral("Options"), QStringLiteral("C"), QStringLiteral("z")),
        QStringLiteral("[Options]\nA=x\r\r\nC=z"));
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

// A value the file cannot hold (a NUL would make the whole file one the reader refuses; half a surrogate pair has no
// UTF-8 form; a value that would grow the file past its limit) is refused and the file stays byte for byte; every
// other control character is held and read back as it was written.
TEST(IniFile, AValueTheFileCannotHoldIsRefusedAndTheFileStaysAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QString section = QStringLiteral("Scene");
    ASSERT_TRUE(IniFile::write(path, section, QStringLiteral("Big"), QStringLiteral("英语九百句")));
    ASSERT_TRUE(IniFile::write(path, section, QStringLiteral("Small"), QStringLiteral("问候语")));
    const auto bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();

    const QString refused[] = {
        QStringLiteral("坏") + QChar(0) + QStringLiteral("名"),
        QString(1, QChar(0)),
        QStringLiteral("a") + QChar(0xD800),
        QChar(0xDC00) + QStringLiteral("b"),
        QString(IniFile::MaxFileBytes, u'x'),
    };
    for (const QString &value : refused) {
        SCOPED_TRACE(value.left(8).toStdString());
        QString error;
        EXPECT_FALSE(IniFile::write(path, section, QStringLiteral("Big"), value, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(IniFile::write(path, section, QStringLiteral("New"), value));
        EXPECT_EQ(bytes(), before);
    }
    EXPECT_FALSE(IniFile::write(path, QStringLiteral("Sce") + QChar(0), QStringLiteral("Big"), QStringLiteral("x")));
    EXPECT_FALSE(IniFile::write(path, section, QStringLiteral("B") + QChar(0), QStringLiteral("x")));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(IniFile::encodingOf(path), IniFile::Encoding::Utf8);
    EXPECT_EQ(IniFile::read(path, section, QStringLiteral("Big")), QStringLiteral("英语九百句"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("config.ini") });

    const QString held[] = {
        QStringLiteral("铃\x07声"),
        QStringLiteral("\x01\x02\x1b[0m\x7f"),
        QStringLiteral("a\tb\x0b\x0c"),
        QStringLiteral("\u0085\u2028\u2029\uFEFF"),
        QStringLiteral("😀") + QStringLiteral("\x1f"),
    };
    for (const QString &value : held) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(IniFile::write(path, section, QStringLiteral("Big"), value));
        EXPECT_EQ(IniFile::encodingOf(path), IniFile::Encoding::Utf8);
        EXPECT_EQ(IniFile::read(path, section, QStringLiteral("Big")), value);
        EXPECT_EQ(IniFile::read(path, section, QStringLiteral("Small")), QStringLiteral("问候语"));
        ASSERT_TRUE(IniFile::write(path, section, QStringLiteral("Small"), QStringLiteral("问候语")));
    }
}

// A settings file that cannot be read is never replaced by a file holding only the value being written.
TEST(IniFile, UnreadableFileIsNotWrittenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    // A folder in its place stands for a file this process may not read (the tests may run as root).
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/keep")));
    EXPECT_EQ(IniFile::encodingOf(path), IniFile::Encoding::Unreadable);
    QString error;
    EXPECT_FALSE(IniFile::write(path, QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("1"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("config.ini"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/keep")).isDir());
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
