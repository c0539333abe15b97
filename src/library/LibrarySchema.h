#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class Connection;

// The tables of the three library databases, their version rows and the SQL function they need.
namespace LibrarySchema {

enum class Library
{
    Main, // SceneLibraryDatabase: Marvolen.mdb
    VoiceText, // VoiceTextDatabase: Mvl2.mdb
    MyText // CustomLibraryDatabase: MyText.mdb
};

inline constexpr char MainLibraryFile[] = "Marvolen.mdb";
inline constexpr char MainLibraryUpdateFile[] = "Marvolen.mvl";
inline constexpr char VoiceTextFile[] = "Mvl2.mdb";
inline constexpr char MyTextFile[] = "MyText.mdb";
inline constexpr char MyTextUpdateFile[] = "MyText.mvl";

// The big-scene name that marks a version row of SmallScene.
inline const QString VersionBigScene = QStringLiteral("版本号");
// The lowest data versions the program accepts without replacing or flagging the file.
inline const QString MainLibraryMinimumVersion = QStringLiteral("4.6.0");
inline const QString VoiceTextMinimumVersion = QStringLiteral("5.0.0");
inline const QString MyTextCurrentVersion = QStringLiteral("4.5.0");

// The sample rows a delivered learner's library carries and a carry-over leaves behind.
inline const QString SampleBigScene = QStringLiteral("Dorvan经典口号");
inline const QString SampleSmallScene = QStringLiteral("经典口号");
inline const QString SampleBookType = QStringLiteral("样例");
inline const QString SampleTopic = QStringLiteral("A Mistake");

// Creates every table of the library on an open, empty database (TempSentence included for the main library).
bool create(Connection &connection, Library library, QString *errorMessage = nullptr);

// Checks that an open library has every table and column of the delivered schema (TempSentence apart, which is
// made when it is missing). A file without them, an empty (0-byte) file among them, fails with a message that
// names the file (fileName, else the connection's path) and what is missing.
bool checkSchema(
    Connection &connection, Library library, QString *errorMessage = nullptr, const QString &fileName = {});

// Creates the indexes of the delivered schema that an older file lacks (the SmallScene rows by big and small
// scene). An index changes no row and no query's answer, only how fast the rows are found.
bool createIndexes(Connection &connection, QString *errorMessage = nullptr);

// Creates the empty TempSentence table when it is missing.
bool createTempSentence(Connection &connection, QString *errorMessage = nullptr);

// Registers the SQL functions the program's queries use: unscramble(blob) turns a scrambled column back into
// its plain text (so a search can match the plain text, case-insensitively, with LIKE).
bool registerFunctions(Connection &connection, QString *errorMessage = nullptr);

// The data version of the first version row, or nullopt when there is none (or no SmallScene table).
std::optional<QString> readVersion(Connection &connection, QString *errorMessage = nullptr);
// Adds a version row.
bool writeVersion(Connection &connection, const QString &version, QString *errorMessage = nullptr);

// Compares dotted versions part by part as whole numbers ("4.10.0" is above "4.6.0", "5.0" is "5.0.0").
// Returns <0, 0 or >0. A part that is not a number counts as 0.
int compareVersions(const QString &a, const QString &b);
// Whether version is present, made of numbers and at least minimum.
bool isAtLeast(const std::optional<QString> &version, const QString &minimum);

} // namespace LibrarySchema
