#include "platform/RichTextBox.h"

#include "platform/TextPositions.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    viewport()->setMouseTracking(true);
    // The highlight of the line being read must stay visible while the learner works in another control.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

RichTextBox::~RichTextBox() = default;

QString RichTextBox::text() const
{
    QString out;
    out.reserve(document()->characterCount() + document()->blockCount());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin())
            out += QStringLiteral("\r\n");
        out += b.text();
    }
    // A line separator inside a paragraph (Shift+Enter) is one position in both counts.
    out.replace(QChar::LineSeparator, u'\n');
    return out;
}

void RichTextBox::setText(const QString &modelText)
{
    setPlainText(TextPositions::toDocumentText(modelText));
}

namespace {

// The first character of a text that a box keeps otherwise: a break other than CR LF (a lone CR or LF, U+2029,
// the frame marks U+FDD0 and U+FDD1) or a line separator U+2028; -1 when the text is kept as it is.
qsizetype firstChangeToKeep(QStringView text, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Only these characters change; everything else (letters, and Chinese above U+2029) is kept.
        if ((c > u'\r' && c < 0x2028) || (c > 0x2029 && c != 0xFDD0 && c != 0xFDD1) || (c < u'\r' && c != u'\n'))
            continue;
        // A CR with its LF is kept; every other of them is changed.
        if (c != u'\r' || i + 1 >= text.size() || text[i + 1] != u'\n')
            return i;
        ++i;
    }
    return -1;
}

// The text as a box keeps it, changed from first on (the first change to keep, at or after 0).
QString keptFrom(const QString &modelText, qsizetype first)
{
    const QStringView text(modelText);
    QString out;
    out.reserve(modelText.size() + 16);
    qsizetype from = 0;
    for (qsizetype i = first; i >= 0; i = firstChangeToKeep(text, from)) {
        // The stretch before the change goes over whole.
        out += text.sliced(from, i - from);
        const char16_t c = text[i].unicode();
        qsizetype length = 1;
        if (c == QChar::LineSeparator) {
            out += u'\n';
        } else {
            out += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                length = 2;
        }
        from = i + length;
    }
    out += text.sliced(from);
    return out;
}

} // namespace

QString RichTextBox::textAsKept(const QString &modelText)
{
    // Most texts already end every line in CR LF and hold none of the other breaks: kept as they are, after one
    // look at each character. Otherwise the scan goes on from the first change, writing as it goes.
    const qsizetype first = firstChangeToKeep(modelText);
    return first < 0 ? modelText : keptFrom(modelText, first);
}

qsizetype RichTextBox::textLength() const
{
    const QTextDocument *doc = document();
    return toModel(doc->characterCount() - 1);
}

qsizetype RichTextBox::toModel(qsizetype documentPos) const
{
    const QTextDocument *doc = document();
    documentPos = std::clamp<qsizetype>(documentPos, 0, doc->characterCount() - 1);
    // Every block break before the position is a CR LF in the model: one position more each.
    return documentPos + doc->findBlock(int(documentPos)).blockNumber();
}

namespace {

// Converts model positions to document positions over a document's blocks: a model position is its block's
// document position plus the block's number (one CR LF more for every block before it). The first position, and
// any before the last one, finds its block by a binary search; ascending positions walk on from the block of the
// last one, so a pass over the text visits each block once.
class BlockWalk
{
public:
    explicit BlockWalk(const QTextDocument &doc)
        : m_doc(doc)
        , m_modelLength(doc.characterCount() - 1 + doc.blockCount() - 1)
    { }

    qsizetype toDocument(qsizetype modelPos)
    {
        modelPos = std::clamp<qsizetype>(modelPos, 0, m_modelLength);
        if (!m_block.isValid() || m_block.position() + m_number > modelPos)
            find(modelPos);
        for (QTextBlock next = m_block.next(); next.isValid() && next.position() + m_number + 1 <= modelPos;
             next = m_block.next()) {
            m_block = next;
            ++m_number;
        }
        const qsizetype lineLength = m_block.length() - 1;
        // Between the CR and the LF of a break: the break.
        return m_block.position() + std::min(modelPos - (m_block.position() + m_number), lineLength);
    }

private:
    // The last block whose model start is at or before modelPos.
    void find(qsizetype modelPos)
    {
        int lo = 0;
        int hi = m_doc.blockCount() - 1;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (m_doc.findBlockByNumber(mid).position() + mid <= modelPos)
                lo = mid;
            else
                hi = mid - 1;
        }
        m_block = m_doc.findBlockByNumber(lo);
        m_number = lo;
    }

    const QTextDocument &m_doc;
    const qsizetype m_modelLength;
    QTextBlock m_block;
    qsizetype m_number = 0;
};

} // namespace

qsizetype RichTextBox::toDocument(qsizetype modelPos) const
{
    return BlockWalk(*document()).toDocument(modelPos);
}

QTextCursor RichTextBox::cursorFor(qsizetype start, qsizetype length) const
{
    QTextCursor c(document());
    const qsizetype from = toDocument(start);
    const qsizetype to = toDocument(start + std::max<qsizetype>(length, 0));
    c.setPosition(int(from));
    c.setPosition(int(to), QTextCursor::KeepAnchor);
    return c;
}

void RichTextBox::select(qsizetype start, qsizetype length)
{
    setTextCursor(cursorFor(start, length));
    ensureCursorVisible();
}

qsizetype RichTextBox::selectionStart() const
{
    return toModel(textCursor().selectionStart());
}

qsizetype RichTextBox::selectionLength() const
{
    const QTextCursor c = textCursor();
    return toModel(c.selectionEnd()) - toModel(c.selectionStart());
}

QString RichTextBox::selectedText() const
{
    return TextPositions::toModelText(textCursor().selectedText());
}

qsizetype RichTextBox::caretPosition() const
{
    return toModel(textCursor().position());
}

void RichTextBox::setCaretPosition(qsizetype pos)
{
    select(pos, 0);
}

void RichTextBox::formatRange(qsizetype start, qsizetype length, const QTextCharFormat &format)
{
    if (length <= 0)
        return;
    QTextCursor c = cursorFor(start, length);
    c.mergeCharFormat(format);
}

void RichTextBox::formatRanges(const QList<RangeFormat> &ranges)
{
    BlockWalk walk(*document());
    QTextCursor c(document());
    c.beginEditBlock();
    for (const RangeFormat &range : ranges) {
        if (range.length <= 0)
            continue;
        const qsizetype from = walk.toDocument(range.start);
        const qsizetype to = walk.toDocument(range.start + range.length);
        c.setPosition(int(from));
        c.setPosition(int(to), QTextCursor::KeepAnchor);
        c.mergeCharFormat(range.format);
    }
    c.endEditBlock();
}

void RichTextBox::setFormattedText(const QString &modelText, const QList<RangeFormat> &ranges)
{
    qsizetype end = 0;
    for (const RangeFormat &range : ranges) {
        if (range.length <= 0)
            continue;
        if (range.start < end) {
            setText(modelText);
            const bool undo = document()->isUndoRedoEnabled();
            document()->setUndoRedoEnabled(false);
            formatRanges(ranges);
            document()->setUndoRedoEnabled(undo);
            return;
        }
        end = range.start + range.length;
    }
    // setText keeps the format at the caret for the whole new text, and a range's format is merged over it: each
    // stretch goes in with the base or with its range's format merged over the base, as formatting afterwards
    // would leave it.
    const QTextCharFormat base = textCursor().charFormat();
    // The formats merged over the base, made once for each format the ranges use (a text's runs use two); the
    // base itself is entry 0, so that equal neighbours are found by their index.
    QList<std::pair<QTextCharFormat, QTextCharFormat>> merged = { { QTextCharFormat(), base } };
    const auto mergedIndex = [&](const QTextCharFormat &format) {
        for (qsizetype i = 1; i < merged.size(); ++i) {
            if (merged.at(i).first == format)
                return i;
        }
        QTextCharFormat result = base;
        result.merge(format);
        merged.append({ format, result });
        return result == base ? qsizetype(0) : merged.size() - 1;
    };
    // Positions count in the text as the box gives it back, every break a CR LF. A text that is kept as it is
    // goes in as it is (a CR LF is one break to the document), each stretch's ends moved off the middle of a CR LF
    // to its start, where the document position of the break is; any other text goes in as the document holds it.
    const qsizetype firstChange = firstChangeToKeep(modelText);
    const bool asKept = firstChange < 0;
    const QString documentText = asKept ? modelText : TextPositions::toDocumentText(modelText);
    const TextPositions positions = asKept ? TextPositions() : TextPositions(keptFrom(modelText, firstChange));
    const auto toSource = [&](qsizetype modelPos) {
        if (!asKept)
            return positions.toDocument(modelPos);
        modelPos = std::clamp<qsizetype>(modelPos, 0, modelText.size());
        if (modelPos > 0 && modelPos < modelText.size() && modelText[modelPos - 1] == u'\r'
            && modelText[modelPos] == u'\n')
            --modelPos;
        return modelPos;
    };

    // The new text goes in stretch by stretch in one forward pass, each with its format: no stretch is formatted
    // again after it went in. A long text goes into a document of its own, which the box then takes whole, so
    // the box's layout starts once on the finished text (and lays out only what is shown); a short one goes into
    // the box's own document in one edit, since a new document would be laid out twice by the box.
    QTextDocument *old = document();
    const bool newDocument = documentText.size() >= NewDocumentFrom;
    QTextDocument *doc = old;
    if (newDocument) {
        doc = new QTextDocument(this);
        doc->setDefaultFont(old->defaultFont());
        doc->setDefaultTextOption(old->defaultTextOption());
        doc->setDocumentMargin(old->documentMargin());
        doc->setIndentWidth(old->indentWidth());
        doc->setDefaultStyleSheet(old->defaultStyleSheet());
        doc->setUseDesignMetrics(old->useDesignMetrics());
        doc->setMaximumBlockCount(old->maximumBlockCount());
        doc->setDefaultCursorMoveStyle(old->defaultCursorMoveStyle());
        doc->setBaseUrl(old->baseUrl());
    }
    // No undo history for the new text, as setText keeps none.
    const bool undo = old->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    {
        QTextCursor c(doc);
        c.beginEditBlock();
        if (!newDocument) {
            // The old text goes, and the new one starts, as setText starts it, in a block without format.
            c.select(QTextCursor::Document);
            c.removeSelectedText();
            c.setBlockFormat(QTextBlockFormat());
            c.setBlockCharFormat(QTextCharFormat());
        }
        // The stretch waiting to go in, so that neighbours of one format go in at once.
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype format = 0;
        // The document copies what goes in, so each stretch is handed over in place, without a copy of its own.
        const auto insert = [&] {
            c.insertText(QString::fromRawData(documentText.constData() + from, to - from), merged.at(format).second);
            from = to;
        };
        const auto put = [&](qsizetype stretchEnd, qsizetype stretchFormat) {
            if (stretchEnd <= to)
                return;
            if (stretchFormat != format && to > from)
                insert();
            format = stretchFormat;
            to = stretchEnd;
        };
        for (const RangeFormat &range : ranges) {
            if (range.length <= 0)
                continue;
            put(toSource(range.start), 0);
            put(toSource(range.start + range.length), mergedIndex(range.format));
        }
        put(documentText.size(), 0);
        if (to > from)
            insert();
        c.endEditBlock();
    }
    doc->setUndoRedoEnabled(undo);
    if (newDocument) {
        const bool locked = m_lockDepth > 0;
        if (locked)
            m_lockCursor.endEditBlock();
        // The box deletes the document it made itself; the ones put in here are the box's children.
        const bool oldIsOurs = old->parent() == this;
        setDocument(doc);
        if (oldIsOurs)
            delete old;
        if (locked) {
            m_lockCursor = QTextCursor(doc);
            m_lockCursor.beginEditBlock();
        }
    }
    // The caret at the start, taking the base for what is typed there, as after setText.
    QTextCursor caret(doc);
    caret.setCharFormat(base);
    setTextCursor(caret);
}

void RichTextBox::setRangeColor(qsizetype start, qsizetype length, const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    formatRange(start, length, f);
}

void RichTextBox::setRangeFontFamily(qsizetype start, qsizetype length, const QString &family)
{
    QTextCharFormat f;
    f.setFontFamilies({ family });
    formatRange(start, length, f);
}

void RichTextBox::setRangeFontSize(qsizetype start, qsizetype length, qreal pointSize)
{
    QTextCharFormat f;
    f.setFontPointSize(pointSize);
    formatRange(start, length, f);
}

void RichTextBox::setRangeBold(qsizetype start, qsizetype length, bool bold)
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    formatRange(start, length, f);
}

QTextCharFormat RichTextBox::formatAt(qsizetype pos) const
{
    QTextCursor c(document());
    // A cursor reports the format of the character before it.
    const int d = int(toDocument(pos));
    c.setPosition(std::min(d + 1, document()->characterCount() - 1));
    return c.charFormat();
}

qsizetype RichTextBox::positionAt(const QPoint &viewportPoint) const
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPointF p(
        viewportPoint.x() + horizontalScrollBar()->value(), viewportPoint.y() + verticalScrollBar()->value());
    const int near = layout->hitTest(p, Qt::FuzzyHit);
    if (near < 0)
        return -1;
    const QTextBlock block = document()->findBlock(near);
    const QRectF blockRect = layout->blockBoundingRect(block);
    const QTextLayout *textLayout = block.layout();
    if (!textLayout || !blockRect.contains(p))
        return -1;
    const QPointF local = p - blockRect.topLeft();
    for (int i = 0; i < textLayout->lineCount(); ++i) {
        const QTextLine line = textLayout->lineAt(i);
        if (local.y() < line.y() || local.y() >= line.y() + line.height())
            continue;
        if (local.x() < line.x() || local.x() >= line.x() + line.naturalTextWidth())
            return -1;
        const int inBlock = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        if (inBlock < line.textStart() || inBlock >= line.textStart() + line.textLength()
            || inBlock >= block.length() - 1)
            return -1;
        return toModel(block.position() + inBlock);
    }
    return -1;
}

void RichTextBox::lockUpdates()
{
    if (m_lockDepth++ > 0)
        return;
    setUpdatesEnabled(false);
    // One edit block: the document reports its changes, and the layout runs, once at the end.
    m_lockCursor = QTextCursor(document());
    m_lockCursor.beginEditBlock();
}

void RichTextBox::unlockUpdates()
{
    if (m_lockDepth == 0 || --m_lockDepth > 0)
        return;
    m_lockCursor.endEditBlock();
    m_lockCursor = QTextCursor();
    setUpdatesEnabled(true);
    viewport()->update();
}

void RichTextBox::setReadOnlyWithCaret(bool readOnly)
{
    setReadOnly(readOnly);
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    else
        setTextInteractionFlags(Qt::TextEditorInteraction);
}

void RichTextBox::setKeyFilter(KeyFilter filter)
{
    m_keyFilter = std::move(filter);
}

void RichTextBox::setPasteCheck(PasteCheck check)
{
    m_pasteCheck = std::move(check);
}

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    if (m_keyFilter && m_keyFilter(event)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    emit mouseMovedOver(positionAt(p), p);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    // A read-only box takes nothing in, however a paste reaches it. Pasted text arrives plain, its breaks made
    // paragraph breaks, so the CR LF count stays true.
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QString text = source->text();
    if (m_pasteCheck && !m_pasteCheck(text))
        return;
    insertPlainText(TextPositions::toDocumentText(text));
}
