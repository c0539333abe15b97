#pragma once

#include "mainwindow/LibraryTree.h"

#include <QString>

#include <optional>

class Connection;

// The text of a tree leaf as the wallpaper shows it, and the filter that strips its Chinese.
namespace DesktopText {

inline const QString CrLf = QStringLiteral("\r\n");

// Where each kind of text is read from: lessons come from the main library while the voice-and-text data is old.
struct Sources
{
    Connection *main = nullptr;
    Connection *voiceText = nullptr;
    Connection *myText = nullptr;
    bool voiceTextDataOld = false;
};

// What a leaf names: its kind, the name of its parent (big scene, set, book, own scene or article type, as
// stored) and its own name (small scene, lesson or article title).
struct Leaf
{
    LibraryTree::Kind kind = LibraryTree::Kind::SmallScene;
    QString parent;
    QString name;
};
// The leaf a tree node is; nullopt for a group or for no node.
std::optional<Leaf> leafOf(const QTreeWidgetItem *item);

// The leaf's text, one line per sentence, each ending in CR LF:
//   main small scene      " " English "　" Chinese, in OrderNo order;
//   recorded-voice scene  OrderNo ".) " English "　　" Chinese, in OrderNo order;
//   lesson                the lesson text up to its word list ("new word" in any letter case);
//   own dialogue          " " English "　" Chinese;
//   own article           " " the article.
// An empty lesson is " " and a line break. Null columns read as "". nullopt with a message when a read fails.
std::optional<QString> read(const Leaf &leaf, const Sources &sources, QString *errorMessage = nullptr);

// Strips the Chinese: each line that holds a double-byte character keeps its text before the first one; lines
// without one stay whole; line breaks stay.
QString stripChinese(const QString &text);

// What unticking "显示中文" makes of the dialog's text: the Chinese stripped, the title line (the leaf's path) in
// front unless the text already holds the path, and every double line break made single in one pass.
QString withoutChinese(const QString &text, const QString &path);

// A leaf's text as the dialog loads it: without its Chinese (withoutChinese) unless showChinese, the title line in
// front unless the text already holds the path, and every double line break made single in one pass. Without the
// Chinese the breaks are thus collapsed twice, so the blank lines left by removed Chinese paragraphs go.
QString compose(const QString &text, const QString &path, bool showChinese);

} // namespace DesktopText
