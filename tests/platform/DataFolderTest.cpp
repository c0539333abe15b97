/*
 * Runs DataFolder's functions on temporary folders and checks the paths, file contents and
 * leftovers that result. Constructing a TempDataFolder is what points DataFolder at such a folder,
 * so it comes first in the tests that write files. The environment belongs to the whole process,
 * which is why the test that changes it directly saves the values beforehand and writes them back
 * at its end.
 */
#include "platform/DataFolder.h"

#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so comparing with a non-empty text also proves that
// the file is there.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DataFolder, EnvironmentChoosesTheFolders)
{
    TempDataFolder temp;
    // The expected value is cleaned too, because path() returns a cleaned path and the comparison
    // is by text.
    EXPECT_EQ(DataFolder::path(), QDir::cleanPath(temp.path()));
    EXPECT_EQ(DataFolder::filePath(QStringLiteral("config.ini")),
        QDir::cleanPath(temp.path()) + QStringLiteral("/config.ini"));
    EXPECT_EQ(DataFolder::sharePath(), QDir::cleanPath(temp.sharePath()));
}

TEST(DataFolder, DefaultsToXdgDataHome)
{
    const QByteArray old = qgetenv("MARVOLEN_HOME");
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qunsetenv("MARVOLEN_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
    EXPECT_EQ(DataFolder::path(), QStringLiteral("/tmp/xdg-data/marvolen"));
    qputenv("MARVOLEN_HOME", old);
    // A null value means the variable was not set, so it is removed again instead of being left
    // behind as an empty one.
    if (oldXdg.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldXdg);
}

TEST(DataFolder, LayOutCopiesStarterFilesButNeverOverwritesTheLearners)
{
    TempDataFolder temp;
    ASSERT_TRUE(TempDataFolder::writeFile(temp.sharePath() + QStringLiteral("/starter/Marvolen.mdb"), "starter"));
    ASSERT_TRUE(TempDataFolder::writeFile(temp.sharePath() + QStringLiteral("/starter/music/a.mid"), "tune"));
    // The database exists on both sides with different contents and the tune only among the
    // starter files, so the contents read back tell a kept file from a copied one.
    ASSERT_TRUE(TempDataFolder::writeFile(temp.filePath(QStringLiteral("Marvolen.mdb")), "learner"));

    QString error;
    ASSERT_TRUE(DataFolder::layOut(&error)) << error.toStdString();
    EXPECT_EQ(readAll(temp.filePath(QStringLiteral("Marvolen.mdb"))), QByteArray("learner"));
    EXPECT_EQ(readAll(temp.filePath(QStringLiteral("music/a.mid"))), QByteArray("tune"));
    for (const char *sub : { "voice", "music", "Record" })
        EXPECT_TRUE(QDir(temp.filePath(QString::fromLatin1(sub))).exists()) << sub;
    // A finished copy leaves no ".part" file beside the file it made.
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("music/a.mid.part"))));
}

// The earlier settings writer's temporaries ("config.ini." and six random letters) beside config.ini are removed at
// start with the other leftovers; anything else of a like name stays, and so does a link and what it leads to.
TEST(DataFolder, OldSettingsTemporariesAreRemovedAndNothingElse)
{
    TempDataFolder temp;
    QTemporaryDir outside;
    // These stand in sorted order, capital Q before small a, because the list of removed paths is
    // sorted by character code before it is compared with this one.
    const QStringList removed = {
        temp.filePath(QStringLiteral("config.ini.QWERTY")),
        temp.filePath(QStringLiteral("config.ini.aBcDeF")),
    };
    const QStringList kept = {
        temp.filePath(QStringLiteral("config.ini")),
        temp.filePath(QStringLiteral("config.ini.bad")),
        temp.filePath(QStringLiteral("config.ini.gbk")),
        temp.filePath(QStringLiteral("config.ini.bad.1")),
        temp.filePath(QStringLiteral("config.ini.a8Xk2Q")), // a digit: not the writer's
        temp.filePath(QStringLiteral("config.ini.aBcDeFg")),
        temp.filePath(QStringLiteral("xconfig.ini.aBcDeF")),
        temp.filePath(QStringLiteral("music/config.ini.aBcDeF")), // not beside config.ini
        outside.filePath(QStringLiteral("config.ini.aBcDeF")),
    };
    for (const QString &path : removed + kept)
        ASSERT_TRUE(TempDataFolder::writeFile(path, "x")) << path.toStdString();
    // The link and the folder below both carry six letters, so their names alone would qualify;
    // they stay because they are not regular files. The link's target is also in the kept list,
    // which would expose a removal that followed the link.
    const QString link = temp.filePath(QStringLiteral("config.ini.LiNkEd"));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("config.ini.aBcDeF")), link));
    ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("config.ini.FoLdEr"))));

    QStringList gone = DataFolder::removeLeftoverTemporaries();
    gone.sort();
    EXPECT_EQ(gone, removed);
    for (const QString &path : removed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("config.ini.FoLdEr"))).isDir());
}

TEST(DataFolder, AtomicWriteReplacesWholeFile)
{
    TempDataFolder temp;
    const QString file = temp.filePath(QStringLiteral("config.ini"));
    ASSERT_TRUE(DataFolder::writeFileAtomically(file, "old"));
    // The second write is longer than the first and goes to an existing file, so it has to replace
    // it and not fail because the name is taken.
    ASSERT_TRUE(DataFolder::writeFileAtomically(file, "new content"));
    EXPECT_EQ(readAll(file), QByteArray("new content"));
    QString error;
    // The parent folders do not exist and are not created: the write returns false and fills in
    // the error text.
    EXPECT_FALSE(DataFolder::writeFileAtomically(temp.filePath(QStringLiteral("missing/dir/x")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
