// The word under the mouse on the English line, looked up in the dictionary window.

#include "mainwindow/frmMarvolen.h"
#include "platform/Timer.h"

#include <QLabel>
#include <QPushButton>

void frmMarvolen::LookupWordAtCursor() { }
