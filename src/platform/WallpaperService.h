#pragma once

#include <QColor>
#include <QDateTime>
#include <QSize>
#include <QString>

// The desktop's wallpaper as the wallpaper dialog and its painter see it: the learner's own picture (read only,
// never changed by us), the desktop's background colour behind a solid-colour desktop, the screen's size, and the
// two changes the program makes: show a painted picture as the wallpaper for this session, and give the desktop
// its own picture back. Backends for the desktops live behind this interface; tests use a fake.
class WallpaperService
{
public:
    virtual ~WallpaperService() = default;

    // The learner's stored wallpaper picture file; "" for a solid-colour desktop.
    virtual QString wallpaperPath() const = 0;
    // The last-modified time of a picture file; invalid when the file is missing or path is "".
    virtual QDateTime modificationTime(const QString &path) const = 0;
    // The desktop's background colour, shown where there is no picture.
    virtual QColor backgroundColor() const = 0;
    // The screen the wallpaper covers, in pixels.
    virtual QSize screenSize() const = 0;

    // Makes the picture file the desktop's wallpaper until the learner logs off; the learner's stored setting
    // keeps its own path. False with a message in Chinese when this desktop cannot be changed.
    virtual bool setWallpaper(const QString &picturePath, QString *errorMessage = nullptr) = 0;
    // Gives the desktop its stored picture (wallpaperPath()) back.
    virtual bool restoreWallpaper(QString *errorMessage = nullptr) = 0;

    // The service the program uses unless a window is given another. Passing nullptr restores the default.
    static WallpaperService &current();
    static void setCurrent(WallpaperService *service);
};

// The service for a desktop we cannot change: no stored picture, the palette's window colour as the background,
// the primary screen's size, and every change refused with "cannot set the wallpaper".
class NoWallpaperService final : public WallpaperService
{
public:
    QString wallpaperPath() const override { return {}; }
    QDateTime modificationTime(const QString &path) const override;
    QColor backgroundColor() const override;
    QSize screenSize() const override;
    bool setWallpaper(const QString &picturePath, QString *errorMessage = nullptr) override;
    bool restoreWallpaper(QString *errorMessage = nullptr) override;

    static inline const QString CannotSetText = QStringLiteral("无法设置桌面墙纸：这个桌面环境不支持由程序更换墙纸。");
};
