#include "editor/DialogueLines.h"

#include <algorithm>

namespace DialogueLines {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Start of the line that holds pos: just after the nearest CR LF that ends at or before pos.
qsizetype lineStart(const QString &text, qsizetype pos)
{
    if (pos < 2)
        return 0;
    const qsizetype found = text.lastIndexOf(LineBreak, pos - 2);
    return found < 0 ? 0 : found + 2;
}

} // namespace

Span lineAt(const QString &text, qsizetype caret)
{
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = lineStart(text, caret);
    // Past the final line break: the last line is meant.
    if (start == text.size() && start >= 2 && text.endsWith(LineBreak))
        start = lineStart(text, start - 2);
    const qsizetype end = text.indexOf(LineBreak, start);
    return { start, (end < 0 ? text.size() : end) - start };
}

qsizetype lineNumberAt(const QString &text, qsizetype pos)
{
    const Span line = lineAt(text, pos);
    return QStringView(text).left(line.start).count(LineBreak);
}

Span lineSpan(const QString &text, qsizetype number)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < number; ++i) {
        const qsizetype next = text.indexOf(LineBreak, start);
        if (next < 0 || next + 2 >= text.size())
            break;
        start = next + 2;
    }
    return lineAt(text, start);
}

} // namespace DialogueLines
