#pragma once

#include "platform/database/Connection.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <optional>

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

// The same, keeping what the word list said about each word (its transcription, or that it has none), so that a
// sentence reads only the words it has not met before. The kept words are dropped whenever the word list may have
// changed since they were read: another connection, the connection closed or opened again, a row written through
// it, a change committed by any other connection or program (Connection::contentMark); while no mark can be taken
// (a transaction open, the file in write-ahead-log mode) every word is read afresh. At most kLimit words are kept;
// past that the store starts afresh.
class TranscriptionCache
{
public:
    static constexpr qsizetype kLimit = 4096;

    std::optional<QHash<QString, QString>> transcriptionsOf(
        Connection &words, const QString &line, QString *errorMessage);

    qsizetype size() const { return m_known.size(); }

private:
    const Connection *m_words = nullptr;
    Connection::ContentMark m_mark;
    QHash<QString, std::optional<QString>> m_known;
};

// The English line and the phonetic line as shown: after each word or delimiter the shorter line is padded so
// that the next piece's transcription starts under its word. Without transcriptions (the word list could not be
// read) the English line is still laid out whole and the phonetic line holds only padding.
struct Lines
{
    QString english;
    QString phonetic;
    std::optional<qreal> englishAdvance;
    std::optional<qreal> phoneticAdvance;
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
