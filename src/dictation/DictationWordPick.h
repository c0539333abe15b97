#pragma once

#include <QPointF>
#include <QString>
#include <QStringView>

class QLabel;

// Picking the English word under the mouse in the dictation window, for the dictionary window. Positions are
// character indexes of the text, so Chinese or full-width text before a word does not shift it.
namespace DictationWordPick {

// The characters that end a word here: blank ( ) , . ! : ; - " ? CR LF and the digits. Letters, the apostrophe,
// "/", "<", ">", the underscore, tabs and every character above ASCII (Chinese text) belong to the word.
bool IsDelimiter(quint8 c);

// The word around the character at charPos, cut before its first double-byte character: "word中文" gives "word",
// "中文word" gives nothing. A delimiter under charPos, a word of one letter and a position outside the text give
// nothing.
QString GetWord(QStringView text, qsizetype charPos);

// The character of a plain-text label under point (in the label's own coordinates), laid out as the label draws
// its text (font, margins, alignment, word wrap); -1 when the point is over no character.
qsizetype CharacterAt(const QLabel &label, QPointF point);

} // namespace DictationWordPick
