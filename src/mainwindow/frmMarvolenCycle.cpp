// The sentence cycle: show the sentence, speak it, wait, repeat it and move on.

#include "mainwindow/frmMarvolen.h"
#include "platform/Timer.h"

#include <QLabel>
#include <QPushButton>

void frmMarvolen::tmrForeign_Timer()
{
    tmrForeign->setEnabled(false);
}

void frmMarvolen::tmrForeignInterval_Timer()
{
    tmrForeignInterval->setEnabled(false);
}
