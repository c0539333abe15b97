#pragma once

#include <QString>

class QTextEdit;

// Finding the word under the mouse on the floating window's English line: the character under a point of the
// line's hidden text box, and the English word around it, as the dictionary looks it up.
class WordAtCursor
{
public:
    // The 0-based character index of control's text under (X, Y), twips relative to the control (as to the label
    // it mirrors); the nearest line when Y lies beside the text; -1 for an empty control.
    static qint64 Return_Offset(QTextEdit *control, double X, double Y);
    // The English word around character index pos of the text ("" when there is none or it has one letter).
    static QString GetWord(QTextEdit *control, qint64 pos);
    static QString GetWord(const QString &text, qint64 pos);
    // The bytes that end a word on the floating window: blank ( ) , . ! : ; - " ? CR LF.
    static bool IsDelimiter(quint8 c);
};
