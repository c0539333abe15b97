#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Reads a text file the learner opens into plain text. A file that begins like RTF ("{\rtf", whatever its name) goes
// through RtfReader; anything else is UTF-8 when its bytes are valid UTF-8 (with or without a byte-order mark),
// UTF-16 when it starts with a UTF-16 byte-order mark, and GBK otherwise. Line ends are kept as they are.
//
// A missing or unreadable file, a file over MaxBytes and a binary file give nothing, with a Chinese message
// for the learner in errorMessage; the caller then changes nothing.
namespace TextFileReader {

inline constexpr qint64 MaxBytes = 4 * 1024 * 1024;

std::optional<QString> read(const QString &path, QString *errorMessage = nullptr);

// The plain-text decoding rule on bytes already read.
QString decodePlainText(QByteArrayView bytes);
// Whether bytes look like a binary file rather than text: a NUL byte, or many control characters.
bool looksBinary(QByteArrayView bytes);

} // namespace TextFileReader
