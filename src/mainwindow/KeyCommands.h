#pragma once

class QKeyEvent;

// The floating window's keys: the command menu handler each runs, by the codes the old runtime gave keys.
class KeyCommands
{
public:
    // The command menu handler (a slot of the command menu) that a key runs: KeyDown codes or KeyPress character
    // codes; null for a key that runs none.
    static const char *KeyHandlerName(int code, bool keyDown);
    // The key code the old runtime gave a key's KeyDown event (0 for keys the window does not use).
    static int keyDownCode(const QKeyEvent *event);
    // The character code of a key press: control letters as 1 to 26, Enter as 13; 0 when the key gives none.
    static int keyPressCode(const QKeyEvent *event);
};
