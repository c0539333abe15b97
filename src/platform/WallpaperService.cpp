/*
 * Hands out the wallpaper service in use, with a fallback that answers from Qt and refuses both
 * changes. The choice is read at each current() call, so a reference fetched before setCurrent()
 * still means the earlier service.
 */
#include "platform/WallpaperService.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace {

// Not owned: the caller of setCurrent() keeps the service alive until it is replaced or reset.
WallpaperService *g_current = nullptr;

} // namespace

WallpaperService &WallpaperService::current()
{
    static NoWallpaperService fallback;
    return g_current ? *g_current : fallback;
}

void WallpaperService::setCurrent(WallpaperService *service)
{
    g_current = service;
}

QDateTime NoWallpaperService::modificationTime(const QString &path) const
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

QColor NoWallpaperService::backgroundColor() const
{
    return QGuiApplication::palette().color(QPalette::Window);
}

QSize NoWallpaperService::screenSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, a fixed size keeps the result non-empty.
    return screen ? screen->size() : QSize(1024, 768);
}

bool NoWallpaperService::setWallpaper(const QString &picturePath, QString *errorMessage)
{
    Q_UNUSED(picturePath);
    if (errorMessage)
        *errorMessage = CannotSetText;
    return false;
}

bool NoWallpaperService::restoreWallpaper(QString *errorMessage)
{
    if (errorMessage)
        *errorMessage = CannotSetText;
    return false;
}
