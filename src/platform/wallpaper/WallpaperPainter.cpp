/*
 * Composes the wallpaper bitmap in layers: the stretched picture or a plain colour, then the mark
 * near the top right corner, then wrapped text with an outline or a shadow. render() makes the
 * canvas, loads the picture and passes paint() a surface over that canvas. paint() draws only
 * through the surface, where the font and colour last set stay in force, so the order of its calls
 * decides what lies on top. The text's rectangle arrives in pixels, a form the geometry code here
 * works out from a label's place on an image.
 */
#include "platform/wallpaper/WallpaperPainter.h"

#include "platform/BgrColor.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <QTextOption>

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

namespace {

// One edge: the offset scaled from the image's extent to the screen's extent in twips, rounded half to even,
// then whole pixels by truncating division. Computed in double and kept inside int, so no input overflows.
int screenEdge(double offset, double imageExtent, int screenPixels)
{
    // A zero extent cannot be divided by, so such an edge falls to 0.
    if (imageExtent == 0 || !std::isfinite(offset) || !std::isfinite(imageExtent))
        return 0;
    const double screenTwips = double(screenPixels) * WallpaperGeometry::TwipsPerPixel;
    // With offset 100, extent 900 and 1024 pixels: 100 * 15360 / 900 is 1706.67 twips, rounded to
    // 1707, and 1707 / 15 gives pixel 113.
    double twips = offset * screenTwips / imageExtent;
    if (!std::isfinite(twips))
        return 0;
    // nearbyint() follows the thread's rounding mode, so it is set for this one call and then put
    // back. Halves go to the even number: 2.5 to 2, 3.5 to 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    twips = std::nearbyint(twips);
    std::fesetround(saved);
    // The limit is INT_MAX pixels in twips, so the quotient below fits an int; the twips
    // themselves need the long long.
    const double bound = double(INT_MAX) * WallpaperGeometry::TwipsPerPixel;
    twips = std::clamp(twips, -bound, bound);
    const auto whole = static_cast<long long>(twips);
    return static_cast<int>(whole / WallpaperGeometry::TwipsPerPixel); // C++ division truncates toward zero
}

QString withLineFeeds(QString text)
{
    // Pairs go first; otherwise the second replacement would turn each \r\n into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TextRect WallpaperGeometry::textRectangle(const QRectF &label, const QRectF &image, const QSize &screenPixels)
{
    const int sw = screenPixels.width();
    const int sh = screenPixels.height();
    // Right and bottom are scaled from their own offsets, not as left plus a scaled width, so
    // labels that touch on the image share the same pixel edge.
    return { screenEdge(label.left() - image.left(), image.width(), sw),
        screenEdge(label.top() - image.top(), image.height(), sh),
        screenEdge(label.left() + label.width() - image.left(), image.width(), sw),
        screenEdge(label.top() + label.height() - image.top(), image.height(), sh) };
}

QString WallpaperMark::textFor(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    return trimmed.isEmpty() ? DefaultText : trimmed;
}

void WallpaperFonts::installSubstitutions()
{
    // The static's initialiser runs once, however often fonts are asked for.
    static const bool installed = [] {
        const QStringList sans = { QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Sans SC"),
            QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Droid Sans Fallback") };
        // Qt tries these families in order when the named one is not installed. The sans list ends
        // the others too, so Chinese characters still find a font there.
        QFont::insertSubstitutions(QStringLiteral("黑体"), sans);
        QFont::insertSubstitutions(QStringLiteral("宋体"),
            QStringList { QStringLiteral("Noto Serif CJK SC"),
                QStringLiteral("Source Han Serif SC"),
                QStringLiteral("AR PL UMing CN"),
                QStringLiteral("AR PL SungtiL GB") }
                + sans);
        QFont::insertSubstitutions(QStringLiteral("楷体"),
            QStringList { QStringLiteral("AR PL UKai CN"),
                QStringLiteral("AR PL KaitiM GB"),
                QStringLiteral("Noto Serif CJK SC"),
                QStringLiteral("AR PL UMing CN") }
                + sans);
        QFont::insertSubstitutions(QStringLiteral("Arial"),
            QStringList { QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans") }
                + sans);
        return true;
    }();
    Q_UNUSED(installed);
}

QFont WallpaperFonts::font(const QString &name, int pointSize, bool bold, bool italic)
{
    installSubstitutions();
    QFont font(name);
    // Points to pixels at 96 dots per inch, the 15 twips per pixel of the layout.
    font.setPixelSize(std::max(1, int(std::lround(pointSize * 20.0 / WallpaperGeometry::TwipsPerPixel))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor WallpaperPainter::outlineColor(qint32 bgr)
{
    // Only exact black gets a white outline; a nearly black text still gets a black one.
    return bgr == 0 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

void WallpaperPainter::paint(WallpaperSurface &surface,
    const QImage &picture,
    const QColor &background,
    const QString &mark,
    const WallpaperText &text,
    const QSize &size)
{
    if (picture.isNull())
        surface.fill(background);
    else
        surface.drawStretched(picture);

    if (!mark.isEmpty()) {
        // A grey trail up and to the left, cut by the top edge, then the mark in red.
        const QPoint at(size.width() - WallpaperMark::RightOffset, 0);
        surface.setFont(WallpaperFonts::font(QStringLiteral("黑体"), 24, false, true));
        surface.setColor(WallpaperMark::TrailColor);
        // Goes from the farthest copy to the nearest; the red mark comes after them, so no grey
        // covers it.
        for (int i = WallpaperMark::TrailDepth; i >= 1; --i)
            surface.drawLine(at - QPoint(i, i), mark);
        surface.setColor(WallpaperMark::Color);
        surface.drawLine(at, mark);
    }

    const bool outline = text.style == OutlineStyle;
    const bool shadow = text.style == ShadowStyle;
    // A style that is neither outline nor shadow draws no text at all, not even plain.
    if (text.rect.isEmpty() || text.text.isEmpty() || (!outline && !shadow))
        return;
    const QString body = withLineFeeds(text.text);
    surface.setFont(WallpaperFonts::font(text.fontName, text.pointSize, text.bold, text.italic));
    if (outline) {
        surface.setColor(outlineColor(text.color));
        // Four copies, each one pixel off, leave a thin rim once the text is drawn over their
        // middle.
        for (const QPoint offset : { QPoint(0, -1), QPoint(-1, 0), QPoint(0, 1), QPoint(1, 0) })
            surface.drawWrapped(text.rect.translated(offset.x(), offset.y()), body);
    } else {
        surface.setColor(ShadowColor);
        // Three copies step down and to the right, and one lies up and to the left.
        for (const int offset : { 1, 2, 3, -1 })
            surface.drawWrapped(text.rect.translated(offset, offset), body);
    }
    surface.setColor(colorFromBgr(quint32(text.color)));
    surface.drawWrapped(text.rect, body);
}

QImage WallpaperPainter::render(const QSize &screenPixels,
    const QString &picturePath,
    const QColor &background,
    const QString &mark,
    const WallpaperText &text)
{
    // A screen size of zero would make a null image that cannot be painted on, so each side is at
    // least one pixel.
    QImage canvas(screenPixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QImage picture;
    if (!picturePath.isEmpty()) {
        QImageReader reader(picturePath);
        // Turns a photo the way its stored orientation says.
        reader.setAutoTransform(true);
        // A file that cannot be read gives a null image, for which paint() fills in the background
        // colour.
        picture = reader.read();
    }
    ImageSurface surface(canvas);
    paint(surface, picture, background, mark, text, canvas.size());
    return canvas;
}

ImageSurface::ImageSurface(QImage &image)
    : m_image(image)
{ }

void ImageSurface::fill(const QColor &color)
{
    m_image.fill(color);
}

void ImageSurface::drawStretched(const QImage &picture)
{
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source is scaled to the whole canvas without keeping its proportions.
    painter.drawImage(m_image.rect(), picture);
}

void ImageSurface::setFont(const QFont &font)
{
    m_font = font;
}

void ImageSurface::setColor(const QColor &color)
{
    m_color = color;
}

void ImageSurface::drawLine(const QPoint &topLeft, const QString &text)
{
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetrics metrics(m_font);
    // drawText() takes the baseline, so the ascent is added to make topLeft the top of the text.
    painter.drawText(topLeft + QPoint(0, metrics.ascent()), text);
}

void ImageSurface::drawWrapped(const TextRect &rect, const QString &text)
{
    if (rect.isEmpty())
        return;
    // The right and bottom edges are exclusive: 10 to 110 is 100 wide and covers pixels 10 to 109.
    const QRect box(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // A new painter for each call needs font and pen again, and its clip ends with it.
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.setClipRect(box);
    // Words move to the next line whole; a word wider than the box runs on and is cut by the clip.
    painter.drawText(box, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), text);
}
