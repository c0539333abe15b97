#pragma once

#include "library/LibraryConnections.h"

#include <QString>
#include <QUrl>

#include <functional>

class ShellHost;

// Tells the learner what opening the libraries found (LibraryConnections): one message box, and for a main
// library that only reinstalling mends, the download page, whichever button was pressed. Nothing for Kind::None.
namespace LibraryMessages {

using OpenPage = std::function<void(const QUrl &)>;

void show(const LibraryError &error, const QString &downloadPage, const OpenPage &openPage);
// The same with the shell's download page and page opener; without a shell no page is opened.
void show(const LibraryError &error, ShellHost *shell);

} // namespace LibraryMessages
