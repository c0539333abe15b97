#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Turns an RTF document into plain text, lines ending in CR LF. Reads the body text only: paragraphs and line
// breaks (\par, \line, \row), tabs (\tab, \cell), characters by code (\'hh in the code page the document
// declares with \ansicpg or its font declares with \fcharset, \uN with its \ucN fallback skipped) and the common
// symbol words. Font and colour tables, style sheets, document information, pictures, embedded objects, field
// instructions, page headers and footers and every "\*" destination are skipped; nothing is ever run or opened.
//
// Malformed input never hangs or crashes: groups deeper than MaxDepth are read as skipped, a group left open at
// the end of the input ends the text, a "}" too many ends it too, and \bin data is stepped over.
namespace RtfReader {

inline constexpr int MaxDepth = 200;

// True when the bytes begin like an RTF document ("{\rtf", after blanks).
bool looksLikeRtf(QByteArrayView bytes);
// The plain text, or nothing (and errorMessage filled) when the bytes are not RTF at all.
std::optional<QString> toPlainText(QByteArrayView rtf, QString *errorMessage = nullptr);

} // namespace RtfReader
