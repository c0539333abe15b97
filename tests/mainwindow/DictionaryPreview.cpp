// Starts the main window over the starter library (as the main window's tests do), rests the pointer on a word of
// the English line, shows the dictionary window from the command menu and saves a picture of the whole screen,
// for checking the windows by eye under a virtual display:
//   dictionary_preview --screenshot <file>
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/frmDictionary.h"
#include "platform/Runtime.h"
#include "shell/CommandMenuWindow.h"
#include "support/ScreenshotProgram.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString file = screenshotArgument();

    MainWindowPreview preview;
    frmMarvolen &main = preview.startShowingASentence();

    QTextEdit *line = inside(main).txtlblSentence0;
    if (line->toPlainText().trimmed().isEmpty()) {
        const QString sentence = inside(main).lblsentence[0]->text().trimmed().isEmpty()
            ? QStringLiteral("I don't know.")
            : inside(main).lblsentence[0]->text();
        line->setFont(inside(main).lblsentence[0]->font());
        line->setPlainText(sentence);
    }
    // The pointer on the middle of the longest word of the line.
    const QString text = line->toPlainText();
    const QStringList words = text.split(QRegularExpression(QStringLiteral("[^A-Za-z']+")), Qt::SkipEmptyParts);
    QString longest;
    for (const QString &w : words) {
        if (w.size() > longest.size())
            longest = w;
    }
    const qsizetype at = text.indexOf(longest) + longest.size() / 2;
    const QFontMetricsF metrics(line->document()->defaultFont());
    const qreal x = metrics.horizontalAdvance(text.left(at)) + metrics.horizontalAdvance(text.mid(at, 1)) / 2;
    main.LookupWordAtCursor(x * Runtime::twipsPerPixelX(), 5 * Runtime::twipsPerPixelY());
    form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuDictionary"))->trigger();

    const int result = saveScreenThenQuit(app, file);
    unloadForm<frmDictionary>();
    preview.TearDown();
    return result;
}
