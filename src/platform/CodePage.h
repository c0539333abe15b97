#pragma once

#include <QByteArray>
#include <QString>

// The old program's "ANSI" text is code page 936 (GBK). Every routine defined on ANSI bytes goes through here.
// Characters that GBK cannot hold become "?", as the old platform's conversion did.
namespace CodePage {

QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);

// Byte offset in the ANSI form of text of the character at charPos (UTF-16 index); charPos may be text.size().
qsizetype ansiOffset(QStringView text, qsizetype charPos);
// UTF-16 index of the character whose ANSI bytes contain byteOffset.
qsizetype charIndex(QStringView text, qsizetype byteOffset);

// The longest start of text whose ANSI form takes at most maxBytes bytes; never cuts inside a character.
QString leftBytes(QStringView text, qsizetype maxBytes);
// The first maxChars characters of text, never cutting a surrogate pair.
QString leftChars(QStringView text, qsizetype maxChars);

// Whether a character above ASCII takes two bytes in GBK (isDoubleByte without its ASCII test).
bool isDoubleByteAboveAscii(QChar c);

// Whether a character takes two bytes in GBK: Chinese characters, full-width forms, the ideographic space U+3000,
// "·", pinyin letters such as "é", curly quotes. ASCII, characters GBK cannot hold (which become "?") and the one
// single-byte extra of code page 936 (0x80, the euro sign) are not. A surrogate pair is never double-byte.
inline bool isDoubleByte(QChar c)
{
    // ASCII is one byte in GBK (its lead bytes are 0x81 to 0xFE), and most of a text is ASCII: answered here,
    // without a call.
    return c.unicode() >= 0x80 && isDoubleByteAboveAscii(c);
}
bool isDoubleByte(char32_t c);

} // namespace CodePage
