#include "shell/PageOpener.h"

#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "shell/WebAddresses.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
PageOpener *s_current = nullptr;

const QString &promptTitle()
{
    static const QString title = QStringLiteral("Marvolen-提示");
    return title;
}
} // namespace

PageOpener &PageOpener::current()
{
    static DesktopPageOpener desktop;
    return s_current ? *s_current : desktop;
}

void PageOpener::setCurrent(PageOpener *opener)
{
    s_current = opener;
}

bool DesktopPageOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

namespace ShellOpen {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool isMailAddressList(const QString &addresses)
{
    // A deliberately plain form: no blanks, query characters or further "@", so that nothing can be smuggled
    // into the link's header fields.
    static const QRegularExpression address(QStringLiteral("^[^@\\s,?&=#:/]+@[^@\\s,?&=#:/]+\\.[^@\\s,?&=#:/]+$"));
    const QStringList parts = addresses.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (!address.match(part.trimmed()).hasMatch())
            return false;
    }
    return !parts.isEmpty();
}

bool openWebPage(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url)) {
        MsgBox(QStringLiteral(
                   "无法打开网址“%1”。\r\n只能打开以 http:// 或 https:// 开头的网址，请检查 config.ini 中的设置。")
                   .arg(address),
            MsgBoxStyle::Information,
            promptTitle());
        return false;
    }
    if (!PageOpener::current().open(url)) {
        MsgBox(QStringLiteral("无法打开网址“%1”，请检查是否已设置默认浏览器。").arg(url.toString()),
            MsgBoxStyle::Information,
            promptTitle());
        return false;
    }
    return true;
}

bool openHomePage()
{
    return openWebPage(WebAddresses::homePage());
}

bool openMail(const QString &addresses, const QString &subject)
{
    QStringList list;
    for (const QString &part : addresses.split(QLatin1Char(',')))
        list.append(part.trimmed());
    if (!isMailAddressList(addresses)) {
        MsgBox(QStringLiteral("邮件地址“%1”无效，请检查 config.ini 中的设置。").arg(addresses),
            MsgBoxStyle::Information,
            promptTitle());
        return false;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(list.join(QLatin1Char(',')));
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    if (!PageOpener::current().open(url)) {
        MsgBox(
            QStringLiteral("无法新建邮件，请检查是否已设置默认的邮件程序。"), MsgBoxStyle::Information, promptTitle());
        return false;
    }
    return true;
}

bool openLocalFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("找不到文件“%1”。").arg(path), MsgBoxStyle::Information, promptTitle());
        return false;
    }
    if (!PageOpener::current().open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        MsgBox(QStringLiteral("无法打开文件“%1”。").arg(path), MsgBoxStyle::Information, promptTitle());
        return false;
    }
    return true;
}

bool openFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        MsgBox(QStringLiteral("找不到文件夹“%1”。").arg(path), MsgBoxStyle::Information, promptTitle());
        return false;
    }
    if (!PageOpener::current().open(QUrl::fromLocalFile(folder.absoluteFilePath()))) {
        MsgBox(QStringLiteral("无法打开文件夹“%1”。").arg(path), MsgBoxStyle::Information, promptTitle());
        return false;
    }
    return true;
}

QString helpFilePath()
{
    return DataFolder::sharePath() + QStringLiteral("/help/marvolen.html");
}

} // namespace ShellOpen
