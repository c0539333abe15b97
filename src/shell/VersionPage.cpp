#include "shell/VersionPage.h"

#include "platform/CodePage.h"
#include "startup/ModPublic.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace VersionPage {

namespace {

bool namesChineseCodePage(const QByteArray &contentType)
{
    const QByteArray lower = contentType.toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0)
        return false;
    QByteArray charset = lower.mid(at + 8).trimmed();
    charset = charset.left(charset.indexOf(';') < 0 ? charset.size() : charset.indexOf(';')).trimmed();
    if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
        charset = charset.mid(1, charset.size() - 2);
    return charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "cp936" || charset == "x-gbk"
        || charset == "windows-936";
}

// GBK bytes without a lead byte whose trail byte fell beyond the limit.
QByteArrayView wholeGbkCharacters(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<quint8>(bytes[i]);
        if (c >= 0x81 && c != 0xFF) {
            if (i + 1 >= bytes.size())
                return bytes.first(i);
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

// The text between the end of open (searched from from) and the next close; nullopt when either is missing.
struct Span
{
    qsizetype begin;
    qsizetype end; // index of close
};
std::optional<Span> between(const QString &page, const QString &open, const QString &close, qsizetype from)
{
    const qsizetype o = page.indexOf(open, from);
    if (o < 0)
        return std::nullopt;
    const qsizetype begin = o + open.size();
    const qsizetype c = page.indexOf(close, begin);
    if (c < 0)
        return std::nullopt;
    return Span { begin, c };
}

} // namespace

QString decode(QByteArrayView body, const QByteArray &contentType)
{
    const QByteArrayView head = body.first(std::min(body.size(), ReadLimit));
    if (!namesChineseCodePage(contentType)) {
        // A stateful decoder holds back a character cut at the limit instead of emitting a replacement.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(head);
        if (!utf8.hasError())
            return text;
        // Not UTF-8: the version pages of old were written in the Chinese code page.
    }
    return CodePage::fromAnsi(wholeGbkCharacters(head));
}

qint64 leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    qint64 value = 0;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    return value;
}

Content parse(const QString &text)
{
    const QString br = QStringLiteral("<br>");
    QString page = text;
    while (page.contains(br))
        page = ModPublic::ReplaceFirst(page, br, QString());

    Content content;
    const qsizetype v = page.indexOf(QLatin1String("(V"));
    if (v < 0)
        return content;
    content.hasVersionBlock = true;

    // Each field lies between the first opening and the first closing marker of its kind on the page (the
    // release text ends at the first "}*" after its start); a closing marker that comes before its opening one
    // leaves the field unread. The notice is looked for after what was read.
    qsizetype readUpTo = v + 2;
    const qsizetype versionEnd = page.indexOf(QLatin1String(")["));
    if (versionEnd >= v + 2) {
        content.versionText = page.mid(v + 2, versionEnd - v - 2);
        const QStringList fields = content.versionText.split(QLatin1Char('.'));
        content.version.major = leadingNumber(fields.value(0));
        content.version.minor = leadingNumber(fields.value(1));
        content.version.revision = leadingNumber(fields.value(2));
        readUpTo = versionEnd;
    }
    const qsizetype dateEnd = page.indexOf(QLatin1String("]{"));
    if (versionEnd >= 0 && dateEnd >= versionEnd + 2) {
        content.releaseDate = page.mid(versionEnd + 2, dateEnd - versionEnd - 2);
        readUpTo = std::max(readUpTo, dateEnd);
    }
    if (const auto release = between(page, QStringLiteral("]{"), QStringLiteral("}*"), 0)) {
        content.releaseText = page.mid(release->begin, release->end - release->begin);
        readUpTo = std::max(readUpTo, release->end + 2);
    }

    const qsizetype notice = page.indexOf(QLatin1String("[*"), readUpTo);
    if (notice >= 0) {
        if (const auto date = between(page, QStringLiteral("(D"), QStringLiteral(")"), notice + 2)) {
            if (const qsizetype end = page.indexOf(QLatin1String("*]"), date->end + 1); end >= 0) {
                content.hasNotice = true;
                content.noticeDate = page.mid(date->begin, date->end - date->begin);
                content.noticeText = page.mid(date->end + 1, end - date->end - 1);
            }
        }
    }
    return content;
}

std::optional<Message> message(const Content &content, const VersionNumber &program, const QDate &today)
{
    if (!content.hasVersionBlock)
        return std::nullopt;
    const QString crlf = QStringLiteral("\r\n");
    const bool upToDate = program >= content.version;

    Message result;
    QString &msg = result.text;
    if (!upToDate) {
        msg = QStringLiteral("Marvolen最新版本V") + content.versionText + QStringLiteral("  发布日期")
            + content.releaseDate + crlf + content.releaseText + crlf;
    }
    if (content.hasNotice && content.noticeDate >= today.toString(QStringLiteral("yyyy-MM-dd")))
        msg += content.noticeText + crlf;
    if (!upToDate) {
        msg += QStringLiteral("    您现在使用的版本是V%1.%2.%3,请按'确定'访问Marvolen主页下载最新版本")
                   .arg(program.major)
                   .arg(program.minor)
                   .arg(program.revision);
        result.title = QStringLiteral("Marvolen——新版本信息");
        result.page = Message::Page::Download;
        return result;
    }
    msg += QStringLiteral("按'确定'将访问Marvolen主页");
    if (!msg.contains(QStringLiteral("重要通知")))
        return std::nullopt;
    result.title = QStringLiteral("Marvolen——重要通知");
    result.page = Message::Page::Program;
    return result;
}

} // namespace VersionPage
