// Fuzzes the version page: decoding the first bytes of a body under a content type, reading its markers and
// choosing the message. The first input byte picks the content type; the rest is the body.

#include "shell/VersionPage.h"

#include <QByteArray>
#include <QDate>

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::array<QByteArray, 5> contentTypes = { QByteArray(),
        QByteArray("text/plain; charset=utf-8"),
        QByteArray("text/html; charset=gbk"),
        QByteArray("text/plain; charset=GB2312"),
        QByteArray("text/plain; charset=\"no such code page\"") };
    if (size == 0)
        return 0;
    const QByteArray &contentType = contentTypes[data[0] % contentTypes.size()];
    const QByteArrayView body(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    const VersionPage::Content content = VersionPage::parse(VersionPage::decode(body, contentType));
    // Both sides of every comparison: an older, the same and a newer program, a notice day before and after.
    for (const VersionNumber &program : { VersionNumber { 0, 0, 0 }, content.version, VersionNumber { 99, 99, 99 } }) {
        VersionPage::message(content, program, QDate(2026, 1, 1));
        VersionPage::message(content, program, QDate(1900, 1, 1));
    }
    VersionPage::leadingNumber(content.versionText);
    VersionPage::leadingNumber(content.noticeDate);
    return 0;
}
