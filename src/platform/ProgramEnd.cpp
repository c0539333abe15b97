#include "platform/ProgramEnd.h"

#include "platform/Form.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcEnd, "marvolen.end")

bool s_endingOnRequest = false;

// The loaded program windows that are shown, apart from `except`.
QList<QPointer<Form>> shownWindows(const Form *except)
{
    QList<QPointer<Form>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<Form *>(widget);
        if (window && window != except && !window->isUnloaded() && window->isVisible())
            windows.append(window);
    }
    return windows;
}

} // namespace

namespace ProgramEnd {

void endOnRequest()
{
    if (s_endingOnRequest)
        return;
    s_endingOnRequest = true;
    qCInfo(lcEnd) << "ending on request";
    Prompt::setLogOnly(true);
    // Message boxes, file, colour and print dialogs: closed as by their close button, which ends their loops.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
    // Ends the main loop and every loop running inside it (the program's waits too).
    QCoreApplication::exit(0);
}

bool isEndingOnRequest()
{
    return s_endingOnRequest;
}

void unloadWindows(Form *last)
{
    const QPointer<Form> lastWindow = last;
    // A window's unload may show another (a reader's dictionary, say): round again until none is left.
    for (int round = 0; round < 10; ++round) {
        const QList<QPointer<Form>> windows = shownWindows(lastWindow);
        if (windows.isEmpty())
            break;
        for (const QPointer<Form> &window : windows) {
            if (window && !window->isUnloaded())
                window->Unload(Form::UnloadMode::ProgramEnds);
        }
    }
    if (lastWindow && !lastWindow->isUnloaded())
        lastWindow->Unload(Form::UnloadMode::ProgramEnds);
}

void forget()
{
    s_endingOnRequest = false;
    Prompt::setLogOnly(false);
}

} // namespace ProgramEnd
