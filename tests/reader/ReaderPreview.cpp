// Starts the main window over the starter library (as the main window's tests do), opens the reader from the
// command menu with a mixed English and Chinese text and saves a picture of the whole screen, for checking the
// window by eye under a virtual display:
//   reader_preview --screenshot <file> [--english-only | --chinese-only] [--large] [--bold]
//                  [--scene] [--read <seconds>] [--lesson | --search <keyword> | --lookup]
// --scene shows the starter library's default scene as the library loader lays it out; --read starts reading and
// lets that many seconds of virtual time pass, each line read once (every speech ends within a quarter of a second).
// --lesson loads the first lesson from the tree, --search lists the sentences with the keyword, --lookup loads a
// scene and rests the mouse on a word, with its tooltip and the dictionary window.
#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/RichTextBox.h"
#include "platform/database/Connection.h"
#include "reader/ReaderFields.h"
#include "reader/frmReadText.h"
#include "shell/CommandMenuWindow.h"
#include "startup/ModPublic.h"
#include "support/Controls.h"
#include "support/ScreenshotProgram.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

namespace {

using Preview = MainWindowPreview;

const QString SampleText =
    QStringLiteral(" A: Good morning, Mr·Li. How are you today?　甲：早上好，李先生。你今天好吗？\r\n"
                   " B: Fine, thanks. And you?　乙：很好，谢谢。你呢？\r\n"
                   " A: I'm very well. Let's read the lesson together.　甲：我很好。我们一起读课文吧。\r\n"
                   " B: Don't worry, I can read it slowly.　乙：别担心，我可以慢慢读。\r\n"
                   "第二段\r\n"
                   " The weather is lovely in spring, and the flowers are everywhere.　春天天气很好，到处都是花。\r\n"
                   "Notes: read each line twice.\r\n");

// The default scene of the starter library, one line a sentence: blank, English, ideographic space, Chinese.
QString starterScene(frmMarvolen &main)
{
    QString text;
    const auto rows =
        main.cnMain().query(QStringLiteral("select English, Chinese from Sentences where "
                                           "ChineseBigScene = ? and ChineseSmallScene = ? order by OrderNo"),
            { frmMarvolen::DefaultBigScene, frmMarvolen::DefaultSmallScene });
    for (RecordSet r = rows.value_or(RecordSet()); !r.Eof(); r.MoveNext()) {
        text += QLatin1Char(' ') + ModPublic::UnscrambleText(r.bytes(QStringLiteral("English"))) + QChar(0x3000)
            + ModPublic::UnscrambleText(r.bytes(QStringLiteral("Chinese"))) + QStringLiteral("\r\n");
    }
    return text + QStringLiteral("\r\n\r\n");
}

void clickLeaf(frmReadText &reader, const QString &path)
{
    if (QTreeWidgetItem *item = LibraryTree::findByPath(*child<QTreeWidget>(reader, "TreeViewText"), path)) {
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        child<QTreeWidget>(reader, "TreeViewText")->setCurrentItem(item);
        emit child<QTreeWidget>(reader, "TreeViewText")->itemClicked(item, 0);
    }
}

// Rests the mouse on the word at the text's first occurrence of anchor and lets its tooltip come up.
void restOnWord(frmReadText &reader, const QString &anchor)
{
    RichTextBox &box = *child<RichTextBox>(reader, "rtbtext");
    QTextCursor cursor(box.document());
    cursor.setPosition(static_cast<int>(box.toDocument(box.text().indexOf(anchor) + 1)));
    const QRect r = box.cursorRect(cursor);
    const QPoint point(r.left() + 2, r.center().y());
    const QPoint global = box.viewport()->mapToGlobal(point);
    QMouseEvent move(QEvent::MouseMove, point, global, Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(box.viewport(), &move);
    QToolTip::showText(global + QPoint(4, 16), box.toolTip(), box.viewport());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString file = screenshotArgument();

    Preview preview;
    preview.SetUp();
    preview.startWithSettings({ { QStringLiteral("Options/DispTips"), QStringLiteral("0") },
                                  { QStringLiteral("Options/AutoVer"), QStringLiteral("0") },
                                  { QStringLiteral("Options/DispCartoon"), QStringLiteral("1") } },
        {});
    preview.clock.advance(3000);
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuReadText"))->trigger();
    frmReadText &reader = *frmReadText::instance();
    if (args.contains(QStringLiteral("--scene"))) {
        frmMarvolen &main = form<frmMarvolen>();
        reader.fields().material =
            Material::scene(Material::Kind::MainScene, frmMarvolen::DefaultBigScene, frmMarvolen::DefaultSmallScene);
        reader.showText(starterScene(main), frmMarvolen::DefaultBigScene + u'\\' + frmMarvolen::DefaultSmallScene);
    } else {
        reader.showText(
            SampleText, QStringLiteral("关键词为'read'的句子。。。(只显示前100句)"), QStringLiteral("read"));
    }
    if (args.contains(QStringLiteral("--large")))
        child<QRadioButton>(reader, "OptFontSize1")->setChecked(true);
    if (args.contains(QStringLiteral("--bold")))
        child<QCheckBox>(reader, "chkFont")->setChecked(true);
    if (args.contains(QStringLiteral("--english-only")))
        child<QCheckBox>(reader, "chkChinese")->setChecked(false);
    if (args.contains(QStringLiteral("--chinese-only")))
        child<QCheckBox>(reader, "chkEnglish")->setChecked(false);
    if (args.contains(QStringLiteral("--lesson")))
        clickLeaf(reader, QStringLiteral("课文\\初一课文\\UNIT 1 Hello! Nice to meet you!"));
    if (const qsizetype i = args.indexOf(QStringLiteral("--search")); i >= 0 && i + 1 < args.size()) {
        child<QLineEdit>(reader, "txtSearch")->setText(args.at(i + 1));
        child<QPushButton>(reader, "cmdSearch")->click();
    }
    if (args.contains(QStringLiteral("--lookup"))) {
        clickLeaf(reader, QStringLiteral("英语九百句\\问候语"));
        QTimer::singleShot(500, &reader, [&reader] {
            restOnWord(reader, QStringLiteral("morning"));
        });
    }

    const qsizetype readAt = args.indexOf(QStringLiteral("--read"));
    if (readAt >= 0) {
        // Each line once, so that the highlight moves on every four seconds.
        child<QComboBox>(reader, "cmbRptTimes")->setCurrentIndex(0);
        QMetaObject::invokeMethod(&reader, "cmbRptTimes_Click");
        child<QPushButton>(reader, "cmdRead")->click();
        const qint64 ms = args.value(readAt + 1).toLongLong() * 1000;
        for (qint64 t = 0; t < ms; t += 250) {
            preview.clock.advance(250);
            preview.characterVoice.finishSpeaking();
        }
        // The speech of the line being read stays in its balloon for the picture.
        preview.clock.advance(0);
    }

    const int result = saveScreenThenQuit(app, file);
    unloadForm<frmReadText>();
    unloadForm<frmDictionary>();
    preview.TearDown();
    return result;
}
