/*
 * Exercises the program's access to the desktop: file dialogs, the clipboard and printing. Apart
 * from one fake chooser that answers from a queue, the tests work with real Qt models, dialogs and
 * documents, so they need a QApplication. Directory listings and the modal dialog depend on
 * events, so the tests wait for them with a signal spy, a zero timer or a bounded loop. Printed
 * text is checked by an external tool that reads the PDF back.
 */
#include "platform/Clipboard.h"
#include "platform/FileChooser.h"
#include "platform/QtFileChooser.h"
#include "platform/RichTextBox.h"
#include "platform/TextPrinter.h"
#include "support/FakeFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

TEST(FileChooser, TurnsTheOldFilterPairsIntoQtFilters)
{
    // The input alternates description and pattern, split by "|", and each pair becomes one Qt
    // filter. "*.*" turns into "*", since as a wildcard it would match only names with a dot, and
    // the semicolons between patterns turn into spaces.
    EXPECT_EQ(FileChooser::qtFilters(QStringLiteral("All Files (*.*)|*.*|MP3 Files (*.mp3)|*.mp3")),
        (QStringList { QStringLiteral("All Files (*)"), QStringLiteral("MP3 Files (*.mp3)") }));
    EXPECT_EQ(FileChooser::qtFilters(QStringLiteral("文本文件 (*.txt;*.rtf)|*.txt;*.rtf")),
        (QStringList { QStringLiteral("文本文件 (*.txt *.rtf)") }));
    EXPECT_TRUE(FileChooser::qtFilters(QString()).isEmpty());
}

TEST(FileChooser, TheFakeAnswersInTurnAndRecordsWhatWasAsked)
{
    FakeFileChooser chooser;
    // One answer is queued for two calls: the open request takes it, and the save request finds
    // the queue empty and gets an empty string, just as a cancelled dialog returns.
    chooser.queueAnswer(QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(
        chooser.openFileName(nullptr, { QStringLiteral("读入文本文件"), {}, {}, 2 }), QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(chooser.saveFileName(nullptr, { QStringLiteral("保存MP3到"), {}, {}, 2 }), QString()); // cancelled
    ASSERT_EQ(chooser.requests().size(), 2);
    EXPECT_EQ(chooser.requests()[1].kind, FakeFileChooser::Kind::Save);
    EXPECT_EQ(chooser.requests()[1].options.title, QStringLiteral("保存MP3到"));
}

TEST(Clipboard, QtClipboardCarriesChineseText)
{
    QtClipboard clipboard;
    clipboard.setText(QStringLiteral("粘贴的文本 pasted"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("粘贴的文本 pasted"));
}

// Prints a rich text box's document into a PDF and reads the words back with pdftotext.
TEST(TextPrinter, PrintsTheDocumentIntoAPdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    RichTextBox box;
    box.setText(QStringLiteral("Print me please\r\n打印这一行\r\nlast"));
    // Bold on the first five characters splits "Print me please" into two formats, and the phrase
    // must still come out of the PDF whole.
    box.setRangeBold(0, 5, true);
    const auto printer = QtTextPrinter::toPdfFile(pdf);
    QString error;
    ASSERT_TRUE(printer->print(*box.document(), QStringLiteral("Marvolen"), &error)) << error.toStdString();

    QProcess process;
    // The final "-" sends the text to standard output, and the encoding has to be UTF-8 because
    // the output is decoded as such below.
    process.start(pdftotext, { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") });
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Each line is looked for separately, so the check does not depend on how the tool lays out
    // line breaks and spacing.
    EXPECT_TRUE(text.contains(QStringLiteral("Print me please"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("打印这一行"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("last")));
}

} // namespace

TEST(FileChooser, TheDialogsColumnsReadInChinese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("课文")));
    // One name has an extension and one has none, because the type column words them differently.
    // With the folder they make the three rows expected below.
    for (const char *name : { "lesson.txt", "README" }) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 * 1024, 'a'));
        // The bytes must reach the disk before the time is set; left in the buffer, they would be
        // written on closing and change the modification time to now.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(8, 9)), QFileDevice::FileModificationTime));
    }
    QFileSystemModel files;
    // The spy is in place before the root path is set, since the model reads the folder in the
    // background and has no rows until this signal comes.
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = files.setRootPath(dir.path());
    ASSERT_TRUE(loaded.wait(5000));
    ChineseFileColumns columns;
    columns.setSourceModel(&files);
    // The index is found in the source model and then mapped into the proxy, so the text read is
    // what ChineseFileColumns makes of it.
    const auto cell = [&](const QString &name, int column) {
        const QModelIndex index = files.index(dir.filePath(name), column);
        return columns.mapFromSource(index).data().toString();
    };
    ASSERT_EQ(files.rowCount(root), 3);
    EXPECT_EQ(cell(QStringLiteral("课文"), 2), QStringLiteral("文件夹"));
    EXPECT_EQ(cell(QStringLiteral("课文"), 1), QString());
    EXPECT_EQ(cell(QStringLiteral("lesson.txt"), 2), QStringLiteral("TXT 文件"));
    EXPECT_EQ(cell(QStringLiteral("README"), 2), QStringLiteral("文件"));
    // 3 * 1024 = 3072 bytes show as 3.00, so the size is divided by 1024; dividing by 1000 would
    // give 3.07.
    EXPECT_EQ(cell(QStringLiteral("lesson.txt"), 1), QStringLiteral("3.00 kB"));
    EXPECT_EQ(cell(QStringLiteral("lesson.txt"), 3), QStringLiteral("2024/5/6 08:09"));
    // The name column and the other roles are the file system's own.
    EXPECT_EQ(cell(QStringLiteral("lesson.txt"), 0), QStringLiteral("lesson.txt"));
}

TEST(FileChooser, TheDetailViewShowsTheWholeDate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lesson.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Month, day and hour all have two digits, which gives the date its full length of 16
    // characters. The time is set while the file is open, as setFileTime requires.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QFileDevice::FileModificationTime));
    file.close();
    // These starting values fail the checks at the end, so a callback that finds no dialog or no
    // detail view cannot pass unnoticed.
    int dateWidth = -1;
    int needed = 0;
    bool interactive = false;
    // openFileName blocks in the dialog's own event loop, so this is queued beforehand and runs
    // inside that loop once the dialog is up.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setViewMode(QFileDialog::Detail);
        auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QElapsedTimer waited;
        waited.start();
        // The dialog lists the folder through events, so they are processed until a row appears,
        // for at most five seconds.
        while (details && details->model()->rowCount(details->rootIndex()) == 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // One more round runs what the arrival of the rows has queued before the widths are read.
        QCoreApplication::processEvents();
        if (details) {
            QStyleOptionViewItem option;
            option.initFrom(details->viewport());
            const QModelIndex date = details->model()->index(0, 3, details->rootIndex());
            // The width needed comes from the view's own delegate with the viewport's font, so the
            // comparison holds whatever font is in use.
            needed = details->itemDelegate()->sizeHint(option, date).width();
            dateWidth = details->header()->sectionSize(3);
            interactive = details->header()->sectionResizeMode(3) == QHeaderView::Interactive;
        }
        // Rejecting ends the modal loop; without it openFileName would not return. The result is
        // then the empty string expected below.
        dialog->reject();
    });
    QtFileChooser chooser;
    EXPECT_EQ(chooser.openFileName(nullptr, { QStringLiteral("打开"), dir.path(), QString() }), QString());
    // As wide as its text with the item's margins needs, so "2026/12/28 23:58" is not cut short.
    EXPECT_GE(dateWidth, needed);
    EXPECT_GT(needed, 0);
    // Widened, not made to follow its contents: the dialog stores its columns for every Qt program.
    EXPECT_TRUE(interactive);
}
