// Fuzzes word picking: the word around a byte position of a text's ANSI (GBK) bytes. The first two input bytes
// are the position (signed, so positions before the text and far beyond it are tried); the rest is the text as
// UTF-8.

#include "startup/ModPublic.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// The floating window's narrower set of word-ending bytes.
bool endsAtBlank(quint8 c)
{
    return c == ' ' || c >= 128;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const auto position = static_cast<qsizetype>(static_cast<int16_t>(data[0] | (data[1] << 8)));
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 2, static_cast<qsizetype>(size - 2));
    const QString word = ModPublic::GetWordAtPos(text, position);
    ModPublic::GetWordAtPos(text, position, endsAtBlank);
    // A word is never longer than the text it comes from.
    if (word.size() > text.size())
        __builtin_trap();
    return 0;
}
