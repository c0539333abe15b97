// Opening the current scene as the sentence set, and stepping through sentences and scenes.

#include "mainwindow/frmMarvolen.h"
#include "platform/Timer.h"

#include <QLabel>
#include <QPushButton>

void frmMarvolen::OpenCurrentScene()
{
    lblsentence[0]->setText(CurrentBigScene + QStringLiteral("--") + CurrentSmallScene);
    lblsentence[0]->setGeometry(cmdExpand->width(), lblsentence[0]->y(), width(), lblsentence[0]->height());
    tmrForeign->setInterval(2000);
    tmrForeign->setEnabled(true);
}

void frmMarvolen::PreviousSentence() { }

void frmMarvolen::NextSentence() { }

void frmMarvolen::PreviousScene() { }

void frmMarvolen::NextScene() { }
