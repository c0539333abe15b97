#pragma once

#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>

class QKeyEvent;

// A rich text box that speaks model positions: 0-based character offsets into its text with every line ending
// in CR LF (two positions), the way the windows count when they search, highlight and hit-test. Internally a
// QTextEdit, whose document counts one position per line break; TextPositions rules the conversion.
//
// The text read back always ends its lines in CR LF, whatever breaks were put in (a lone CR or LF becomes a
// break). Positions outside the text are clamped.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    // Returns true when it handled the key; the box then does nothing more with it.
    using KeyFilter = std::function<bool(QKeyEvent *)>;

    explicit RichTextBox(QWidget *parent = nullptr);
    ~RichTextBox() override;

    // The whole text, lines ending in CR LF.
    QString text() const;
    // Replaces the whole text (plain, in the box's font and colour) and puts the caret at the start.
    void setText(const QString &modelText);
    // Length of text(), in model positions.
    qsizetype textLength() const;
    // What text() gives back after setText(modelText), worked out without a box: every break a box makes (CR LF,
    // a lone CR or LF, U+2029 and the two frame marks U+FDD0 and U+FDD1) as CR LF, a line separator U+2028 as LF.
    static QString textAsKept(const QString &modelText);

    // Selects length model positions from start and scrolls it into view; the highlight stays visible while
    // the box has no focus. A length of 0 only moves the caret.
    void select(qsizetype start, qsizetype length);
    qsizetype selectionStart() const;
    qsizetype selectionLength() const;
    QString selectedText() const;
    qsizetype caretPosition() const;
    void setCaretPosition(qsizetype pos);

    // Formats of a range of model positions; line breaks inside the range are formatted too.
    void formatRange(qsizetype start, qsizetype length, const QTextCharFormat &format);
    // A format for a range of model positions, for formatRanges.
    struct RangeFormat
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QTextCharFormat format;
    };
    // Formats many ranges, each as formatRange would, in one edit. Ranges in ascending order of their starts (as
    // a text's runs and a keyword's matches come) cost one pass over the text however many there are.
    void formatRanges(const QList<RangeFormat> &ranges);
    // Replaces the whole text as setText does and formats the ranges as formatRanges does, in one pass: each
    // stretch goes in once, with its format, so nothing is formatted again after it was put in. Ranges in
    // ascending order of their starts, none overlapping the one before (as a text's runs come); other ranges are
    // formatted after the text was put in, the slow way. In the quick way a text of NewDocumentFrom characters or
    // more is put into a new document, which the box takes in place of its own (with its settings: font, margins,
    // undo): a pointer to the box's document, or a connection to it, made before does not reach the new one.
    void setFormattedText(const QString &modelText, const QList<RangeFormat> &ranges);
    static constexpr qsizetype NewDocumentFrom = 4096;
    void setRangeColor(qsizetype start, qsizetype length, const QColor &color);
    void setRangeFontFamily(qsizetype start, qsizetype length, const QString &family);
    void setRangeFontSize(qsizetype start, qsizetype length, qreal pointSize);
    void setRangeBold(qsizetype start, qsizetype length, bool bold);
    // The format of the character at a model position (the one after the caret).
    QTextCharFormat formatAt(qsizetype pos) const;

    // The model position of the character under a point of the viewport, or -1 when the point is not over a
    // character (past a line's end, below the last line, over a margin).
    qsizetype positionAt(const QPoint &viewportPoint) const;

    // While locked, the box neither paints nor lays out; every change made meanwhile is laid out once at the
    // last unlock. Locks nest.
    void lockUpdates();
    void unlockUpdates();
    bool isUpdateLocked() const { return m_lockDepth > 0; }

    // Read-only that still shows a caret the learner can move with the keys and the mouse, and keeps clicks,
    // selection and copying; typing, undo, paste (also a middle click's), drops and the context menu's editing
    // commands are gone.
    void setReadOnlyWithCaret(bool readOnly);

    void setKeyFilter(KeyFilter filter);
    // Sees the text of every paste or drop into the box before it goes in; false keeps it out (the check tells
    // the learner why).
    using PasteCheck = std::function<bool(const QString &)>;
    void setPasteCheck(PasteCheck check);

    // Model position of a document position and back.
    qsizetype toModel(qsizetype documentPos) const;
    qsizetype toDocument(qsizetype modelPos) const;

    // Holds updateLock for its lifetime.
    class UpdateLock
    {
    public:
        explicit UpdateLock(RichTextBox &box)
            : m_box(box)
        {
            m_box.lockUpdates();
        }
        ~UpdateLock() { m_box.unlockUpdates(); }
        UpdateLock(const UpdateLock &) = delete;
        UpdateLock &operator=(const UpdateLock &) = delete;

    private:
        RichTextBox &m_box;
    };

signals:
    // The mouse moved over the box; modelPos is positionAt() of the point (-1 when not over a character).
    void mouseMovedOver(qsizetype modelPos, const QPoint &viewportPoint);
    // The left mouse button was released over the box; the caret is where the click put it.
    void clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QTextCursor cursorFor(qsizetype start, qsizetype length) const;

    KeyFilter m_keyFilter;
    PasteCheck m_pasteCheck;
    int m_lockDepth = 0;
    QTextCursor m_lockCursor;
};
