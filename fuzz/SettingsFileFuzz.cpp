// The settings file reader: any bytes decode without a crash, and setting one value changes that value only.
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const IniFile::Decoded decoded = IniFile::decode(bytes);
    // Broken input must come back with no text at all; the rest of the run then goes on with an
    // empty settings text.
    if (decoded.encoding == IniFile::Encoding::Broken && !decoded.text.isEmpty())
        std::abort();

    const QString options = QStringLiteral("Options");
    const QString speed = QStringLiteral("Speed");
    const QString other = QStringLiteral("ReadAloud");
    // Read before the write, so that the last check compares the same key in both texts. The input
    // may hold Speed already or not, so withValue has to cope with both.
    const auto before = IniFile::value(decoded.text, options, other);
    const QString written = IniFile::withValue(decoded.text, options, speed, QStringLiteral("150"));
    if (IniFile::value(written, options, speed) != QStringLiteral("150"))
        std::abort();
    if (IniFile::value(written, options, other) != before)
        std::abort();
    return 0;
}
