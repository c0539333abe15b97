#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

// The wallpaper with a text on it: where the text goes on the screen, and how the picture, the mark and the text
// are drawn. Pure: it reads no settings and changes no desktop; the wallpaper service shows the result.

// A rectangle in screen pixels as the text drawing takes it: right and bottom are the first column and row
// outside it, so left == right is an empty rectangle.
struct TextRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    TextRect translated(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const TextRect &, const TextRect &) = default;
};

namespace WallpaperGeometry {

// Twips per pixel, fixed: the preview and the wallpaper agree on any screen.
inline constexpr int TwipsPerPixel = 15;

// The preview label's box (twips in the preview frame) mapped onto the screen through the preview image's box
// (twips in the same frame): each edge is scaled to the screen's size in twips, rounded half to even, and
// divided by 15 truncating toward zero. An image of no width or height leaves those coordinates 0.
TextRect textRectangle(const QRectF &label, const QRectF &image, const QSize &screenPixels);

} // namespace WallpaperGeometry

// The mark printed at the top right of every painted wallpaper.
namespace WallpaperMark {

// The mark's text when the stored one is missing or empty.
inline const QString DefaultText = QStringLiteral("Marvolen 桌面英语");
// The mark for a stored value: the value, or the default when it is empty.
QString textFor(const QString &stored);

// The mark starts this many pixels left of the screen's right edge, on its top edge.
inline constexpr int RightOffset = 8400 / WallpaperGeometry::TwipsPerPixel;
// Its grey trail reaches this many pixels up and to the left.
inline constexpr int TrailDepth = 7;
inline const QColor TrailColor = QColor(60, 60, 60);
inline const QColor Color = QColor(255, 0, 0);

} // namespace WallpaperMark

// The fonts the wallpaper dialog offers mapped to fonts installed here (Qt font substitutions).
namespace WallpaperFonts {

// Registers the substitutions of "黑体", "宋体", "楷体" and "Arial" once; later calls do nothing.
void installSubstitutions();
// The font for a name of the list, a size in points (at 15 twips per pixel, 1 pt is 4/3 px), bold and italic.
QFont font(const QString &name, int pointSize, bool bold, bool italic);

} // namespace WallpaperFonts

// What one painted wallpaper holds.
struct WallpaperText
{
    QString text; // lines end in CR LF, LF or CR
    TextRect rect;
    qint32 color = 0; // &HBBGGRR
    int pointSize = 15;
    QString fontName = QStringLiteral("Arial");
    QString style = QStringLiteral("空心字"); // "空心字" outline, "阴影字" shadow, anything else: no text
    bool bold = true;
    bool italic = false;
};

// What the painter draws on. The real surface is an image; tests record the calls.
class WallpaperSurface
{
public:
    virtual ~WallpaperSurface() = default;
    virtual void fill(const QColor &color) = 0;
    // The picture stretched over the whole surface.
    virtual void drawStretched(const QImage &picture) = 0;
    virtual void setFont(const QFont &font) = 0;
    virtual void setColor(const QColor &color) = 0;
    // One line with its top left corner at the point, not clipped but by the surface's edges.
    virtual void drawLine(const QPoint &topLeft, const QString &text) = 0;
    // Text broken between words and at line breaks, from the rectangle's top left corner, clipped to it.
    virtual void drawWrapped(const TextRect &rect, const QString &text) = 0;
};

namespace WallpaperPainter {

inline const QString OutlineStyle = QStringLiteral("空心字");
inline const QString ShadowStyle = QStringLiteral("阴影字");
inline const QColor ShadowColor = QColor(60, 60, 60);

// The colour around outlined text: white around black (0) text, black around any other.
QColor outlineColor(qint32 bgr);

// Paints a wallpaper of the given size in pixels: the picture stretched (a null picture: the background colour),
// the mark (none when empty), then the text with its outline or shadow. A text of no width draws nothing.
void paint(WallpaperSurface &surface,
    const QImage &picture,
    const QColor &background,
    const QString &mark,
    const WallpaperText &text,
    const QSize &size);

// The wallpaper as an image of the screen's size in pixels. The picture file is read here; a path that is empty
// or names no readable picture gives the background colour, as the preview shows it.
QImage render(const QSize &screenPixels,
    const QString &picturePath,
    const QColor &background,
    const QString &mark,
    const WallpaperText &text);

} // namespace WallpaperPainter

// The surface over a QImage.
class ImageSurface final : public WallpaperSurface
{
public:
    explicit ImageSurface(QImage &image);
    void fill(const QColor &color) override;
    void drawStretched(const QImage &picture) override;
    void setFont(const QFont &font) override;
    void setColor(const QColor &color) override;
    void drawLine(const QPoint &topLeft, const QString &text) override;
    void drawWrapped(const TextRect &rect, const QString &text) override;

private:
    QImage &m_image;
    QFont m_font;
    QColor m_color = Qt::black;
};
