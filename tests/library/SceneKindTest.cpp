/*
 * Runs a table of big scene names through the SceneKind functions and compares the kind, the
 * stored name and whether the scene has an entry for the whole of it. The text up to the first
 * backslash settles all three, so the cases vary what stands before and after it.
 */
#include "library/SceneKind.h"

#include <gtest/gtest.h>

namespace {

using SceneKind::Kind;

TEST(SceneKindTest, TheKindIsToldByThePrefixOnly)
{
    struct Case
    {
        QString big;
        Kind kind;
        QString stored;
        bool whole;
    };
    // The stored name loses its prefix for Lesson and MyText but keeps it for RecordedVoice. One
    // prefix at most is taken off, so a second one stays in the name.
    const Case cases[] = {
        { QStringLiteral("英语九百句"), Kind::Ordinary, QStringLiteral("英语九百句"), true },
        { QStringLiteral("课文\\初一课文"), Kind::Lesson, QStringLiteral("初一课文"), false },
        { QStringLiteral("自定义\\Tom's words"), Kind::MyText, QStringLiteral("Tom's words"), true },
        { QStringLiteral("真人语音\\日常对话"), Kind::RecordedVoice, QStringLiteral("真人语音\\日常对话"), false },
        // Marks inside a name, or without their backslash, leave an ordinary scene.
        { QStringLiteral("我的课文\\笔记"), Kind::Ordinary, QStringLiteral("我的课文\\笔记"), true },
        { QStringLiteral("老师自定义\\课文\\一"), Kind::Ordinary, QStringLiteral("老师自定义\\课文\\一"), true },
        { QStringLiteral("自定义词组"), Kind::Ordinary, QStringLiteral("自定义词组"), true },
        { QStringLiteral("课文"), Kind::Ordinary, QStringLiteral("课文"), true },
        // The first prefix decides, whatever follows it.
        { QStringLiteral("自定义\\课文\\一"), Kind::MyText, QStringLiteral("课文\\一"), true },
        { QStringLiteral("课文\\真人语音\\一"), Kind::Lesson, QStringLiteral("真人语音\\一"), false },
        { QString(), Kind::Ordinary, QString(), true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SceneKind::kindOf(c.big), c.kind) << c.big.toStdString();
        EXPECT_EQ(SceneKind::storedName(c.big), c.stored) << c.big.toStdString();
        EXPECT_EQ(SceneKind::hasWholeBigScene(c.big), c.whole) << c.big.toStdString();
    }
    // Both parts count: the big scene must be of a kind that has the entry, and the small name
    // must match exactly, without a leading blank.
    EXPECT_TRUE(SceneKind::isWholeBigScene(QStringLiteral("英语九百句"), QStringLiteral("全部")));
    EXPECT_FALSE(SceneKind::isWholeBigScene(QStringLiteral("真人语音\\日常对话"), QStringLiteral("全部")));
    EXPECT_FALSE(SceneKind::isWholeBigScene(QStringLiteral("英语九百句"), QStringLiteral(" 全部")));
}

} // namespace
