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

// Number of rows a query returns.
int count(Connection &connection, const QString &sql, const QVariantList &parameters = {});

} // namespace LibraryFixtures
