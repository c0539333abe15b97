/*
 * Finds which character of a label lies under the mouse and which English word surrounds it.
 * CharacterAt lays the label's text out a second time with QTextLayout, because QLabel has no
 * public call that maps a point to a character. Its index, unless it is -1, is what GetWord takes;
 * GetWord scans with IsDelimiter as the rule for where a word ends. No state is kept between
 * calls.
 */
#include "dictation/DictationWordPick.h"

#include "mainwindow/WordAtCursor.h"
#include "platform/CodePage.h"
#include "startup/ModPublic.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace DictationWordPick {

bool IsDelimiter(quint8 c)
{
    // The floating window's word ends, and the digits besides.
    return (c >= '0' && c <= '9') || WordAtCursor::IsDelimiter(c);
}

QString GetWord(QStringView text, qsizetype charPos)
{
    const QString word = ModPublic::GetWordAtChar(text, charPos, &IsDelimiter);
    const auto chinese = std::find_if(word.cbegin(), word.cend(), [](QChar c) {
        return CodePage::isDoubleByte(c);
    });
    // Chinese characters are no delimiters, so "word中文" comes back whole from the scan; the search
    // stops at index 4 and "word" remains.
    return word.first(chinese - word.cbegin());
}

qsizetype CharacterAt(const QLabel &label, QPointF point)
{
    const QString text = label.text();
    if (text.isEmpty())
        return -1;
    // The rectangle the label draws its text into.
    QRectF area = label.contentsRect();
    const int margin = label.margin();
    area.adjust(margin, margin, -margin, -margin);
    const int indent = label.indent();
    if (indent > 0)
        area.adjust(indent, 0, 0, 0);
    const Qt::Alignment align = QStyle::visualAlignment(label.layoutDirection(), label.alignment());

    QTextLayout layout(text, label.font());
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(label.font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // The leading goes above each line, the first too, and the sum is rounded up: a leading of
        // 0.4 starts the first line at 1.
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    // Alignment moves the block as a whole: text 40 high in an area of 60 starts 10 lower when
    // centred, 20 lower at the bottom.
    qreal top = area.top();
    if (align & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (align & Qt::AlignBottom)
        top += area.height() - height;
    const QPointF at(point.x() - area.left(), point.y() - top);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (at.y() < line.y() || at.y() >= line.y() + line.height())
            continue;
        // The text's own extent on the line, wherever the alignment puts it.
        const qreal left = line.cursorToX(line.textStart());
        const qreal right = line.cursorToX(line.textStart() + line.textLength());
        if (at.x() < std::min(left, right) || at.x() >= std::max(left, right))
            return -1;
        return line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
    }
    return -1;
}

} // namespace DictationWordPick
