#include "platform/AtomicFile.h"

#include "platform/DataFolder.h"
#include "support/TempDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has ended (and been reaped), so no process runs under it now.
qint64 endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(AtomicFile, TemporariesCarryTheirProcessAndAreRecognisedByThatPatternOnly)
{
    QTemporaryDir dir;
    AtomicFile file(dir.filePath(QStringLiteral("config.ini")));
    const QString name = QFileInfo(file.temporaryPath()).fileName();
    qint64 pid = 0;
    ASSERT_TRUE(AtomicFile::isTemporaryName(name, &pid)) << name.toStdString();
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(name.startsWith(QStringLiteral(".config.ini.")));

    const struct
    {
        const char *name;
        bool ours;
    } cases[] = {
        { ".001Hello.wav.4242-1.part", true },
        { ".场景.mp3.4242-17.part", true },
        { "001Hello.wav.4242-1.part", false }, // not hidden
        { ".001Hello.wav.4242.part", false }, // no counter
        { ".001Hello.wav.4242-1.partial", false },
        { ".001Hello.wav.4242-1.part.bak", false },
        { ".001Hello.wav.x4242-1.part", false },
        { ".001Hello.wav.0-1.part", false },
        { "Marvolen.mdb.part", false }, // the start-up copy's own temporary
        { "config.ini.a8Xk2Q", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AtomicFile::isTemporaryName(QString::fromUtf8(c.name)), c.ours) << c.name;
}

TEST(AtomicFile, CopyWritesTheWholeFileOrLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Marvolen.mdb"));
    const QString target = dir.filePath(QStringLiteral("copy/Marvolen.mdb"));
    QByteArray data;
    for (int i = 0; i < 50000; ++i) // more than one buffer of the copy
        data += QByteArray::number(i);
    ASSERT_TRUE(TempDataFolder::writeFile(source, data));
    ASSERT_TRUE(TempDataFolder::writeFile(target, "old"));
    QString error;
    ASSERT_TRUE(AtomicFile::copy(source, target, &error)) << error.toStdString();
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), data);
    copy.close();

    // A source that cannot be read, or a folder that cannot be written to: the target as it was, no temporary.
    EXPECT_FALSE(AtomicFile::copy(dir.filePath(QStringLiteral("missing.mdb")), target, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.mdb"))) << error.toStdString();
    EXPECT_FALSE(AtomicFile::copy(source, dir.filePath(QStringLiteral("no/such/folder/x.mdb")), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), data);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// At start the temporaries of writers that were killed are removed from the data folder and the MP3 folder, at
// any depth; a running process's temporaries, look-alikes and files outside those folders stay.
TEST(AtomicFile, LeftoversOfEndedProcessesAreRemovedAndNothingElse)
{
    TempDataFolder data;
    QTemporaryDir home;
    QTemporaryDir outside;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QString dead = QString::number(endedProcessId());
    const QString live = QString::number(QCoreApplication::applicationPid());
    const QString mp3 = DataFolder::mp3Path();

    const QStringList removed = {
        data.filePath(QStringLiteral(".config.ini.%1-1.part").arg(dead)),
        data.filePath(QStringLiteral("Record/日常生活/Shopping/.007Can I help you.wav.%1-3.part").arg(dead)),
        mp3 + QStringLiteral("/.英语九百句.mp3.%1-2.part").arg(dead),
    };
    const QStringList kept = {
        data.filePath(QStringLiteral(".config.ini.%1-1.part").arg(live)),
        data.filePath(QStringLiteral("config.ini")),
        data.filePath(QStringLiteral("config.ini.%1-1.part").arg(dead)),
        data.filePath(QStringLiteral(".config.ini.%1.part").arg(dead)),
        data.filePath(QStringLiteral("Marvolen.mdb.part")),
        mp3 + QStringLiteral("/.lesson.mp3.%1-1.partial").arg(dead),
        mp3 + QStringLiteral("/lesson.mp3"),
        outside.filePath(QStringLiteral(".lesson.mp3.%1-1.part").arg(dead)),
    };
    for (const QString &path : removed + kept)
        ASSERT_TRUE(TempDataFolder::writeFile(path, "x")) << path.toStdString();

    QStringList gone = DataFolder::removeLeftoverTemporaries();
    gone.sort();
    QStringList expected = removed;
    expected.sort();
    EXPECT_EQ(gone, expected);
    for (const QString &path : removed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    qputenv("HOME", oldHome);
}

// Every name a file may have can be written: the temporary of a name of up to 255 bytes fits too (its name cut
// between whole characters), and a name holding "%1" or "%2" is taken as it stands.
TEST(AtomicFile, EveryNameThatFitsCanBeWrittenAndItsTemporaryIsKnown)
{
    QTemporaryDir dir;
    const QString chinese = QString(83, QChar(0x573A)) + QStringLiteral(".mp3"); // 253 bytes
    const QStringList names {
        QString(255, u'a'),
        chinese,
        QString(250, u'b') + QStringLiteral(".%1%2"),
        QStringLiteral("%1 和 %2.mp3"),
        QStringLiteral("%2%1"),
        QStringLiteral("x"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(name.toUtf8().size(), 255);
        const QString target = dir.filePath(name);
        AtomicFile file(target);
        const QString temporary = QFileInfo(file.temporaryPath()).fileName();
        EXPECT_LE(temporary.toUtf8().size(), 255);
        qint64 pid = 0;
        EXPECT_TRUE(AtomicFile::isTemporaryName(temporary, &pid));
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
        // The start of the name stays, whole characters only.
        EXPECT_TRUE(temporary.startsWith(u'.' + name.left(std::min<qsizetype>(name.size(), 70))));
        EXPECT_FALSE(temporary.contains(QChar::ReplacementCharacter));
        QString error;
        ASSERT_TRUE(file.open(&error)) << error.toStdString();
        ASSERT_TRUE(file.write(name.toUtf8()));
        ASSERT_TRUE(file.commit(&error)) << error.toStdString();
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), name.toUtf8());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), names.size()) << "no temporary left";

    // Cut and "%" temporaries of a process that has ended are cleared at start like any other.
    TempDataFolder data;
    const QString dead = QString::number(endedProcessId());
    const QString tail = u'.' + dead + QStringLiteral("-1.part");
    const QStringList leftovers {
        data.filePath(u'.' + QString(254 - tail.size(), u'a') + tail),
        data.filePath(u'.' + QString(75, QChar(0x573A)) + tail),
        data.filePath(QStringLiteral(".%1 和 %2.mp3") + tail),
    };
    for (const QString &path : leftovers) {
        ASSERT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
        ASSERT_TRUE(TempDataFolder::writeFile(path, "x")) << path.toStdString();
    }
    QStringList gone = AtomicFile::removeLeftovers({ data.path() });
    gone.sort();
    QStringList expected = leftovers;
    expected.sort();
    EXPECT_EQ(gone, expected);
}

// complete() does all but the rename: the target keeps its old data until commit(). A write that fails (here
// through the test's fault) fails the completion and the commit, leaves the target as it was and no temporary.
TEST(AtomicFile, CompleteThenCommitAndAFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.lrc"));
    const QString other = dir.filePath(QStringLiteral("a.mp3"));
    const auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    ASSERT_TRUE(TempDataFolder::writeFile(target, "old"));

    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.complete());
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_TRUE(QFileInfo::exists(file.temporaryPath()));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contents(target), QByteArray("new"));

    AtomicFile::setFaultForTesting([target](const QString &path) {
        return path == target ? ENOSPC : 0;
    });
    AtomicFile failing(target);
    AtomicFile passing(other);
    ASSERT_TRUE(failing.open());
    ASSERT_TRUE(passing.open());
    EXPECT_FALSE(failing.write("newer"));
    EXPECT_TRUE(passing.write("mp3"));
    AtomicFile::setFaultForTesting({});
    EXPECT_EQ(failing.error(), ENOSPC);
    QString error;
    EXPECT_FALSE(failing.complete(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("磁盘空间不足"))) << error.toStdString();
    EXPECT_FALSE(failing.commit());
    EXPECT_FALSE(QFileInfo::exists(failing.temporaryPath()));
    EXPECT_EQ(contents(target), QByteArray("new"));
    ASSERT_TRUE(passing.commit());
    EXPECT_EQ(contents(other), QByteArray("mp3"));
}

TEST(AtomicFile, WritebackOnTheWayChangesNothingAReaderSees)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("long.mp3"));
    AtomicFile file(target);
    // Before the file is open it does nothing.
    file.startWriteback();
    ASSERT_TRUE(file.open());
    QByteArray expected;
    for (int i = 0; i < 3; ++i) {
        const QByteArray part(1 << 20, char('a' + i));
        ASSERT_TRUE(file.write(part));
        expected += part;
        file.startWriteback();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // A header written over the start afterwards, as the MP3 encoder does.
    ASSERT_TRUE(file.writeAt(0, "HEAD"));
    expected.replace(0, 4, "HEAD");
    ASSERT_TRUE(file.commit());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_FALSE(QFileInfo::exists(file.temporaryPath()));
}

} // namespace
