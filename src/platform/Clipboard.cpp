/*
 * Reads and sets the system clipboard's text through Qt's application-wide clipboard object.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
