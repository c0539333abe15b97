// The floating window's furniture: layout, toolbar, keys, the sentence display, hiding and auto-hide.

#include "mainwindow/frmMarvolen.h"
#include "platform/Timer.h"

#include <QLabel>
#include <QPushButton>

void frmMarvolen::DisplaySentence(const QString &english, const QString &chinese)
{
    lblsentence[0]->setText(english);
    lblsentence[1]->setText(chinese);
}

void frmMarvolen::HideWindow() { }
