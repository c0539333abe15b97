#pragma once

#include "library/LibrarySchema.h"
#include "platform/database/Connection.h"

#include <QString>

// What opening a library found that the learner is to be told. LibraryConnections shows nothing itself: the
// caller shows text (mainwindow/LibraryMessages) and, where reinstalling is the remedy for the main library,
// opens the download page.
struct LibraryError
{
    enum class Kind
    {
        None,
        // The folder cannot be written, the disk is full or the file is in use: text names the cause and its
        // remedy, since reinstalling would not help.
        Cause,
        // The library cannot be used: text advises reinstalling (for the main library, from the download page).
        Reinstall,
        // The voice-and-text data is older than the program reads: text says what will not work.
        OldData
    };

    Kind kind = Kind::None;
    LibrarySchema::Library library = LibrarySchema::Library::Main;
    QString reason; // what failed, as the database or the file step reported it
    QString text; // the message as the learner reads it
};

// Opens the three library databases of the data folder at start-up, after laying a delivered update file
// (".mvl") into place where one waits: the main library replaces an older installed file (keeping the learner's
// dictation marks and the last cut lesson); the learner's library receives the learner's rows from the old file.
// Both swaps build the new file under a temporary name and move it into place in one step, so an interruption
// leaves either the old state (and the next start does the work again) or the finished one, never duplicated or
// lost rows. The main window keeps the three connections for the whole run.
class LibraryConnections
{
public:
    // folder: the data folder holding the databases.
    explicit LibraryConnections(QString folder);

    // Opens cnMain. On failure returns false with what the learner is to be told (Reinstall, with the download
    // page, or Cause): the caller then ends the program. A file that cannot be read, is empty or lacks a table or
    // column the program reads is set aside (kept as "<name>.bad") and replaced by the delivered copy where one
    // waits. A folder that cannot be written, a full disk or a file in use is named as such (Cause).
    bool Connect2Mdb(LibraryError *error = nullptr);
    // Opens cnVoiceText. A missing or unreadable file sets VoiceTextDataOld silently; a file older than 5.0.0
    // sets it and gives the notice OldData. The caller disables the menu items that need the database.
    void Connect2Mvl2(LibraryError *error = nullptr);
    // Opens cnMyText. On failure returns false with the learner's-library error; the program goes on. The
    // learner's library is never replaced because it is broken: it is only reported, and both it and any
    // delivered copy stay as they are.
    bool Connect2MyText(LibraryError *error = nullptr);

    // Closes the three connections (the main window's unload).
    void closeAll();

    Connection &cnMain() { return m_cnMain; }
    Connection &cnVoiceText() { return m_cnVoiceText; }
    Connection &cnMyText() { return m_cnMyText; }
    bool VoiceTextDataOld() const { return m_voiceTextDataOld; }

    QString filePath(const char *name) const;

    // The name a broken library is set aside under: "<path>.bad", or "<path>.bad2", ... when that is taken.
    static QString setAsideName(const QString &path);

    // The message texts, exactly as shown.
    static QString mainLibraryErrorText(const QString &description);
    static QString voiceTextOldText();
    static QString myTextErrorText(const QString &description);

private:
    // Opens a library and checks its schema; kind tells what a failure was.
    bool openLibrary(Connection &connection,
        const char *file,
        LibrarySchema::Library library,
        QString *errorMessage,
        Connection::ErrorKind *kind);
    bool openMain(QString *errorMessage, Connection::ErrorKind *kind);
    // Opens a library of which at most one file is there: the installed file as it is, else the delivered
    // file moved into its place; neither is reported as not found.
    bool openWithoutUpdate(Connection &connection,
        const char *file,
        const char *updateFile,
        LibrarySchema::Library library,
        QString *errorMessage,
        Connection::ErrorKind *kind);
    // Ends a failed opening in a consistent state (connection closed, no working copy left) and fills in what
    // the learner is told; a failure of no known kind is judged by the folder. Always false.
    bool failOpening(Connection &connection,
        const char *file,
        LibrarySchema::Library library,
        Connection::ErrorKind kind,
        const QString &error,
        LibraryError *errorOut,
        QString (*advice)(const QString &));
    bool replaceMainLibrary(QString *errorMessage);
    bool carryOverMyText(QString *errorMessage);

    QString m_folder;
    Connection m_cnMain;
    Connection m_cnVoiceText;
    Connection m_cnMyText;
    bool m_voiceTextDataOld = false;
};
