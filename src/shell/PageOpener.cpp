#include "shell/PageOpener.h"

#include "platform/DataFolder.h"
#include "platform/ProcessWide.h"
#include "platform/Prompt.h"
#include "shell/WebAddresses.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString &promptTitle()
{
    static const QString title = QStringLiteral("Marvolen-提示");
    return title;
}

// What the learner reads when a file or folder that exists could not be handed to a program: the desktop has no
// launcher (xdg-open) or no program set for it. The place is named, so that the learner can open it by hand.
QString noLauncherMessage(const QString &what)
{
    return QStringLiteral("%1已找到，但系统中没有设置用来打开文件的程序（没有安装 xdg-open，或没有为它设置默认程序）。"
                          "\r\n请安装桌面环境或设置默认程序后再试，也可以自己到这个位置打开它。")
        .arg(what);
}
} // namespace

PageOpener &PageOpener::current()
{
    return ProcessWide<PageOpener>::current<DesktopPageOpener>();
}

void PageOpener::setCurrent(PageOpener *opener)
{
    ProcessWide<PageOpener>::setCurrent(opener);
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
        // The file is there: what failed is the desktop's launcher (no xdg-open, or no program set for the file).
        MsgBox(noLauncherMessage(QStringLiteral("文件“%1”").arg(path)), MsgBoxStyle::Information, promptTitle());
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
        MsgBox(noLauncherMessage(QStringLiteral("文件夹“%1”").arg(path)), MsgBoxStyle::Information, promptTitle());
        return false;
    }
    return true;
}

QString helpFilePath()
{
    return DataFolder::sharePath() + QStringLiteral("/help/marvolen.html");
}

} // namespace ShellOpen
