#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the program in order when the system asks it to (SIGTERM at log-out or shutdown, SIGINT from a terminal,
// SIGHUP when its terminal goes): the signal only writes a byte to a socket pair, and the event loop, on reading it,
// emits quitRequested, so that the windows close as on the menu's exit and the settings are saved. A second
// signal while the first is still being handled ends the program at once, as without this.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    // Restores the signals' default handling.
    ~QuitSignals() override;

    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // False when the handlers could not be installed (the signals then end the program as by default).
    bool isInstalled() const { return m_installed; }

signals:
    void quitRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
