#include "mainwindow/WordAtCursor.h"

#include "platform/CodePage.h"
#include "platform/Runtime.h"
#include "startup/ModPublic.h"

#include <QFontMetricsF>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace {

bool isAscii(QChar c)
{
    return c.unicode() >= 1 && c.unicode() < 128;
}

// The character whose cell holds point (relative to the text's top left, as on the one-line label the control
// mirrors): the nearest line, then the character under x on it. The text is laid out here rather than read from
// the control's own layout, which a hidden control does not keep up to date.
qint64 characterAt(const QString &text, const QFont &font, QPointF point)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();
    const qsizetype index =
        lineHeight > 0 ? std::clamp<qsizetype>(static_cast<qsizetype>(point.y() / lineHeight), 0, lines.size() - 1) : 0;
    qint64 lineStart = 0;
    for (qsizetype i = 0; i < index; ++i)
        lineStart += lines.at(i).size() + 1;
    QTextLayout layout(lines.at(index), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid())
        return lineStart;
    return lineStart + line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
}

} // namespace

bool WordAtCursor::IsDelimiter(quint8 c)
{
    switch (c) {
    case ' ':
    case '(':
    case ')':
    case ',':
    case '.':
    case '!':
    case ':':
    case ';':
    case '-':
    case '"':
    case '?':
    case 13:
    case 10:
        return true;
    default:
        return false;
    }
}

qint64 WordAtCursor::Return_Offset(QTextEdit *control, double X, double Y)
{
    if (!control)
        return -1;
    const qint64 tx = std::max<qint64>(1, Runtime::roundHalfEven(Runtime::twipsPerPixelX()));
    const qint64 ty = std::max<qint64>(1, Runtime::roundHalfEven(Runtime::twipsPerPixelY()));
    const qint64 px = Runtime::roundHalfEven(X) / tx;
    const qint64 py = Runtime::roundHalfEven(Y) / ty;
    const QString text = control->toPlainText();
    if (text.isEmpty())
        return -1;
    return characterAt(text, control->font(), QPointF(static_cast<qreal>(px), static_cast<qreal>(py)));
}

QString WordAtCursor::GetWord(const QString &text, qint64 pos)
{
    if (pos < 0 || pos >= text.size())
        return QString();
    // The word list works on the GBK bytes of the text, the pointer on its characters: curly quotes, accented
    // letters and Chinese text before the word take two bytes each.
    const QString raw = ModPublic::GetWordAtPos(text, CodePage::ansiOffset(text, pos), &IsDelimiter);
    // Only the English letters count: the run of single-byte characters from the first one on, so a word
    // directly after a curly quote or Chinese text is still found, and one directly before them ends there.
    const auto first = std::find_if(raw.cbegin(), raw.cend(), isAscii);
    const auto last = std::find_if_not(first, raw.cend(), isAscii);
    const QString word(first, last - first);
    return word.size() < 2 ? QString() : word;
}

QString WordAtCursor::GetWord(QTextEdit *control, qint64 pos)
{
    return control ? GetWord(control->toPlainText(), pos) : QString();
}
