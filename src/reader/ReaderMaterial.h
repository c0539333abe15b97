#pragma once

#include "library/MaterialKind.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The library material the reader shows from its tree: which material a leaf stands for, where its rows come
// from, and the text each kind lays into the box, one sentence pair (or one lesson or article) per line.
namespace ReaderMaterial {

// The open libraries: lessons and recorded-voice sentences come from the main library while the voice-and-text
// data is old, else from the voice-and-text library; the learner's dialogues and articles from the own library.
struct Connections
{
    Connection *main = nullptr;
    Connection *voiceText = nullptr;
    Connection *myText = nullptr;
    bool voiceTextDataOld = false;
};

inline const QString CrLf = QStringLiteral("\r\n");
// The full-width space between the English and the Chinese of a line.
inline const QString WideBlank = QStringLiteral("\u3000");
// Empty lines after the material, so the last line can be read with the box scrolled up.
inline constexpr int ClosingLineBreaks = 5;

// The material of a tree node given by its texts from the root down. The first text tells the kind: "课文" a
// lesson (book, lesson), "自定义情景库" the learner's dialogues ("情景对话": big scene, small scene) and articles
// (any other group: type, title), "真人语音" a recorded-voice set (the set node's text is the whole stored
// big-scene name), anything else a main-library big scene with its small scene. The learner's big-scene and
// type nodes carry one blank after the name, which is taken off (only that one: a stored name may end in a
// blank of its own). Kind None when the node stands above a scene, lesson or article.
Material materialOf(const QStringList &nodeTexts);

// The lines of each kind. A main-library or own scene: a blank, the English, one full-width space, the Chinese.
// A recorded-voice sentence: its number, ".) ", the English, two full-width spaces, the Chinese. An article: a
// blank before its whole text.
QString sceneLine(const QString &english, const QString &chinese);
QString voiceLine(qint64 orderNo, const QString &english, const QString &chinese);
QString articleText(const QString &text);
// The text with CR LF appended unless it already ends in one.
QString endWithLineBreak(const QString &text);

// The text the reader shows for the material: its rows in the kind's line form (a row with a missing English,
// Chinese, number or text gives no line, the rows after it still do), the lesson or article ending in a line
// break, then the closing empty lines. Material of kind None gives an empty text. Nothing, with the
// reason in errorMessage, when the library cannot be read.
std::optional<QString> loadText(
    const Material &material, const Connections &connections, QString *errorMessage = nullptr);

} // namespace ReaderMaterial
