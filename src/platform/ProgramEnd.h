#pragma once

class Form;

// The program's end on a signal (log-out, shutdown, Ctrl+C in a terminal), when nobody may be there to answer.
namespace ProgramEnd {

// From now on message boxes go to the log instead of the screen (Prompt::setLogOnly); every open dialog and
// message box is closed as by its close button, and every running event loop ends (and one started later returns
// at once), so the code waiting on a box goes on with the box's closing answer and the main loop's exec() returns
// once that code has finished.
void endOnRequest();
bool isEndingOnRequest();

// Unloads the program's shown windows, then `last` (the floating window, which closes the libraries the others
// use). A window's refusal does not keep it.
void unloadWindows(Form *last);

// Forgets an end on request and shows message boxes again (for tests).
void forget();

} // namespace ProgramEnd
