#pragma once

#include "platform/WallpaperService.h"
#include "platform/wallpaper/ProcessRunner.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// The picture a desktop shows, with what the desktop keeps beside it (GNOME: the dark-style picture and the
// display option; Plasma: the fill mode), so that restoring gives all of it back.
struct DesktopPicture
{
    QString path; // a local file; "" for a plain background
    QString darkPath;
    QString options;

    friend bool operator==(const DesktopPicture &, const DesktopPicture &) = default;
};

// One kind of desktop: how to read and set its wallpaper through its own tools.
class WallpaperBackend
{
public:
    virtual ~WallpaperBackend() = default;
    virtual QString name() const = 0;
    // False when this desktop offers no way to show a picture.
    virtual bool canSetPicture() const = 0;
    // The picture the desktop shows now; nullopt when the desktop cannot say.
    virtual std::optional<DesktopPicture> currentPicture() = 0;
    // The background colour the desktop names; nullopt when it names none.
    virtual std::optional<QColor> backgroundColor() { return std::nullopt; }
    // Shows the file stretched over the screen. False when a tool failed.
    virtual bool showPicture(const QString &path) = 0;
    // Gives the desktop back the learner's picture and options.
    virtual bool restorePicture(const DesktopPicture &picture) = 0;
};

enum class DesktopKind
{
    None,
    Gnome,
    Plasma,
    Xfce,
    X11
};

namespace WallpaperBackends {

// The desktop from XDG_CURRENT_DESKTOP (a colon-separated list, any case) and whether an X11 display is there
// (DISPLAY set and the session not Wayland): GNOME and its relatives, KDE Plasma, XFCE, else a bare X11 session,
// else none.
DesktopKind kindFor(const QString &xdgCurrentDesktop, bool x11Display);
// The desktop of this session, from the environment.
DesktopKind currentKind();
std::unique_ptr<WallpaperBackend> make(DesktopKind kind, ProcessRunner &runner);

// A string quoted as GVariant text for gsettings: in single quotes, with \ and ' escaped.
QString gvariantString(const QString &text);
// The string of a GVariant text ('…' or "…"), unescaped; "" when it is not a string.
QString parseGVariantString(const QString &text);
// A path as a file URI (spaces, '%', '#' and the like percent-encoded).
QString fileUri(const QString &path);
// A local path from a file URI or a plain path; "" for anything else.
QString pathFromUri(const QString &uri);
// A text as a double-quoted JavaScript string literal: quote and backslash escaped, control characters and the
// Unicode line separators as \uXXXX, so nothing in the text can end the literal or the script's line.
QString javaScriptString(const QString &text);
// The script Plasma runs to show a picture on every desktop: the URI as a string literal inside it, and the fill
// mode (0 stretched; anything that is not a number gives Plasma's default, 2).
QString plasmaSetScript(const QString &uri, const QString &fillMode);

} // namespace WallpaperBackends

// The learner's desktop wallpaper through the backend of this desktop. It remembers the learner's own picture:
// the one the desktop showed before our first write, renewed whenever the desktop names a picture that is not
// one of our bitmaps (the learner changed it), kept in a small file so a later start still knows it. So our
// bitmap is never taken for the learner's picture, and restoring gives the learner's back.
class DesktopWallpaperService final : public WallpaperService
{
public:
    // memoryFile: where the learner's picture is kept; "" for the data folder's file.
    DesktopWallpaperService(std::unique_ptr<WallpaperBackend> backend, QString memoryFile = {});
    // The desktop of this session with the QProcess runner.
    static std::unique_ptr<DesktopWallpaperService> forThisSession();

    QString wallpaperPath() const override;
    QDateTime modificationTime(const QString &path) const override;
    QColor backgroundColor() const override;
    QSize screenSize() const override;
    bool setWallpaper(const QString &picturePath, QString *errorMessage = nullptr) override;
    bool restoreWallpaper(QString *errorMessage = nullptr) override;

    const WallpaperBackend &backend() const { return *m_backend; }
    // True when the backend can show pictures at all (the caller may skip a write that cannot show).
    bool canSetPicture() const { return m_backend->canSetPicture(); }

    // Shown behind the text when the desktop names no colour.
    static inline const QColor FixedBackground = QColor(0x3A, 0x6E, 0xA5);
    static inline const QString FailedText = QStringLiteral("无法设置桌面墙纸：%1 没有完成这次更换。");

private:
    // Reads the desktop's picture and keeps it as the learner's when it is not ours.
    void refresh() const;
    void load();
    void save() const;

    std::unique_ptr<ProcessRunner> m_ownRunner;
    std::unique_ptr<WallpaperBackend> m_backend;
    QString m_memoryFile;
    mutable DesktopPicture m_learner;
    mutable bool m_known = false;
};

// The painted wallpaper's file: one of two names in the data folder, in turn, since a desktop that is told the
// name it already shows may not read the file again.
namespace WallpaperBitmap {

inline const QString FirstName = QStringLiteral("wallpaper-1.png");
inline const QString SecondName = QStringLiteral("wallpaper-2.png");
// True when the path names one of our two files in the data folder.
bool isOurs(const QString &path);
// Writes the image atomically (PNG) under the name not written last and returns its path; "" with a message
// when the file cannot be written.
QString write(const QImage &image, QString *errorMessage = nullptr);

} // namespace WallpaperBitmap
