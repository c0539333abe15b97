// Starts the main window over the starter library, opens the library editor from the command menu in one layout
// and saves a picture of the screen around it, for checking the window by eye under a virtual display:
//   editor_preview --screenshot <file> [--layout add|edit|article|sentence|mark]
// "sentence" shows the sentence editor on the first line; "mark" a refused import with its line marked red.
#include "editor/frmAddEdit.h"
#include "library/LibrarySchema.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/RichTextBox.h"
#include "shell/CommandMenuWindow.h"
#include "support/Controls.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

namespace {

using Preview = MainWindowPreview;

QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

void showEntries(frmAddEdit &editor, const QString &layout)
{
    using namespace LibrarySchema;
    QTreeWidget &tree = *child<QTreeWidget>(editor, "TreeViewText");
    const QString scene = QStringLiteral("情景对话\\") + SampleBigScene;
    const QString type = QStringLiteral("文章集锦\\") + SampleBookType + QLatin1Char(' ');
    for (const QString &path : { QStringLiteral("情景对话"), scene, QStringLiteral("文章集锦"), type }) {
        if (QTreeWidgetItem *node = LibraryTree::findByPath(tree, path))
            node->setExpanded(true);
    }
    const QString leaf = layout == QLatin1String("article") ? type + QLatin1Char('\\') + SampleTopic
                                                            : scene + QLatin1Char('\\') + SampleSmallScene;
    if (QTreeWidgetItem *node = LibraryTree::findByPath(tree, leaf)) {
        tree.setCurrentItem(node);
        editor.TreeViewText_NodeClick(node);
    }
    if (layout != QLatin1String("article")) {
        // A click on the first line, as the learner selects a sentence.
        child<RichTextBox>(editor, "rtbtext")->setCaretPosition(0);
        editor.rtbtext_Click();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString file = argument(args, QStringLiteral("--screenshot"), QString());
    const QString layout = argument(args, QStringLiteral("--layout"), QStringLiteral("add"));

    Preview preview;
    preview.SetUp();
    preview.start();
    // The refusal's message box is answered at once, so the marked line stays on screen.
    std::optional<ScriptedPrompt> prompt;
    if (layout == QLatin1String("mark"))
        prompt.emplace();
    CommandMenuWindow &about = form<CommandMenuWindow>();
    if (layout == QLatin1String("mark")) {
        about.mnuAddNew_Click();
        frmAddEdit &editor = *FormRegistry::slot<frmAddEdit>();
        child<QComboBox>(editor, "cmbBigScene")->setEditText(QStringLiteral("旅行"));
        child<QComboBox>(editor, "cmbSmallScene")->setEditText(QStringLiteral("在机场"));
        child<RichTextBox>(editor, "rtbtext")
            ->setText(QStringLiteral("Where is gate 12?\r\n12号登机口在哪里？\r\nIt's over there.\r\n"
                                     "It's over there.\r\nThank you.\r\n谢谢你。"));
        editor.cmdSaveNew_Click();
    } else if (layout == QLatin1String("add")) {
        about.mnuAddNew_Click();
        frmAddEdit &editor = *FormRegistry::slot<frmAddEdit>();
        // The starter scene's text, as the learner would paste a dialogue to import.
        showEntries(editor, QStringLiteral("edit"));
        const QString text = child<RichTextBox>(editor, "rtbtext")->text();
        editor.mnuNew_Click();
        child<RichTextBox>(editor, "rtbtext")->setText(text);
    } else {
        about.mnuEditMyText_Click();
        frmAddEdit &editor = *FormRegistry::slot<frmAddEdit>();
        showEntries(editor, layout == QLatin1String("sentence") ? QStringLiteral("edit") : layout);
        if (layout == QLatin1String("sentence"))
            editor.cmdEditCurrent_Click();
    }

    int result = 0;
    if (!file.isEmpty()) {
        QTimer::singleShot(1500, &app, [&app, file] {
            frmAddEdit *editor = FormRegistry::slot<frmAddEdit>();
            if (QScreen *screen = QGuiApplication::primaryScreen(); screen && editor) {
                const QRect around = editor->frameGeometry().adjusted(-8, -8, 8, 8).intersected(screen->geometry());
                screen->grabWindow(0, around.x(), around.y(), around.width(), around.height()).save(file);
            }
            app.quit();
        });
        result = app.exec();
    }
    unloadForm<frmAddEdit>();
    preview.TearDown();
    return result;
}
