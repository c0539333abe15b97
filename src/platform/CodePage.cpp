/*
 * Converts text between UTF-16 and code page 936 through iconv, with UTF-8 as the middle form.
 * Pure ASCII skips iconv, since its bytes are the same in both. Otherwise toAnsi() and fromAnsi()
 * each give a per-thread Converter the function that tells how many bytes to skip at a bad
 * character. The routines that deal in byte counts and widths convert with toAnsi() and measure
 * the result.
 */
#include "platform/CodePage.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <utility>

namespace {

// One iconv descriptor per direction and thread; iconv_open is far slower than a conversion.
class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    { }
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts in one pass; on a sequence the target cannot hold, emits replacement and skips one unit of the
    // source (skipLength bytes as told by the caller's decoder).
    template <typename SkipFn>
    QByteArray convert(QByteArrayView in, QByteArrayView replacement, SkipFn skipLength) const
    {
        QByteArray out;
        if (in.isEmpty())
            return out;
        out.resize(in.size() * 2 + 8);
        // Puts the reused descriptor back in its initial state, so nothing carries over from an
        // earlier text.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *src = const_cast<char *>(in.data());
        size_t srcLeft = static_cast<size_t>(in.size());
        char *dst = out.data();
        size_t dstLeft = static_cast<size_t>(out.size());
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                // iconv has moved src and dst past what it converted, so the loop resumes from
                // there. Resizing may move the buffer, hence dst is rebuilt from its offset.
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: replace one source unit and go on.
            if (dstLeft < static_cast<size_t>(replacement.size())) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + replacement.size());
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
            }
            std::copy(replacement.begin(), replacement.end(), dst);
            dst += replacement.size();
            dstLeft -= static_cast<size_t>(replacement.size());
            const size_t skip = std::min(srcLeft, skipLength(reinterpret_cast<const unsigned char *>(src), srcLeft));
            src += skip;
            srcLeft -= skip;
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

// E4 B8 41 announces three bytes but only B8 continues it, so the result is 2 and 41 is still
// converted as "A". A whole four-byte character gives 4, and so one "?" instead of four.
size_t utf8SequenceLength(const unsigned char *p, size_t left)
{
    size_t n = 1;
    if (*p >= 0xF0)
        n = 4;
    else if (*p >= 0xE0)
        n = 3;
    else if (*p >= 0xC0)
        n = 2;
    // A broken sequence is skipped up to the next byte that can start a character.
    size_t i = 1;
    while (i < n && i < left && (p[i] & 0xC0) == 0x80)
        ++i;
    return i;
}

// A lead byte takes the next byte with it; one that ends the input counts alone.
size_t gbkSequenceLength(const unsigned char *p, size_t left)
{
    return (*p >= 0x81 && *p <= 0xFE && left >= 2) ? 2 : 1;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

namespace CodePage {

QByteArray toAnsi(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8))
        return utf8;
    // A descriptor carries conversion state, so threads cannot share one. It is opened at the
    // thread's first text that is not plain ASCII.
    thread_local const Converter converter("CP936", "UTF-8");
    return converter.convert(utf8, "?", utf8SequenceLength);
}

QString fromAnsi(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    thread_local const Converter converter("UTF-8", "CP936");
    return QString::fromUtf8(converter.convert(bytes, "?", gbkSequenceLength));
}

qsizetype ansiOffset(QStringView text, qsizetype charPos)
{
    return toAnsi(text.left(charPos)).size();
}

// In "a中b" the characters end at bytes 1, 3 and 4, so offsets 1 and 2 both give index 1. An offset
// at or past the end gives text.size().
qsizetype charIndex(QStringView text, qsizetype byteOffset)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        bytes += toAnsi(text.mid(i, len)).size();
        if (byteOffset < bytes)
            return i;
        i += len;
    }
    return text.size();
}

QString leftBytes(QStringView text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const ushort u = text[i].unicode();
        const qsizetype charBytes = u < 0x80 ? 1 : toAnsi(text.mid(i, len)).size();
        // With maxBytes 2, "a中" stops after "a", as 1 + 2 is over the limit.
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        i += len;
    }
    return text.left(i).toString();
}

QString leftChars(QStringView text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text.toString();
    qsizetype n = maxChars;
    // A cut right after a high surrogate would leave half a character, so the result is one unit
    // shorter: "a" and a pair, cut at 2, give "a".
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;
    return text.left(n).toString();
}

bool isDoubleByteAboveAscii(QChar c)
{
    const char16_t u = c.unicode();
    if (c.isSurrogate())
        return false;
    // Each thread learns a character's width once; the answer never changes.
    thread_local std::array<quint8, 0x10000> known {}; // 0 unknown, 1 single, 2 double
    quint8 &k = known[u];
    // A character that GBK cannot hold comes back as the one byte "?" and is stored as single.
    if (k == 0)
        k = toAnsi(QStringView(&c, 1)).size() == 2 ? 2 : 1;
    return k == 2;
}

bool isDoubleByte(char32_t c)
{
    // The range test comes first because narrowing to char16_t would drop the high bits and look
    // up a different character.
    return c < 0x10000 && isDoubleByte(QChar(char16_t(c)));
}

} // namespace CodePage
