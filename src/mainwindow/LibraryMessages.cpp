/*
 * Turns a library error into a message box whose title and buttons depend on the library and the
 * error kind, then opens a page if one is due.
 */
#include "mainwindow/LibraryMessages.h"

#include "mainwindow/ShellHost.h"
#include "platform/Prompt.h"

namespace LibraryMessages {

void show(const LibraryError &error, const QString &downloadPage, const OpenPage &openPage)
{
    using Kind = LibraryError::Kind;
    using LibrarySchema::Library;
    if (error.kind == Kind::None)
        return;
    const bool mainLibrary = error.library == Library::Main;
    // The main library is tested first, so its OldData error still gets the error title.
    const QString title = mainLibrary ? QStringLiteral("Marvolen错误提示")
        : error.kind == Kind::OldData ? QStringLiteral("Marvolen-提示")
                                      : QStringLiteral("Marvolen");
    const bool download = mainLibrary && error.kind == Kind::Reinstall;
    MsgBox(error.text, (download ? MsgBoxStyle::OkCancel : MsgBoxStyle::OkOnly) | MsgBoxStyle::Information, title);
    if (download && openPage)
        openPage(QUrl(downloadPage));
}

void show(const LibraryError &error, ShellHost *shell)
{
    if (error.kind == LibraryError::Kind::None)
        return;
    // The lambda may keep the raw shell pointer because it is called, if at all, before show
    // returns.
    show(error, shell ? shell->downloadPage() : QString(), [shell](const QUrl &url) {
        if (shell)
            shell->openWebPage(url.toString());
    });
}

} // namespace LibraryMessages
