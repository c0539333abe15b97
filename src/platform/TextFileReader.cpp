#include "platform/TextFileReader.h"

#include "platform/CodePage.h"
#include "platform/RtfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

void setError(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
}

bool startsWithUtf16Bom(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

} // namespace

namespace TextFileReader {

bool looksBinary(QByteArrayView bytes)
{
    if (startsWithUtf16Bom(bytes))
        return false;
    // Text files hold no NUL; a few stray control characters (form feed, the old end-of-file mark) are allowed.
    const QByteArrayView sample = bytes.first(std::min<qsizetype>(bytes.size(), 64 * 1024));
    qsizetype controls = 0;
    for (const char ch : sample) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A && c != 0x1B)
            ++controls;
    }
    return controls * 32 > sample.size();
}

QString decodePlainText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(bytes.sliced(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar::ByteOrderMark))
            text.remove(0, 1);
        return text;
    }
    return CodePage::fromAnsi(bytes);
}

bool hasTooManyLines(QStringView text)
{
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c != u'\n' && c != QChar::ParagraphSeparator) {
            continue;
        }
        if (++breaks > MaxLines)
            return true;
    }
    // The text after the last break is a line of its own when there is any.
    const bool endsInBreak =
        !text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == QChar::ParagraphSeparator);
    return breaks + (text.isEmpty() || endsInBreak ? 0 : 1) > MaxLines;
}

std::optional<QString> read(const QString &path, QString *errorMessage)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        setError(errorMessage, path + QStringLiteral(" 没有找到!"));
        return std::nullopt;
    }
    if (info.size() > MaxBytes) {
        setError(errorMessage, QStringLiteral("文件太大（超过4MB），无法读入！"));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(errorMessage, path + QStringLiteral(" 无法读取，请检查文件的权限！"));
        return std::nullopt;
    }
    // The size is checked again on the bytes: the file may have grown since.
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (bytes.size() > MaxBytes) {
        setError(errorMessage, QStringLiteral("文件太大（超过4MB），无法读入！"));
        return std::nullopt;
    }
    // RTF is known by its first bytes, so an ".rtf" file that holds plain text still opens as text.
    std::optional<QString> text;
    if (RtfReader::looksLikeRtf(bytes)) {
        text = RtfReader::toPlainText(bytes, errorMessage);
    } else if (looksBinary(bytes)) {
        setError(errorMessage, QStringLiteral("该文件不是文本文件，无法读入！"));
        return std::nullopt;
    } else {
        text = decodePlainText(bytes);
    }
    if (text && hasTooManyLines(*text)) {
        setError(errorMessage, TooManyLinesText);
        return std::nullopt;
    }
    return text;
}

} // namespace TextFileReader
