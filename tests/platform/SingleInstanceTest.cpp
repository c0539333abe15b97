#include "platform/SingleInstance.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SingleInstance, SecondHolderIsNotFirstUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    EXPECT_TRUE(first->isFirst());
    {
        SingleInstance second(dir.path());
        EXPECT_FALSE(second.isFirst());
    }
    first.reset();
    SingleInstance third(dir.path());
    EXPECT_TRUE(third.isFirst());
}

// A copy that is killed leaves its lock file behind; the next copy starts as the first all the same.
TEST(SingleInstance, LockOfAKilledCopyIsTakenOver)
{
    QTemporaryDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        SingleInstance held(dir.path());
        const char state = held.isFirst() ? 'y' : 'n';
        if (::write(ready[1], &state, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(state, 'y');
    EXPECT_FALSE(SingleInstance(dir.path()).isFirst());

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(QFile::exists(SingleInstance(dir.path()).lockPath()));
    EXPECT_TRUE(SingleInstance(dir.path()).isFirst());
}

// A lock file that is a link elsewhere is not followed: the program does not take another file's lock.
TEST(SingleInstance, LinkedLockFileIsNotFollowed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    const QString lockPath = SingleInstance(dir.path()).lockPath();
    ASSERT_TRUE(QFile::remove(lockPath));
    ASSERT_TRUE(QFile::link(target, lockPath));
    EXPECT_FALSE(SingleInstance(dir.path()).isFirst());
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
