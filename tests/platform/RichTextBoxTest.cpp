#include "platform/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kText = QStringLiteral("Hello world\r\n你好，世界\r\n\r\nlast line");

class RichTextBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.resize(400, 300);
        box.setText(kText);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    // The centre of the character at a model position, in viewport coordinates.
    QPoint centreOf(qsizetype modelPos)
    {
        QTextCursor c(box.document());
        c.setPosition(int(box.toDocument(modelPos)));
        const QRect left = box.cursorRect(c);
        c.setPosition(c.position() + 1);
        const QRect right = box.cursorRect(c);
        return QPoint((left.x() + right.x()) / 2, left.center().y());
    }

    RichTextBox box;
};

TEST_F(RichTextBoxTest, TextComesBackWithCrLfWhateverBreaksWentIn)
{
    EXPECT_EQ(box.text(), kText);
    EXPECT_EQ(box.textLength(), kText.size());
    box.setText(QStringLiteral("a\nb\rc"));
    EXPECT_EQ(box.text(), QStringLiteral("a\r\nb\r\nc"));
}

// What a box keeps of a text, worked out without the box, is what the box gives back.
TEST(RichTextBoxText, KeptAsTheBoxKeepsIt)
{
    const QChar odd[] = { QChar(QChar::LineSeparator),
        QChar(QChar::ParagraphSeparator),
        QChar(0xFDD0),
        QChar(0xFDD1),
        QChar(QChar::Nbsp),
        QChar(0),
        QChar(0x00B7),
        QChar(0x3000),
        QChar(QChar::ReplacementCharacter) };
    QList<QString> texts = { QString(),
        QStringLiteral("\r"),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("\r\r\n\n\r"),
        QStringLiteral("a\rb\nc\r\nd\n\re"),
        QStringLiteral("end\r\n"),
        QStringLiteral("你好\u3000世界\r\nHello") };
    for (const QChar c : odd) {
        texts.append(QString(c));
        texts.append(QStringLiteral("x") + c + QStringLiteral("\r\ny") + c + c);
    }
    for (const QString &text : texts) {
        SCOPED_TRACE(testing::PrintToString(text.toStdU16String()));
        RichTextBox box;
        box.setText(text);
        EXPECT_EQ(RichTextBox::textAsKept(text), box.text());
    }
}

TEST_F(RichTextBoxTest, SelectsModelRangesFoundWithInStr)
{
    struct Case
    {
        QString find;
    };
    const Case cases[] = { { QStringLiteral("world") },
        { QStringLiteral("世界") },
        { QStringLiteral("last") },
        { QStringLiteral("world\r\n你好") } };
    for (const Case &c : cases) {
        const qsizetype start = kText.indexOf(c.find); // InStr - 1
        box.select(start, c.find.size());
        EXPECT_EQ(box.selectedText(), c.find);
        EXPECT_EQ(box.selectionStart(), start);
        EXPECT_EQ(box.selectionLength(), c.find.size());
    }
    box.setCaretPosition(kText.indexOf(u"last"));
    EXPECT_EQ(box.caretPosition(), kText.indexOf(u"last"));
    EXPECT_EQ(box.selectionLength(), 0);
}

TEST_F(RichTextBoxTest, HighlightStaysVisibleWithoutFocus)
{
    const QPalette p = box.palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(
        p.color(QPalette::Inactive, QPalette::HighlightedText), p.color(QPalette::Active, QPalette::HighlightedText));
}

TEST_F(RichTextBoxTest, FormatsOnlyTheModelRange)
{
    const qsizetype start = kText.indexOf(u"世界");
    box.setRangeColor(start, 2, Qt::red);
    box.setRangeBold(start, 2, true);
    box.setRangeFontSize(start, 2, 20);
    box.setRangeFontFamily(start, 2, QStringLiteral("WenQuanYi Micro Hei"));
    for (qsizetype pos : { start, start + 1 }) {
        const QTextCharFormat f = box.formatAt(pos);
        EXPECT_EQ(f.foreground().color(), QColor(Qt::red)) << pos;
        EXPECT_EQ(f.fontWeight(), QFont::Bold);
        EXPECT_EQ(f.fontPointSize(), 20);
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("WenQuanYi Micro Hei"));
    }
    EXPECT_NE(box.formatAt(start - 1).foreground().color(), QColor(Qt::red));
    EXPECT_NE(box.formatAt(start + 2).fontWeight(), QFont::Bold);
}

// Every fragment's format and every block's own format, in document order.
QList<QTextFormat> formatsOf(const QTextDocument &doc)
{
    QList<QTextFormat> formats;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        formats.append(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            formats.append(it.fragment().charFormat());
    }
    return formats;
}

TEST(RichTextBoxRanges, ManyRangesAtOnceFormatAsOneAtATime)
{
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    QTextCharFormat font;
    font.setFontFamilies({ QStringLiteral("WenQuanYi Micro Hei") });
    font.setForeground(QColor(Qt::blue));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    using Range = RichTextBox::RangeFormat;
    const QString text = QStringLiteral("First line\r\n第二行\rthird\nfourth\r\n\r\n") + QChar(QChar::LineSeparator)
        + QStringLiteral("last");
    const qsizetype n = text.size();
    const QList<QList<Range>> cases = {
        // Runs that meet, one from inside a CR LF, one ending between CR and LF, one past the end.
        { { 0, 6, red }, { 6, 6, font }, { 12, 3, bold }, { 16, 9, red }, { 25, 100, font } },
        // Empty and negative lengths change nothing; a range before the one formatted last still counts.
        { { 3, 0, red }, { 4, -2, bold }, { 20, 5, font }, { 2, 8, bold }, { n - 4, 4, red } },
        // The whole text, then ranges inside it merge their own properties only.
        { { 0, n, red }, { 1, 1, bold }, { 13, 2, font }, { n - 1, 1, bold } },
        // Positions before the start are the start.
        { { -5, 8, bold }, { 0, 0, red } },
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        RichTextBox oneByOne;
        RichTextBox atOnce;
        oneByOne.setText(text);
        atOnce.setText(text);
        for (const Range &r : cases.at(i))
            oneByOne.formatRange(r.start, r.length, r.format);
        atOnce.formatRanges(cases.at(i));
        EXPECT_EQ(atOnce.text(), oneByOne.text());
        EXPECT_EQ(formatsOf(*atOnce.document()), formatsOf(*oneByOne.document()));
        for (qsizetype pos = 0; pos < n; ++pos)
            EXPECT_EQ(atOnce.formatAt(pos), oneByOne.formatAt(pos)) << pos;
    }
}

// A new text takes the format at the caret, whatever came between: setting a text that is replaced at once
// changes nothing, so a window may leave that step out.
TEST(RichTextBoxRanges, ATextReplacedAtOnceLeavesNoTrace)
{
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    red.setFontFamilies({ QStringLiteral("WenQuanYi Micro Hei") });
    QTextCharFormat blue;
    blue.setForeground(QColor(Qt::blue));
    for (qsizetype caret : { 0, 1, 3, 7 }) {
        SCOPED_TRACE(caret);
        RichTextBox twice;
        RichTextBox once;
        for (RichTextBox *box : { &twice, &once }) {
            box->setText(QStringLiteral("ab\r\n你好\r\ncd"));
            box->formatRanges({ { 0, 1, blue }, { 1, 6, red } });
            box->setCaretPosition(caret);
        }
        twice.setText(QStringLiteral("in between\r\n中间"));
        twice.setText(QStringLiteral("last\r\n最后\r\n"));
        once.setText(QStringLiteral("last\r\n最后\r\n"));
        EXPECT_EQ(formatsOf(*twice.document()), formatsOf(*once.document()));
        EXPECT_EQ(twice.textCursor().charFormat(), once.textCursor().charFormat());
    }
}

// A text put in with its ranges' formats is the same, format for format, as the text put in plain and formatted
// afterwards: the same fragments and block formats, the same format at every position and at the caret, whatever
// format the caret stood on before (a new text takes it).
TEST(RichTextBoxRanges, ATextFormattedAsItGoesInIsTheTextFormattedAfterwards)
{
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    QTextCharFormat english;
    english.setForeground(QColor(Qt::black));
    english.setFontFamilies({ QStringLiteral("Arial") });
    QTextCharFormat chinese;
    chinese.setForeground(QColor(Qt::blue));
    chinese.setFontFamilies({ QStringLiteral("宋体") });
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    using Range = RichTextBox::RangeFormat;
    struct Case
    {
        QString text;
        QList<Range> ranges;
    };
    const QString mixed = QStringLiteral(" Hello!\u3000你好！\r\n How are you?\u3000你好吗？\r\nThe end.\r\n");
    const QString odd = QStringLiteral("\r\nA\rB\nC") + QChar(QChar::LineSeparator) + QStringLiteral("D")
        + QChar(QChar::ParagraphSeparator) + QStringLiteral("E\r\n\r\n中");
    const QList<Case> shortCases = {
        // A text's runs: English from the previous line's CR LF, Chinese up to its line's CR LF; the lines after
        // the last Chinese part in no run.
        { mixed, { { 0, 7, english }, { 7, 4, chinese }, { 11, 15, english }, { 26, 5, chinese } } },
        // Ranges that start or end inside a CR LF, meet, leave gaps, reach past the end or are empty.
        { odd, { { 1, 2, chinese }, { 3, 0, red }, { 3, 2, english }, { 7, 3, bold }, { 12, 100, red } } },
        { odd, { { 0, odd.size(), chinese } } },
        // A text whose breaks are all CR LF goes in as it is: ranges that end and start between a CR and its LF,
        // and one over a whole line.
        { mixed, { { 0, 12, red }, { 12, 5, chinese }, { 17, 9, bold }, { 26, 7, english } } },
        { mixed, {} },
        { QString(), { { 0, 3, red } } },
        // Out of order or overlapping: formatted after the text went in.
        { mixed, { { 11, 15, english }, { 0, 7, chinese } } },
        { mixed, { { 0, 9, english }, { 5, 4, red } } },
    };
    // Each again after lines enough to make it a long text, which goes into a document of its own.
    QList<Case> cases = shortCases;
    QString lines;
    QList<Range> lineRanges;
    while (lines.size() < 2 * RichTextBox::NewDocumentFrom) {
        lineRanges.append({ lines.size() + 2, 4, english });
        lineRanges.append({ lines.size() + 6, 3, chinese });
        lines += QStringLiteral("\r\nLine 中文行");
    }
    for (const Case &c : shortCases) {
        Case long_ { lines + c.text, lineRanges };
        for (const Range &r : c.ranges)
            long_.ranges.append({ lines.size() + r.start, r.length, r.format });
        cases.append(long_);
    }
    // What the caret stands on before the new text: nothing formatted, a red word, a Chinese run.
    const QList<qsizetype> carets = { 0, 2, 9 };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        for (const qsizetype caret : carets) {
            SCOPED_TRACE(testing::Message() << "case " << i << ", caret " << caret);
            RichTextBox afterwards;
            RichTextBox asItGoesIn;
            for (RichTextBox *box : { &afterwards, &asItGoesIn }) {
                box->setText(QStringLiteral("ab cd\r\n你好\r\n"));
                box->formatRanges({ { 1, 2, red }, { 7, 2, chinese } });
                box->setCaretPosition(caret);
            }
            const Case &c = cases.at(i);
            afterwards.setText(c.text);
            afterwards.formatRanges(c.ranges);
            asItGoesIn.setFormattedText(c.text, c.ranges);
            EXPECT_EQ(asItGoesIn.text(), afterwards.text());
            EXPECT_EQ(formatsOf(*asItGoesIn.document()), formatsOf(*afterwards.document()));
            QList<QTextFormat> blocksAsItGoesIn;
            QList<QTextFormat> blocksAfterwards;
            for (QTextBlock b = asItGoesIn.document()->begin(); b.isValid(); b = b.next())
                blocksAsItGoesIn.append(b.blockFormat());
            for (QTextBlock b = afterwards.document()->begin(); b.isValid(); b = b.next())
                blocksAfterwards.append(b.blockFormat());
            EXPECT_EQ(blocksAsItGoesIn, blocksAfterwards);
            for (qsizetype pos = 0; pos <= afterwards.textLength(); ++pos)
                EXPECT_EQ(asItGoesIn.formatAt(pos), afterwards.formatAt(pos)) << pos;
            EXPECT_EQ(asItGoesIn.caretPosition(), afterwards.caretPosition());
            EXPECT_EQ(asItGoesIn.textCursor().charFormat(), afterwards.textCursor().charFormat());
            EXPECT_FALSE(asItGoesIn.document()->isUndoAvailable());
        }
    }
}

TEST_F(RichTextBoxTest, HitTestGivesTheModelPositionOrMinusOne)
{
    for (const QString &probe : { QStringLiteral("H"),
             QStringLiteral("w"),
             QStringLiteral("好"),
             QStringLiteral("界"),
             QStringLiteral("t line") }) {
        const qsizetype pos = kText.indexOf(probe);
        EXPECT_EQ(box.positionAt(centreOf(pos)), pos) << probe.toStdString();
    }
    // Past the end of the first line, on the empty line, below the last line.
    const QPoint endOfFirst = centreOf(kText.indexOf(u"\r\n"));
    EXPECT_EQ(box.positionAt(endOfFirst + QPoint(40, 0)), -1);
    const QPoint emptyLine = centreOf(kText.indexOf(u"\r\n\r\n") + 2);
    EXPECT_EQ(box.positionAt(emptyLine), -1);
    EXPECT_EQ(box.positionAt(QPoint(5, 290)), -1);
}

TEST_F(RichTextBoxTest, MouseMoveReportsThePositionUnderThePointer)
{
    QSignalSpy spy(&box, &RichTextBox::mouseMovedOver);
    const qsizetype pos = kText.indexOf(u"世");
    QTest::mouseMove(box.viewport(), centreOf(pos));
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).value<qsizetype>(), pos);
}

TEST_F(RichTextBoxTest, ReadOnlyKeepsACaretAndTheKeyFilterComesFirst)
{
    box.setReadOnlyWithCaret(true);
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_TRUE(box.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    box.setFocus();
    box.setCaretPosition(0);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.caretPosition(), 1); // the caret moves with the keys
    QTest::keyClick(&box, Qt::Key_X);
    EXPECT_EQ(box.text(), kText);

    box.setReadOnlyWithCaret(false);
    int filtered = 0;
    box.setKeyFilter([&filtered](QKeyEvent *e) {
        if (e->key() != Qt::Key_Z)
            return false;
        ++filtered;
        return true;
    });
    QTest::keyClicks(&box, QStringLiteral("zy"));
    EXPECT_EQ(filtered, 1);
    EXPECT_TRUE(box.text().startsWith(u"Hy"));
}

// The names Qt gives the context menu's actions.
QStringList contextActions(RichTextBox &box)
{
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList names;
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator())
            names << a->objectName();
    }
    return names;
}

TEST_F(RichTextBoxTest, ReadOnlyTakesNothingInAndStillCopies)
{
    box.setReadOnlyWithCaret(true);
    QClipboard *clipboard = QGuiApplication::clipboard();

    // Selection and copying stay.
    box.select(0, 5);
    box.copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("Hello"));
    const QStringList menu = contextActions(box);
    EXPECT_TRUE(menu.contains(QStringLiteral("edit-copy"))) << menu.join(u' ').toStdString();
    EXPECT_TRUE(menu.contains(QStringLiteral("select-all")));
    for (const char *editing : { "edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete" })
        EXPECT_FALSE(menu.contains(QLatin1String(editing))) << editing;

    // A paste by any way, a drop and a middle click change nothing.
    clipboard->setText(QStringLiteral("PASTED"));
    box.setCaretPosition(0);
    box.paste();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    if (clipboard->supportsSelection())
        clipboard->setText(QStringLiteral("SELECTED"), QClipboard::Selection);
    QTest::mouseClick(box.viewport(), Qt::MiddleButton, {}, centreOf(2));
    QMimeData dropped;
    dropped.setText(QStringLiteral("DROPPED"));
    QDragEnterEvent enter(centreOf(2), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QCoreApplication::sendEvent(box.viewport(), &enter);
    QDropEvent drop(QPointF(centreOf(2)), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QCoreApplication::sendEvent(box.viewport(), &drop);
    EXPECT_EQ(box.text(), kText);

    // Editable again, the same paste goes in.
    box.setReadOnlyWithCaret(false);
    EXPECT_TRUE(contextActions(box).contains(QStringLiteral("edit-paste")));
    box.setCaretPosition(0);
    box.paste();
    EXPECT_TRUE(box.text().startsWith(QStringLiteral("PASTEDHello")));
}

TEST_F(RichTextBoxTest, LockedUpdatesLayOutOnceAtTheEnd)
{
    int changes = 0;
    QObject::connect(box.document(), &QTextDocument::contentsChange, &box, [&changes] {
        ++changes;
    });
    {
        RichTextBox::UpdateLock lock(box);
        RichTextBox::UpdateLock nested(box);
        EXPECT_TRUE(box.isUpdateLocked());
        EXPECT_FALSE(box.updatesEnabled());
        for (qsizetype i = 0; i + 1 < kText.size(); i += 2)
            box.setRangeColor(i, 1, Qt::blue);
        EXPECT_EQ(changes, 0);
    }
    EXPECT_FALSE(box.isUpdateLocked());
    EXPECT_TRUE(box.updatesEnabled());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box.formatAt(0).foreground().color(), QColor(Qt::blue));
}

} // namespace
