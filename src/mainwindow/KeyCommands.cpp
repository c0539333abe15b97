/*
 * Translates Qt key events into integer codes and those codes into the names of menu slots. A key
 * goes through keyDownCode or keyPressCode first, and KeyHandlerName then looks up the result. The
 * two code sets overlap, so keyDown must match the function that made the code: 40 is Down from
 * keyDownCode but an opening parenthesis from keyPressCode. Nothing is stored between calls.
 */
#include "mainwindow/KeyCommands.h"

#include <QKeyEvent>

const char *KeyCommands::KeyHandlerName(int code, bool keyDown)
{
    if (keyDown) {
        switch (code) {
        case 38: // Up
            return "mnuPrevious_Click";
        case 40: // Down
            return "mnuNext_Click";
        case 33: // PageUp
            return "mnuPreScene_Click";
        case 34: // PageDown
            return "mnuNextScene_Click";
        default:
            return nullptr;
        }
    }
    switch (code) {
    case 32: // Space
        return "mnuPause_Click";
    case 1: // Ctrl+A
        return "mnuReadText_Click";
    case 4: // Ctrl+D
        return "mnuDictation_Click";
    case 6: // Ctrl+F
        return "mnuRecord_Click";
    case 13: // Enter
        return "mnuConvert2MP3_Click";
    case 18: // Ctrl+R
        return "mnuReadAloud_Click";
    case 19: // Ctrl+S
        return "mnuConfig_Click";
    case 24: // Ctrl+X
        return "mnuExit_Click";
    case 26: // Ctrl+Z
        return "mnuDispLocal_Click";
    default:
        return nullptr;
    }
}

int KeyCommands::keyDownCode(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    // KeyHandlerName has no case for 112, so F1 yields a code but no slot name.
    case Qt::Key_F1:
        return 112;
    default:
        return 0;
    }
}

int KeyCommands::keyPressCode(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+R gives 82 - 65 + 1 = 18. Ctrl+M gives 13, the same code as Enter.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Space:
        return 32;
    default:
        break;
    }
    const QString text = event->text();
    // Empty, multi-character or non-ASCII text becomes 0, which KeyHandlerName answers with null.
    return text.size() == 1 && text.at(0).unicode() < 128 ? text.at(0).unicode() : 0;
}
