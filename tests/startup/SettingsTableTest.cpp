/*
 * Guards the table of settings keys from two sides. The first tests read the program's own source
 * as text and search it with patterns, so the source tree must be present at the compiled-in path
 * when they run. The accessor tests store raw text under a real key in a temporary folder and read
 * it back through several accessors, which shows where their rules differ. Text that an accessor
 * cannot use comes back as no value rather than as zero.
 */
#include "startup/Settings.h"
#include "support/TempDataFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// An unreadable file gives empty text, in which no pattern matches. The header test therefore
// asserts that its text is not empty before searching it.
QString sourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The text without its line comments, so that a comment naming a call is no call.
QString withoutComments(const QString &text)
{
    // The cut runs from the slashes to the end of the line, even when they stand inside a string
    // literal. Block comments stay and are searched like code.
    static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    return QString(text).remove(comment);
}

QString sourceFolder()
{
    return QStringLiteral(MARVOLEN_SOURCE_DIR "/src");
}

// Every key the table's header defines is in the table, and no two keys name the same setting (the file matches
// section and key names without regard to letter case).
TEST(SettingsTable, HoldsEveryKeyItDefinesOnce)
{
    const QString header = sourceText(sourceFolder() + QStringLiteral("/startup/Settings.h"));
    ASSERT_FALSE(header.isEmpty());
    // The two groups capture the section and the key name. The raw string needs its own delimiter
    // because the pattern itself contains a closing parenthesis followed by a quote.
    static const QRegularExpression definition(
        QString::fromUtf8(R"re(inline constexpr Key \w+\s*\{\s*"([^"]+)",\s*"([^"]+)")re"));
    QSet<QString> defined;
    for (const QRegularExpressionMatch &m : definition.globalMatch(header))
        defined.insert((m.captured(1) + QLatin1Char('/') + m.captured(2)).toLower());
    // If the way keys are written changed, the pattern would find few or none; this lower bound
    // makes that visible.
    ASSERT_GT(defined.size(), 60);

    QSet<QString> inTable;
    for (const Settings::Key *key : Settings::all()) {
        const QString id = (Settings::section(*key) + QLatin1Char('/') + Settings::name(*key)).toLower();
        // The check comes before the insert because a set would silently swallow the second entry.
        EXPECT_FALSE(inTable.contains(id)) << id.toStdString() << " twice";
        inTable.insert(id);
    }
    // Equality works both ways: it fails for a key defined but not listed and for one listed but
    // not found in the header.
    EXPECT_EQ(inTable, defined);
}

// The program reads and writes the settings file only through the table's keys: the section-and-key functions
// beneath the table are called nowhere else, and no other file defines a key of its own.
TEST(SettingsTable, TheSettingsFileIsReachedOnlyThroughTheTable)
{
    const QSet<QString> settingsLayer { QStringLiteral("startup/Settings.cpp"),
        QStringLiteral("startup/SettingsFile.cpp"),
        QStringLiteral("startup/ModPublic.h"),
        QStringLiteral("platform/IniFile.h"),
        QStringLiteral("platform/IniFile.cpp") };
    // The functions count only with an opening parenthesis after them, but that includes
    // declarations as well as calls. QSettings counts wherever the name appears.
    static const QRegularExpression iniCall(
        QStringLiteral(R"(\b(ReadIni|WriteIni|IniFile::(read|write|value|withValue))\s*\(|\bQSettings\b)"));
    static const QRegularExpression keyDefinition(QStringLiteral(R"(\bKey\s+\w+\s*\{\s*")"));
    int files = 0;
    QDirIterator it(
        sourceFolder(), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 skips the slash after the folder, which leaves a form like
        // "startup/Settings.cpp" that the set above can match.
        const QString relative = path.mid(sourceFolder().size() + 1);
        const QString text = withoutComments(sourceText(path));
        ++files;
        if (!settingsLayer.contains(relative)) {
            const QRegularExpressionMatch call = iniCall.match(text);
            EXPECT_FALSE(call.hasMatch()) << relative.toStdString() << ": " << call.captured(0).toStdString();
        }
        // Only the table's header is excused here; the other files of the settings layer may read
        // and write but not define keys.
        if (relative != QLatin1String("startup/Settings.h")) {
            EXPECT_FALSE(keyDefinition.match(text).hasMatch()) << relative.toStdString() << " defines a key";
        }
    }
    // A wrong source folder would give no files and so no failures; the lower bound catches that.
    EXPECT_GT(files, 100);
}

TEST(SettingsAccessors, NumbersAreConvertedOnceRoundedHalfToEven)
{
    TempDataFolder data;
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. A number
    // outside the signed 32-bit range gives no value instead of wrapping or being cut to the
    // limit.
    const struct
    {
        const char *stored;
        std::optional<qint64> number;
    } cases[] = {
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "12", 12 },
        { " 7 ", 7 },
        { "2.5", 2 },
        { "3.5", 4 },
        { "-1.5", -2 },
        { "1e1", 10 },
        { "2147483647", 2147483647 },
        { "2147483648", std::nullopt },
        { "-2147483649", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(Settings::write(Settings::Mp3Rate, QString::fromLatin1(c.stored)));
        EXPECT_EQ(Settings::wholeNumber(QString::fromLatin1(c.stored)), c.number);
        EXPECT_EQ(Settings::number(Settings::Mp3Rate), c.number);
    }
    ASSERT_TRUE(Settings::write(Settings::Mp3Rate, QStringLiteral("12.4")));
    EXPECT_EQ(Settings::numberClamped(Settings::Mp3Rate, -10, 10), 10);
    // 12.4 is first rounded to 12. Clamping then brings it down to 10, while this form refuses it.
    EXPECT_EQ(Settings::numberWithin(Settings::Mp3Rate, -10, 10), std::nullopt);
    // The upper bound is included and is compared after rounding: 12.4 itself would lie outside 0
    // to 12.
    EXPECT_EQ(Settings::numberWithin(Settings::Mp3Rate, 0, 12), 12);
    EXPECT_EQ(Settings::decimalNumber(Settings::Mp3Rate), 12.4);
    // Read strictly as written, a fraction is no whole number and 64 bits are kept.
    EXPECT_EQ(Settings::writtenWhole(Settings::Mp3Rate), std::nullopt);
    ASSERT_TRUE(Settings::write(Settings::Mp3Rate, QStringLiteral("-99999999999")));
    EXPECT_EQ(Settings::writtenWhole(Settings::Mp3Rate), -99999999999);
    // The same stored text is too large for the 32-bit form, though writtenWhole has just returned
    // it in full.
    EXPECT_EQ(Settings::number(Settings::Mp3Rate), std::nullopt);
    ASSERT_TRUE(Settings::write(Settings::Mp3Rate, QStringLiteral("x")));
    // Clamping applies to numbers only; text that is none does not turn into one of the bounds.
    EXPECT_EQ(Settings::numberClamped(Settings::Mp3Rate, -10, 10), std::nullopt);
    EXPECT_EQ(Settings::decimalNumber(Settings::Mp3Rate), std::nullopt);
}

TEST(SettingsAccessors, ColoursAreWholeNumbersUpToWhite)
{
    TempDataFolder data;
    // 16777215 is 0xFFFFFF, the highest colour accepted, and one more gives no value. Fractions
    // are rounded as for other numbers, so 12582912.4 gives 12582912.
    const struct
    {
        const char *stored;
        std::optional<quint32> colour;
    } cases[] = {
        { "", std::nullopt },
        { "blue", std::nullopt },
        { "0", 0u },
        { "255", 255u },
        { "16777215", 0xFFFFFFu },
        { "16777216", std::nullopt },
        { "-1", std::nullopt },
        { "12582912.4", 12582912u },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Settings::write(Settings::SmallWinBackColor, QString::fromLatin1(c.stored)));
        EXPECT_EQ(Settings::colour(Settings::SmallWinBackColor), c.colour) << c.stored;
    }
}

TEST(SettingsAccessors, SwitchesReadAsTheirKindSays)
{
    TempDataFolder data;
    // "1.0" separates the three readings: as text it is not "1", so isOn is false and switchValue
    // has no value, yet as a number it is 1 and countsAsOn is true. "2" is a number other than 1
    // and is off in both of the first two.
    const struct
    {
        const char *stored; // nullptr: missing
        bool on; // isOn: "1", the default "" when missing
        bool countsAsOn; // read as a number: 1 or no number at all
        std::optional<bool> value; // "1" or "0"
    } cases[] = {
        { nullptr, false, true, std::nullopt },
        { "1", true, true, true },
        { "0", false, false, false },
        { " 1 ", true, true, true },
        { "1.0", false, true, std::nullopt },
        { "2", false, false, std::nullopt },
        { "yes", false, true, std::nullopt },
        { "True", false, true, std::nullopt },
        { "-1", false, false, std::nullopt },
        { "", false, true, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // Each case gets its own folder, so a missing key is really missing and no value from
        // another case is read.
        TempDataFolder fresh;
        if (c.stored) {
            ASSERT_TRUE(Settings::write(Settings::DispTips, QString::fromLatin1(c.stored)));
        }
        EXPECT_EQ(Settings::isOn(Settings::DispTips), c.on);
        EXPECT_EQ(Settings::countsAsOn(Settings::DispTips), c.countsAsOn);
        EXPECT_EQ(Settings::switchValue(Settings::DispTips), c.value);
    }
    // A missing switch with a default of its own takes it; a stored one is on only as "1".
    EXPECT_TRUE(Settings::isOn(Settings::Mp3SongWords));
    ASSERT_TRUE(Settings::write(Settings::Mp3SongWords, QStringLiteral("yes")));
    // The default stands in for a missing key only; if unusable text fell back to it as well, this
    // would be true.
    EXPECT_FALSE(Settings::isOn(Settings::Mp3SongWords));
}

} // namespace
