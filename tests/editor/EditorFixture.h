/*
 * Editor tests built on this run the window against a real library file in a temporary directory,
 * while its other services are fakes that the test can inspect. SetUp creates the library; a test
 * fills it through the add helpers and opens the window, which gets pointers to the fixture's own
 * members. TearDown therefore unloads the window while those members still exist. The static
 * helpers read the window back through its child widgets, found by object name.
 */
#pragma once

// The editor window over a small learner's library of its own, with a recording hold, fake file chooser and
// clipboard and a scripted prompt.

#include "editor/frmAddEdit.h"
#include "library/LibraryFixtures.h"
#include "library/LibraryWriter.h"
#include "mainwindow/LibraryTree.h"
#include "platform/Runtime.h"
#include "platform/database/Connection.h"
#include "support/Controls.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileChooser.h"
#include "support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace EditorFixture {

using LibrarySchema::Library;

// A holder that records what the editor asks of the floating window.
class RecordingHolder : public FloatingWindowHolder
{
public:
    // Ids start at 1 and are not reused. The count goes up here and comes down in releaseHold, so
    // a test can tell a hold still open from one given back.
    FloatingWindowHold take(const HoldRequest &request) override
    {
        requests.push_back(request);
        ++open;
        return handle(++lastId);
    }
    int holdCount() const override { return open; }

    std::vector<HoldRequest> requests;
    int open = 0;
    quint64 lastId = 0;

protected:
    // The id is ignored: the count shows that a hold ended, not which one.
    void releaseHold(quint64) override { --open; }
};

// Both names hold an apostrophe, the quote character of SQL strings, next to Chinese text, so a
// test using them takes both through the queries.
const QString Mine = QStringLiteral("Tom's 对话");
const QString MineSmall = QStringLiteral("It's 第一课");

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed 96 DPI keeps sizes and positions independent of the display the tests run on.
        Runtime::setLogicalDpiOverride(96);
        ASSERT_TRUE(dir.isValid());
        auto own = LibraryWriter::createLibrary(dir.filePath(QStringLiteral("MyText.db")), Library::MyText, {});
        ASSERT_TRUE(own);
        library = std::move(*own);
    }
    void TearDown() override
    {
        // No event loop runs here, so deferred deletions are delivered by hand, before the library
        // and the fakes go away.
        unloadForm<frmAddEdit>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Runtime::setLogicalDpiOverride(0);
    }

    void addScene(const QString &big, const QString &small, const QList<std::pair<QString, QString>> &pairs)
    {
        // The big scene is added only when missing, so calls can put several small scenes under
        // one. A failed ASSERT in this helper leaves the helper, not the calling test.
        if (LibraryFixtures::count(library, QStringLiteral("select 1 from BigScene where ChineseBigScene = ?"), { big })
            == 0) {
            ASSERT_TRUE(LibraryWriter::addBigScene(library, big));
        }
        ASSERT_TRUE(LibraryWriter::addSmallScene(library, big, small));
        for (const auto &[english, chinese] : pairs)
            ASSERT_TRUE(LibraryWriter::addSentence(library, Library::MyText, 0, big, small, english, chinese));
    }
    void addArticle(const QString &type, const QString &topic, const QString &text)
    {
        if (LibraryFixtures::count(library, QStringLiteral("select 1 from BookType where Book = ?"), { type }) == 0) {
            ASSERT_TRUE(LibraryWriter::addBookType(library, type));
        }
        ASSERT_TRUE(LibraryWriter::addDocument(library, type, topic, text));
    }

    frmAddEdit &openEditor()
    {
        EditorServices services;
        services.holder = &holder;
        services.library = &library;
        services.files = &files;
        services.clipboard = &clipboard;
        return frmAddEdit::open(services);
    }
    frmAddEdit &openEdit()
    {
        frmAddEdit &w = openEditor();
        w.showEditLayout();
        return w;
    }

    // A missing path fails the test but does not stop it, and the null item is still returned.
    static QTreeWidgetItem *node(frmAddEdit &w, const QString &path)
    {
        QTreeWidgetItem *item = LibraryTree::findByPath(*child<QTreeWidget>(w, "TreeViewText"), path);
        EXPECT_TRUE(item) << path.toStdString();
        return item;
    }
    // "path | key" of every node from the top down.
    static QStringList nodes(frmAddEdit &w)
    {
        QStringList result;
        for (QTreeWidgetItemIterator it(child<QTreeWidget>(w, "TreeViewText")); *it; ++it)
            result << LibraryTree::fullPath(*it) + QStringLiteral(" | ") + LibraryTree::key(*it);
        return result;
    }
    // Callers compare by position, so the order of the buttons is part of the result.
    static QList<bool> buttons(frmAddEdit &w)
    {
        QList<bool> enabled;
        for (QPushButton *b : { child<QPushButton>(w, "cmdClear"),
                 child<QPushButton>(w, "cmdOpen"),
                 child<QPushButton>(w, "cmdSaveClose"),
                 child<QPushButton>(w, "cmdDelete"),
                 child<QPushButton>(w, "cmdSaveNew"),
                 child<QPushButton>(w, "cmdClose"),
                 child<QPushButton>(w, "cmdPaste"),
                 child<QPushButton>(w, "cmdEditCurrent") })
            enabled << b->isEnabled();
        return enabled;
    }

    // Declared before the connection and so destroyed after it: the directory is removed once the
    // library is closed.
    QTemporaryDir dir;
    Connection library;
    RecordingHolder holder;
    FakeFileChooser files;
    FakeClipboard clipboard;
    ScriptedPrompt prompt;
};

} // namespace EditorFixture
