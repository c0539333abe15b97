#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Reads a text file the learner opens into plain text. A file that begins like RTF ("{\rtf", whatever its name) goes
// through RtfReader; anything else is UTF-8 when its bytes are valid UTF-8 (with or without a byte-order mark),
// UTF-16 when it starts with a UTF-16 byte-order mark, and GBK otherwise. Line ends are kept as they are.
//
// A missing or unreadable file, a file over MaxBytes or MaxLines and a binary file give nothing, with a Chinese message
// for the learner in errorMessage; the caller then changes nothing.
namespace TextFileReader {

inline constexpr qint64 MaxBytes = 4 * 1024 * 1024;
// A text box lays out every line it holds: more lines than this would keep the window busy for seconds, so a text
// of more lines is refused like a file over MaxBytes (a file by read, a pasted text by its window, before the
// text goes anywhere).
inline constexpr qsizetype MaxLines = 100000;
inline const QString TooManyLinesText = QStringLiteral("文件行数太多（超过10万行），无法读入！");
inline const QString PastedTooManyLinesText = QStringLiteral("粘贴的内容行数太多（超过10万行），无法粘贴！");

// Whether a text holds more than MaxLines lines: CR LF, a lone CR, a lone LF and a paragraph separator each end
// a line (as a text box breaks them), and text after the last break is one line more.
bool hasTooManyLines(QStringView text);

std::optional<QString> read(const QString &path, QString *errorMessage = nullptr);

// The plain-text decoding rule on bytes already read.
QString decodePlainText(QByteArrayView bytes);
// Whether bytes look like a binary file rather than text: a NUL byte, or many control characters.
bool looksBinary(QByteArrayView bytes);

} // namespace TextFileReader
