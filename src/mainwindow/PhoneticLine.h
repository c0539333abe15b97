#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <optional>

class Connection;
class TextAdvances;

// The phonetic line under the floating window's English line: each word's transcription from the word list,
// placed under its word by padding whichever line is behind with blanks of its own font.
namespace PhoneticLine {

// A letter of a word to look up: its lower-case form lies from "a" to "z". Everything else separates words.
bool isWordLetter(QChar c);

// The transcriptions of a line's words (runs of two or more letters), keyed by the word in lower case as the word
// list keeps it: each word's first entry, as a lookup of that word alone finds it. One statement and one read for
// the whole line (in slices, within SQLite's limit on parameters). No value when the read fails.
std::optional<QHash<QString, QString>> transcriptionsOf(Connection &words, const QString &line, QString *errorMessage);

// The English line and the phonetic line as shown: after each word or delimiter the shorter line is padded so
// that the next piece's transcription starts under its word. Without transcriptions (the word list could not be
// read) the English line is still laid out whole and the phonetic line holds only padding.
struct Lines
{
    QString english;
    QString phonetic;
};
Lines build(const QString &english,
    const QFont &englishFont,
    const QFont &phoneticFont,
    const std::optional<QHash<QString, QString>> &transcriptions);
// The same, with the pieces measured in (and kept by) the given advances of the two lines' fonts.
Lines build(const QString &english,
    TextAdvances &englishAdvances,
    TextAdvances &phoneticAdvances,
    const std::optional<QHash<QString, QString>> &transcriptions);

} // namespace PhoneticLine
