#pragma once

#include <QString>

// The lines of a shown dialogue, one sentence pair a line, each ending in CR LF (model positions: CR LF counts as
// two characters).
namespace DialogueLines {

struct Span
{
    qsizetype start = 0; // 0-based model position of the line's first character
    qsizetype length = 0; // without the line break
};

// The line that holds the caret (0-based model position): the caret at a line's first position, anywhere in it
// or at its end (just before its CR LF) belongs to that line. The empty line after the text's final line break
// is no line of its own: the caret there, as after a click below the last line, belongs to the last line.
Span lineAt(const QString &text, qsizetype caret);

// The 0-based number of the line that starts at or holds a 0-based model position.
qsizetype lineNumberAt(const QString &text, qsizetype pos);
// The line with a 0-based number (clamped to the last line); an empty span for an empty text.
Span lineSpan(const QString &text, qsizetype number);

// One sentence pair: an English line and its Chinese line.
struct Pair
{
    QString english;
    QString chinese;
    bool operator==(const Pair &) const = default;
};

} // namespace DialogueLines
