/*
 * Builds three small library files in a temporary folder and keeps them open for the wallpaper
 * dialog's tests. The constructor creates the files, opens a connection to each, then adds the
 * rows that its two switches ask for. A failing step returns early and leaves ok false, so a test
 * must check ok before it calls sources().
 */
#include "DesktopFixture.h"

#include "LibraryFixtures.h"
#include "library/LibraryWriter.h"

using LibrarySchema::Library;
using namespace LibraryWriter;

DesktopLibraries::DesktopLibraries(bool ownRows, bool voiceSet)
{
    // The folder is declared before the connections, so it is destroyed after them, once they have
    // let go of the files.
    const QString mainPath = dir.filePath(QStringLiteral("Marvolen.mdb"));
    const QString voicePath = dir.filePath(QStringLiteral("Mvl2.mdb"));
    const QString myPath = dir.filePath(QStringLiteral("MyText.mdb"));
    if (!LibraryFixtures::makeMainLibrary(mainPath, QStringLiteral("4.6.0"), QStringLiteral("标签"))
        || !LibraryFixtures::makeVoiceText(voicePath, QStringLiteral("5.0.0"))
        || !LibraryFixtures::makeMyText(myPath, QStringLiteral("1.0.0"), false, false))
        return;
    main.emplace();
    voiceText.emplace();
    myText.emplace();
    if (!main->open(mainPath) || !voiceText->open(voicePath) || !myText->open(myPath))
        return;
    // A fourth sentence numbered before the others but stored after them.
    if (!addSentence(*main,
            Library::Main,
            0,
            QStringLiteral("英语九百句"),
            QStringLiteral("问候语"),
            QStringLiteral("Hi!"),
            QStringLiteral("嗨！")))
        return;
    // Takes both connections, so it has to follow the opening of the main and voice libraries.
    if (voiceSet && !LibraryFixtures::addVoiceSet(*main, *voiceText, QStringLiteral("voice/a.mp3")))
        return;
    if (ownRows) {
        // The apostrophes in both names exercise lookups that must quote or bind such text.
        const QString big = QStringLiteral("It's 日记");
        const QString small = QStringLiteral("Mary's note");
        // The chain stops at the first failure and adds each scene or book type before its
        // contents. "Bye" gets a placeholder translation that the update turns into null, and two
        // articles share the title "Monday".
        if (!(addBigScene(*myText, big) && addSmallScene(*myText, big, small)
                && addSentence(
                    *myText, Library::MyText, 0, big, small, QStringLiteral("I’m here."), QStringLiteral("我在这儿。"))
                && addSentence(*myText, Library::MyText, 0, big, small, QStringLiteral("Bye"), QStringLiteral("x"))
                && myText->execute(
                    QStringLiteral("update Sentences set Chinese = null where English = ?"), { QStringLiteral("Bye") })
                && addBookType(*myText, QStringLiteral("日记"))
                && addDocument(*myText,
                    QStringLiteral("日记"),
                    QStringLiteral("Monday"),
                    QStringLiteral("A rainy day.\nI stayed home."))
                && addDocument(*myText, QStringLiteral("日记"), QStringLiteral("Monday"), QStringLiteral("Second."))))
            return;
    }
    ok = true;
}

DesktopText::Sources DesktopLibraries::sources()
{
    // Dereferences the optionals, which are empty if making the files failed. The pointers stay
    // owned by this object and must not outlive it.
    return { &*main, &*voiceText, &*myText, false };
}
