#include "platform/FontWarmUp.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

// The warm-up must never hold the program at its end: whether the application object came or not, and whether
// the program finishes it early or leaves it to the destructor.
TEST(FontWarmUpTest, EndsWithOrWithoutTheApplicationBecomingReady)
{
    {
        FontWarmUp warmUp; // the program ended before its application object existed
    }
    {
        FontWarmUp warmUp;
        warmUp.finish();
        warmUp.finish(); // a second finish is harmless
    }
    {
        FontWarmUp warmUp;
        warmUp.applicationReady({ { QFont(), QStringLiteral("Hello 你好 ˈhələʊ") } });
        FontWarmUp::waitForFontconfigOfCurrent();
    }
    // With no warm-up running, nothing is waited for.
    FontWarmUp::waitForFontconfigOfCurrent();
    // Fonts still work on this thread afterwards.
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

} // namespace
