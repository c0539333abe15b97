#pragma once

#include <QString>

// The log-on auto-start entry: an XDG autostart desktop file for the user (~/.config/autostart/marvolen.desktop),
// which needs no administrator rights.
namespace AutoStart {

QString entryPath();
// Writes the entry that starts program at log-on. False with a message when it cannot be written.
bool enable(const QString &program, QString *errorMessage = nullptr);
// Removes the entry; true when it is gone afterwards.
bool disable(QString *errorMessage = nullptr);
bool isEnabled();

// The program path as one argument of a desktop entry's Exec key.
QString quotedExecArgument(const QString &program);

} // namespace AutoStart
