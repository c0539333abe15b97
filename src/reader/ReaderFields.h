#pragma once

#include "library/MaterialKind.h"

#include <QObject>
#include <QString>

// The reader window's fields that outlive a close: the window's widgets are made anew at every opening, while
// these keep their values for the whole run, as the reading engine expects (a reopened reader goes on counting
// from where the last one left its counters). They live with the main window, which lasts the whole run.
class ReaderFields : public QObject
{
    Q_OBJECT

public:
    // The fields of the run that owner (the main window) belongs to; made on first use.
    static ReaderFields &of(QObject &owner);

    // Reading engine: the position after the current line (1-based model position, 1 before a first line), the
    // current line, and the counters kept from one tick to the next.
    qint64 ReadPos = 1;
    QString CurrentLine;
    // The current line as it was taken from the text (or chosen by a move); every reading prepares a fresh copy
    // of it, so a repeat reads what the first reading read.
    QString TakenLine;
    // The pause after the current line, in one-second ticks.
    int LineWait = 0;
    int ReadRepeatCount = 0;
    int WaitTickCount = 0;
    // Reading speed (one of the five reader speeds) and repeat count, filled from the settings at every load.
    int ReadSpeed = 140;
    int ReadRepeatTimes = 1;
    // What the reader shows, as its loader recorded it.
    Material material;

private:
    using QObject::QObject;
};
