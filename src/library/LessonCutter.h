#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Cuts a lesson text into the English sentences that are played one by one, and stores them in TempSentence.
namespace LessonCutter {

// The sentences of a lesson text, in text order. A line break is any of CR LF, LF or CR. End marks ! . ; ?
// and line ends close a sentence; an ASCII colon drops what came before it (a speaker's name); the first
// double-byte character of a line ends the line's useful part (a full-width colon drops the part too); the
// cutting stops at a sentence that begins with "new word" (blanks collapsed, any letter case). Parts are
// trimmed of blanks and double quotes; parts shorter than two characters are dropped.
QStringList cutLesson(const QString &text);

// The lesson text up to its word list: everything before the first line that begins (after blanks) with "new word"
// in any letter case and with any number of blanks between the two words; the whole text when no line does. A
// "new word" inside a sentence does not count.
QString textBeforeWordList(const QString &text);

// Replaces the contents of TempSentence (creating the table when it is missing) with the given sentences, in one
// transaction: on failure the table keeps its previous rows. English is stored scrambled as it stands.
bool replaceTempSentence(Connection &cnMain,
    const QStringList &sentences,
    const QString &smallScene,
    const QString &bigScene,
    QString *errorMessage = nullptr);

} // namespace LessonCutter
