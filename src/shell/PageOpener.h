#pragma once

#include <QString>
#include <QUrl>

// Hands pages, mail links and the program's own files to the desktop's default programs. Tests install a
// recording opener, so nothing is really opened while they run.
class PageOpener
{
public:
    virtual ~PageOpener() = default;
    // Returns false when the desktop could not open the address.
    virtual bool open(const QUrl &url) = 0;

    // The opener in use; nullptr restores the one that asks the desktop.
    static PageOpener &current();
    static void setCurrent(PageOpener *opener);
};

// Opens through QDesktopServices (the desktop's default browser, mail program or file viewer).
class DesktopPageOpener final : public PageOpener
{
public:
    bool open(const QUrl &url) override;
};

namespace ShellOpen {

// Opens a web page. Only http and https addresses with a host are opened; anything else (a mistyped setting,
// file:, javascript: and the like) is refused with a message to the learner. Returns true when it was opened.
bool openWebPage(const QString &address);

// Opens a new mail to one or more comma-separated addresses with the given subject. Each address must be a
// plain name@host; anything else is refused with a message.
bool openMail(const QString &addresses, const QString &subject);

// Opens the maker's home page (the menu's home page item and the splash window's address label).
bool openHomePage();

// Opens one of the program's own files (help) with its default viewer; a missing file is reported.
bool openLocalFile(const QString &path);

// Opens one of the program's own folders in the desktop's file manager; a missing folder is reported.
bool openFolder(const QString &path);

// The program's help, our own HTML page in the share folder.
QString helpFilePath();

// The address checks on their own, for the callers and tests.
bool isWebAddress(const QUrl &url);
bool isMailAddressList(const QString &addresses);

} // namespace ShellOpen
