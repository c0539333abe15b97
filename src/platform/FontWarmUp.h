#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Finds the system's fonts on a worker thread while the main thread starts up. The first text a window draws
// otherwise waits for fontconfig to read its configuration and caches and for Qt to list every font, and for
// Chinese text also for the search of a font that has the characters; all of that is shared by every thread, so
// doing it early on the side takes it off the way to the first window.
//
// Construct it first thing in main(), before the application object (fontconfig needs nothing of Qt); call
// applicationReady() once the QApplication exists, with the fonts and a sample of the text the first windows
// draw. The destructor waits for the worker, so the object must outlive nothing that the worker touches: keep it
// in main() next to the application object and declared before it.
class FontWarmUp
{
public:
    struct Sample
    {
        QFont font;
        QString text;
    };

    FontWarmUp();
    ~FontWarmUp();

    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // The application object exists: the worker may now ask Qt's font database for these fonts.
    void applicationReady(QList<Sample> samples);
    // Waits until fontconfig has started. A font used on another thread before that would start fontconfig a
    // second time (fontconfig lets both threads load their configuration and keeps one), which costs more than
    // the wait.
    void waitForFontconfig();
    // The same for the program's running warm-up, if there is one.
    static void waitForFontconfigOfCurrent();
    // Stops before the Qt part when the application ends early; waits for the worker.
    void finish();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_fontconfigStarted = false;
    bool m_applicationReady = false;
    bool m_finishing = false;
    QList<Sample> m_samples;
    std::thread m_worker;
    static std::atomic<FontWarmUp *> s_current;
};
