/*
 * Checks that limitNameComponent joins a stem and a suffix into a name of at most 255 UTF-8 bytes.
 * When the two are too long together, the stem loses whole characters from its end and the suffix
 * stays complete.
 */
#include "platform/NameComponent.h"

#include <gtest/gtest.h>

namespace {

TEST(NameComponent, LongNamesAreCutToTheByteLimitBetweenWholeCharacters)
{
    // After "ab", 84 of these reach 254 bytes, so a bare e would still fit; the case fails if the
    // cut falls between the letter and its accent.
    const QString accented = QStringLiteral("e\u0301"); // e and a combining acute accent: one character, 3 bytes
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the BMP: a surrogate pair, 4 bytes
    const struct
    {
        const char *name;
        QString stem;
        QString suffix;
        // The suffix's bytes come off the limit first: ".mp3" leaves 251, which holds 83
        // three-byte characters (249), giving 253 in all.
        QString expected;
    } cases[] = {
        { "short name kept", QStringLiteral("001Hello"), QStringLiteral(".wav"), QStringLiteral("001Hello.wav") },
        { "ASCII at the limit", QString(255, QLatin1Char('a')), QString(), QString(255, QLatin1Char('a')) },
        { "ASCII cut",
            QString(300, QLatin1Char('a')),
            QStringLiteral(".wav"),
            QString(251, QLatin1Char('a')) + ".wav" },
        { "Chinese: 85 whole characters", QString(100, QChar(0x8BFE)), QString(), QString(85, QChar(0x8BFE)) },
        { "Chinese with a suffix",
            QString(100, QChar(0x8BFE)),
            QStringLiteral(".mp3"),
            QString(83, QChar(0x8BFE)) + ".mp3" },
        { "accent stays with its letter",
            QStringLiteral("ab") + accented.repeated(100),
            QString(),
            QStringLiteral("ab") + accented.repeated(84) },
        { "surrogate pair never split",
            QStringLiteral("abc") + emoji.repeated(70),
            QString(),
            QStringLiteral("abc") + emoji.repeated(63) },
    };
    for (const auto &c : cases) {
        const QString cut = limitNameComponent(c.stem, c.suffix);
        EXPECT_EQ(cut, c.expected) << c.name;
        EXPECT_LE(cut.toUtf8().size(), 255) << c.name;
    }
}

} // namespace
