#include "platform/SingleInstance.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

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

} // namespace
