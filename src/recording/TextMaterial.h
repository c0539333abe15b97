#pragma once

#include "library/MaterialKind.h"
#include "mainwindow/LibraryTree.h"

#include <QString>

#include <optional>

class QTreeWidget;

// The library material of the text-to-MP3 window: its tree and the text a chosen leaf gives to speak.
namespace TextMaterial {

// Fills an empty tree: the main library's big scenes without the recorded-voice sets, "课文" with its books and
// lessons, and "自定义情景库" with "情景对话" and "文章集锦". Each node keeps its name as stored. Stops at the first
// query that fails, with the reason.
bool loadTextTree(QTreeWidget &tree, const LibraryTree::Sources &sources, QString *errorMessage = nullptr);

// The text of the material as it is spoken: one line per sentence (a blank, the English, a full-width blank, the
// Chinese), a lesson up to its word list, an article's first row after a blank; ending in CR LF; then a blank
// after every ". , : ! ?". Nothing (with the reason) when a query fails. Material without rows gives "".
std::optional<QString> composeText(const Material &material,
    const LibraryTree::Sources &sources,
    bool voiceTextDataOld,
    QString *errorMessage = nullptr);

// Every ASCII ". , : ! ?" followed by one more blank; full-width punctuation untouched.
QString spacePunctuation(const QString &text);

// The MP3 proposed for the material: mp3Folder / group-item.mp3.
QString proposedPath(const QString &mp3Folder, const Material &material);

} // namespace TextMaterial
