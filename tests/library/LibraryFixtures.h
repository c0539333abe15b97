#pragma once

#include "platform/database/Connection.h"

#include <QString>

// Small library databases for tests, written by the same code that builds the starter library.
namespace LibraryFixtures {

// A main library: "英语九百句" with the small scenes "问候语" (three sentences) and "告别"; the big scene tag
// marks which copy a test sees. An empty version writes no version row.
bool makeMainLibrary(const QString &path, const QString &version, const QString &tag);
// A voice-and-text database with one book of two lessons, one recorded-voice sentence and a word.
bool makeVoiceText(const QString &path, const QString &version);
// A learner's library with the delivered samples; with learnerRows also a scene, sentences and an article of
// the learner's own.
bool makeMyText(const QString &path, const QString &version, bool samples, bool learnerRows);

// A recorded-voice set: its big and small scene with the clip file in the main library, its sentences with clip
// bounds in the voice-and-text database (no recorded voice ships; tests make their own).
bool addVoiceSet(Connection &mainLibrary, Connection &voiceText, const QString &clipFile);

// Names that break careless code, as the trap libraries below carry them.
namespace Trap {
inline const QString MainBig = QStringLiteral("Tom's \"Best\" Day"); // apostrophe and double quotes
inline const QString MainSmall = QStringLiteral("It's 上\\下"); // apostrophe and a backslash
inline const QString EmptySmall = QStringLiteral("没有句子"); // a scene without sentences
inline const QString RowlessSmall = QStringLiteral("没有分数行"); // sentences but no SmallScene row
inline const QString NullSmall = QStringLiteral("空列 "); // a trailing blank; every marks column Null
inline const QString VoiceBig = QStringLiteral("真人语音\\英语九百句英音");
inline const QString VoiceSample = QStringLiteral("问候语"); // a sample scene: its marks are in the main library
inline const QString VoiceOther = QStringLiteral("O'Brien's 对话"); // marks in the voice-and-text library
// A book named like a main big scene, which also has a small scene named like the book's lesson.
inline const QString Book = QStringLiteral("英语九百句");
inline const QString Lesson = QStringLiteral("Lesson 1 \"Hi\" ");
inline const QString SampleBook = QStringLiteral("初一课文");
inline const QString SampleLesson = QStringLiteral("UNIT 1 Hello! Nice to meet you!");
inline const QString OwnBig = QStringLiteral("日记"); // an own big scene named like an article type
inline const QString OwnBigBlank = QStringLiteral("日记 "); // the same with a trailing blank: another scene
inline const QString OwnSmall = QStringLiteral("Mary's \\ note");
} // namespace Trap

// Paths of the trap libraries, in one folder.
struct TrapLibraries
{
    QString main;
    QString voiceText;
    QString myText;
    QString oldVoiceText; // version 4.0.0: its SmallScene table has no marks columns
};
// Writes the trap libraries (main, voice-and-text, learner's and an old voice-and-text library) into folder.
// Every name of Trap is in them; the texts are scrambled where the schema scrambles. Marks rows hold known
// values: the main scene MaxMarks 80, Times 2; the own scene Marks 75; the rest are Null.
bool makeTrapLibraries(const QString &folder, TrapLibraries *paths);

// Three empty libraries of the current schema in folder (main.db, voice.db, own.db), opened into main, voiceText
// and myText.
bool makeEmptyLibraries(const QString &folder, Connection &main, Connection &voiceText, Connection &myText);

// Rows for the library tree whose names collide on purpose: a main big scene called "课文", a book named like a
// main big scene, the learner's big scenes named like a main big scene and like the group "情景对话", an article
// type named "课文", a name with an apostrophe, and a recorded-voice set whose name holds "真人语音" only in its
// middle. Lessons are stored out of their order numbers; the main library also holds an old book "旧课本".
bool addCollidingNames(Connection &main, Connection &voiceText, Connection &myText);

// Number of rows a query returns.
int count(Connection &connection, const QString &sql, const QVariantList &parameters = {});

} // namespace LibraryFixtures
