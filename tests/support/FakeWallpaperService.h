#pragma once

#include "platform/WallpaperService.h"

#include <QHash>
#include <QStringList>

// A desktop for tests: the stored picture path, the files' times and the screen are set by the test, and every
// change is recorded.
class FakeWallpaperService final : public WallpaperService
{
public:
    QString path;
    QHash<QString, QDateTime> fileTimes; // files that exist, with their last-modified times
    QColor background = QColor(0, 78, 152);
    QSize screen = QSize(1024, 768);
    bool canSet = true;
    QStringList shown; // every picture set as the wallpaper, in order
    int restores = 0;

    QString wallpaperPath() const override { return path; }
    QDateTime modificationTime(const QString &file) const override { return fileTimes.value(file); }
    QColor backgroundColor() const override { return background; }
    QSize screenSize() const override { return screen; }
    bool setWallpaper(const QString &picturePath, QString *errorMessage = nullptr) override
    {
        if (!canSet) {
            if (errorMessage)
                *errorMessage = NoWallpaperService::CannotSetText;
            return false;
        }
        shown.append(picturePath);
        return true;
    }
    bool restoreWallpaper(QString *errorMessage = nullptr) override
    {
        ++restores;
        if (!canSet && errorMessage)
            *errorMessage = NoWallpaperService::CannotSetText;
        return canSet;
    }
};
