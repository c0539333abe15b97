/*
 * Factories that create a Qt label, button or combo box with its parent, content and place already
 * set. The parent owns the returned widget, so callers keep the raw pointer without deleting it;
 * the rectangle goes to setGeometry unchanged, so twips must be converted first.
 */
#pragma once

#include "platform/Runtime.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

// Controls placed by a rectangle in twips, as the recording windows' layouts are drawn up.
namespace TwipsControls {

inline QRect twips(double left, double top, double width, double height)
{
    return Runtime::twipsRect(left, top, width, height);
}

inline QLabel *label(QWidget *parent, const QString &text, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

inline QPushButton *button(QWidget *parent, const QString &text, const QString &tip, const QRect &place)
{
    auto *b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setGeometry(place);
    return b;
}

inline QComboBox *list(QWidget *parent, const QStringList &entries, const QRect &place)
{
    auto *c = new QComboBox(parent);
    c->addItems(entries);
    c->setGeometry(place);
    return c;
}

} // namespace TwipsControls
