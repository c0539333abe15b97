/*
 * Checks wallpaper drawing at two levels. The geometry and painter tests compare exact values:
 * computed rectangles, and the calls that WallpaperPainter::paint makes on a recording surface,
 * where order, colours and coordinates all count and no glyph is rasterised. The render tests go
 * through WallpaperPainter::render and sample or count pixels of the finished image, since glyph
 * shapes depend on the fonts present. Both levels build their text with sampleText and then change
 * the fields a case is about.
 */
#include "platform/wallpaper/WallpaperPainter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records every drawing call in order, as text.
class RecordingSurface final : public WallpaperSurface
{
public:
    std::vector<QString> calls;
    // Holds the rectangles of the text entries in calls once more as values, so a test can compare
    // positions without the words or the colour changes between them.
    std::vector<TextRect> wrapped;

    void fill(const QColor &color) override { calls.push_back(QStringLiteral("fill ") + color.name()); }
    void drawStretched(const QImage &picture) override
    {
        calls.push_back(QStringLiteral("picture %1x%2").arg(picture.width()).arg(picture.height()));
    }
    // QFont::family() gives the requested name, not the font Qt resolves it to, so the log does
    // not depend on the installed fonts.
    void setFont(const QFont &font) override { calls.push_back(QStringLiteral("font ") + font.family()); }
    void setColor(const QColor &color) override { calls.push_back(QStringLiteral("color ") + color.name()); }
    void drawLine(const QPoint &topLeft, const QString &text) override
    {
        // The text goes in last: a percent sign with a digit inside it would otherwise be taken as
        // a placeholder by a later arg().
        calls.push_back(QStringLiteral("line %1,%2 %3").arg(topLeft.x()).arg(topLeft.y()).arg(text));
    }
    void drawWrapped(const TextRect &rect, const QString &text) override
    {
        wrapped.push_back(rect);
        calls.push_back(QStringLiteral("text %1,%2,%3,%4 %5")
                            .arg(rect.left)
                            .arg(rect.top)
                            .arg(rect.right)
                            .arg(rect.bottom)
                            .arg(text));
    }
};

// The box is the one the geometry test derives for 1024 x 768. The text mixes a CR LF break with
// Chinese, so the painter tests can see what becomes of the break.
WallpaperText sampleText(const QString &style, qint32 color)
{
    WallpaperText text;
    text.text = QStringLiteral("Good morning.\r\n早上好。");
    text.rect = { 276, 84, 901, 264 };
    text.color = color;
    text.style = style;
    return text;
}

const QSize Screen(1024, 768);

} // namespace

TEST(WallpaperGeometry, MapsThePreviewLabelOntoTheScreenHalfToEvenAndTruncating)
{
    struct Case
    {
        const char *what;
        // QRectF takes left, top, width and height, but TextRect holds left, top, right and
        // bottom. A label at 1350 that is 3050 wide ends at 4400, and 4400 x 1024 / 5000 = 901.12
        // gives the right edge 901.
        QRectF label;
        QRectF image;
        QSize screen;
        TextRect expected;
    };
    const Case cases[] = {
        { "the defaults on 1024 x 768",
            { 1350, 344, 3050, 735 },
            { 0, 0, 5000, 3135 },
            { 1024, 768 },
            { 276, 84, 901, 264 } },
        { "a label of no width", { 1350, 344, 0, 735 }, { 0, 0, 5000, 3135 }, { 1024, 768 }, { 276, 84, 276, 264 } },
        // 89 x 15 / 30 = 44.5: the half goes to 44 (even), 44 \ 15 = 2 (away from zero would give 45 and 3).
        { "a half rounds to even", { 89, 89, 0, 0 }, { 0, 0, 30, 30 }, { 1, 1 }, { 2, 2, 2, 2 } },
        // -44.5 -> -44 -> -2: the division truncates toward zero, not down.
        { "negative edges truncate toward zero", { -89, -89, 0, 0 }, { 0, 0, 30, 30 }, { 1, 1 }, { -2, -2, -2, -2 } },
        { "an image of no size leaves 0", { 1350, 344, 3050, 735 }, { 0, 0, 0, 0 }, { 1024, 768 }, { 0, 0, 0, 0 } },
        { "the image's own offset counts",
            { 1450, 444, 3050, 735 },
            { 100, 100, 5000, 3135 },
            { 1024, 768 },
            { 276, 84, 901, 264 } },
        { "huge values stay inside int",
            { 1e300, 0, 0, 0 },
            { 0, 0, 1, 1 },
            { 1024, 768 },
            { INT_MAX, 0, INT_MAX, 0 } },
    };
    for (const Case &c : cases) {
        // An edge is scaled in fifteenths of a pixel, rounded, then divided by 15. For the default
        // left edge, 1350 x 1024 x 15 / 5000 = 4147.2, which rounds to 4147 and gives 276. With an
        // image offset of 100, 1450 - 100 leads to the same 276.
        const TextRect rect = WallpaperGeometry::textRectangle(c.label, c.image, c.screen);
        EXPECT_EQ(rect, c.expected) << c.what << ": " << rect.left << "," << rect.top << "," << rect.right << ","
                                    << rect.bottom;
    }
}

TEST(WallpaperPainter, OutlineDrawsUpLeftDownRightInTheContrastColourThenTheText)
{
    struct Case
    {
        // Packed with red in the low byte: 0xFF0000 is blue, and 0x00FFFF has red and green full,
        // so it comes out as #ffff00.
        qint32 color;
        const char *outline;
        const char *text;
    };
    // Only black itself gets a white outline; any other colour, however dark, a black one.
    const Case cases[] = { { 0, "#ffffff", "#000000" },
        { 0x010101, "#000000", "#010101" },
        { 0xFF0000, "#000000", "#0000ff" },
        { 0x00FFFF, "#000000", "#ffff00" } };
    for (const Case &c : cases) {
        RecordingSurface surface;
        // The null picture leads to the fill, and the empty mark adds no calls, so the log holds
        // nothing but the fill and the text's own calls.
        WallpaperPainter::paint(
            surface, QImage(), QColor(1, 2, 3), QString(), sampleText(QStringLiteral("空心字"), c.color), Screen);
        // The CR LF of the sample must reach the surface as a single LF.
        const QString body = QStringLiteral("Good morning.\n早上好。");
        // The four outline copies are each shifted by one pixel on one axis. The unshifted text
        // has to come last, or the outline would cover it.
        const std::vector<QString> expected = {
            QStringLiteral("fill #010203"),
            QStringLiteral("font Arial"),
            QStringLiteral("color ") + QLatin1String(c.outline),
            QStringLiteral("text 276,83,901,263 ") + body,
            QStringLiteral("text 275,84,900,264 ") + body,
            QStringLiteral("text 276,85,901,265 ") + body,
            QStringLiteral("text 277,84,902,264 ") + body,
            QStringLiteral("color ") + QLatin1String(c.text),
            QStringLiteral("text 276,84,901,264 ") + body,
        };
        EXPECT_EQ(surface.calls, expected) << c.color;
    }
}

TEST(WallpaperPainter, ShadowFallsOneTwoThreePixelsDownRightThenOneUpLeft)
{
    RecordingSurface surface;
    WallpaperPainter::paint(
        surface, QImage(), Qt::black, QString(), sampleText(QStringLiteral("阴影字"), 0xFFFFFF), Screen);
    const TextRect r { 276, 84, 901, 264 };
    // Order matters because later copies paint over earlier ones; the unshifted text ends up on
    // top.
    const std::vector<TextRect> expected = {
        r.translated(1, 1), r.translated(2, 2), r.translated(3, 3), r.translated(-1, -1), r
    };
    EXPECT_EQ(surface.wrapped, expected);
    // Index 2 follows the fill and the font, so it is the shadow's colour. The entry before the
    // last is the colour set for the final text.
    EXPECT_EQ(surface.calls.at(2), QStringLiteral("color #3c3c3c"));
    EXPECT_EQ(surface.calls.at(surface.calls.size() - 2), QStringLiteral("color #ffffff"));
}

TEST(WallpaperPainter, NoTextForANoWidthLabelAnEmptyTextOrAnUnknownStyle)
{
    struct Case
    {
        const char *what;
        TextRect rect;
        QString text;
        QString style;
    };
    // Each row has a single reason to leave the text out, so one check cannot stand in for
    // another. A box has no width when right equals left (276 and 276), and no height when bottom
    // equals top (84 and 84).
    const Case cases[] = {
        { "label 0 wide", { 276, 84, 276, 264 }, QStringLiteral("Hello"), QStringLiteral("空心字") },
        { "label 0 high", { 276, 84, 901, 84 }, QStringLiteral("Hello"), QStringLiteral("阴影字") },
        { "empty text", { 276, 84, 901, 264 }, QString(), QStringLiteral("空心字") },
        { "unknown style", { 276, 84, 901, 264 }, QStringLiteral("Hello"), QStringLiteral("浮雕字") },
    };
    for (const Case &c : cases) {
        RecordingSurface surface;
        WallpaperText text = sampleText(c.style, 0);
        text.rect = c.rect;
        text.text = c.text;
        WallpaperPainter::paint(
            surface, QImage(4, 4, QImage::Format_RGB32), Qt::black, QStringLiteral("M"), text, Screen);
        // The mark is drawn with drawLine, which does not touch wrapped, so an empty list means no
        // text call was made.
        EXPECT_TRUE(surface.wrapped.empty()) << c.what;
        // The picture and the mark are still there.
        EXPECT_EQ(surface.calls.front(), QStringLiteral("picture 4x4")) << c.what;
        // The mark starts at 1024 - 560 = 464.
        EXPECT_EQ(surface.calls.back(), QStringLiteral("line 464,0 M")) << c.what;
    }
}

TEST(WallpaperPainter, MarkIsATrailUpLeftThenRed560PixelsFromTheRightEdge)
{
    RecordingSurface surface;
    // The style "x" is not a known one, so no text is drawn and the log holds the fill and the
    // mark alone.
    WallpaperPainter::paint(surface,
        QImage(),
        Qt::black,
        QStringLiteral("Marvolen"),
        sampleText(QStringLiteral("x"), 0),
        QSize(1920, 1080));
    std::vector<QString> expected = {
        QStringLiteral("fill #000000"), QStringLiteral("font 黑体"), QStringLiteral("color #3c3c3c")
    };
    // The trail moves towards the final place: 1353,-7 comes first and 1359,-1 last. The red copy
    // at 1920 - 560 = 1360 then covers it.
    for (int i = 7; i >= 1; --i)
        expected.push_back(QStringLiteral("line %1,%2 Marvolen").arg(1360 - i).arg(-i));
    expected.push_back(QStringLiteral("color #ff0000"));
    expected.push_back(QStringLiteral("line 1360,0 Marvolen"));
    EXPECT_EQ(surface.calls, expected);
    // The default is put in by textFor, not by paint, which draws no mark at all for an empty
    // string. Other tests rely on that to keep the mark out of their results.
    EXPECT_EQ(WallpaperMark::textFor(QString()), WallpaperMark::DefaultText);
    EXPECT_EQ(WallpaperMark::textFor(QStringLiteral(" 每天一句 ")), QStringLiteral("每天一句"));
}

namespace {

// The limits also accept edge pixels slightly blended by antialiasing. The trail's #3c3c3c has a
// red of only 60 and does not count.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

} // namespace

TEST(WallpaperPainterRender, EmptyPictureGivesTheBackgroundWithTheMarkAndTheClippedText)
{
    const QColor background(0, 78, 152);
    WallpaperText text = sampleText(QStringLiteral("空心字"), 0);
    // One word much wider than the box: it is cut at the box's right edge (plus the outline's pixel).
    text.text = QStringLiteral("Wonderful WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    text.pointSize = 27;
    const QImage image = WallpaperPainter::render(Screen, QString(), background, QStringLiteral("Marvolen"), text);
    ASSERT_EQ(image.size(), Screen);
    // A point near the lower left corner, away from both the mark and the text box.
    EXPECT_EQ(image.pixelColor(10, 700), background);

    // Red only in the top band that starts 560 px left of the right edge.
    int redInMark = 0;
    int redElsewhere = 0;
    for (int y = 0; y < Screen.height(); ++y)
        for (int x = 0; x < Screen.width(); ++x)
            if (isRed(image.pixel(x, y)))
                ++(x >= 1024 - 560 && y < 60 ? redInMark : redElsewhere);
    EXPECT_GT(redInMark, 50);
    EXPECT_EQ(redElsewhere, 0);

    // Black text with a white outline inside the box, nothing outside it.
    int dark = 0;
    int white = 0;
    int outside = 0;
    // The scan starts at row 70, below the mark's band of 60 rows, and leaves a margin on all
    // sides of the box so that escaping pixels are seen.
    for (int y = 70; y < 280; ++y)
        for (int x = 260; x < 1000; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Right and bottom are exclusive: the text may cover columns 276 to 900, and the
            // outline widens that by one pixel to 275 to 901. Rows 83 to 264 follow in the same
            // way.
            const bool inside = x >= 275 && x < 902 && y >= 83 && y < 265;
            if (c == background)
                continue;
            // Position is tested before colour, so a stray pixel of any shade counts as outside.
            // Inside, blended edge pixels with a lightness from 40 to 220 count as neither, which
            // is why the totals are checked only against a minimum.
            if (!inside)
                ++outside;
            else if (c.lightness() < 40)
                ++dark;
            else if (c.lightness() > 220)
                ++white;
        }
    EXPECT_GT(dark, 100);
    EXPECT_GT(white, 100);
    EXPECT_EQ(outside, 0);
}

TEST(WallpaperPainterRender, LearnersPictureIsStretchedOverTheScreenAndAnUnreadableOneGivesTheBackground)
{
    QTemporaryDir dir;
    // Four different corners reveal a flipped, tiled or centred picture, which a single colour
    // would hide. PNG is lossless, so the colours can be compared exactly.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::yellow);
    const QString path = dir.filePath(QStringLiteral("my picture 'one'.png"));
    ASSERT_TRUE(picture.save(path));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists and can be opened, but its bytes are no image, so it is the decoding that
    // fails.
    file.write("not a picture");
    file.close();

    WallpaperText none = sampleText(QStringLiteral("空心字"), 0);
    // With neither text nor mark, the sampled pixels come from the picture or the background
    // alone.
    none.text.clear();
    const QImage image = WallpaperPainter::render(QSize(200, 100), path, Qt::black, QString(), none);
    // Each source pixel covers about 100 x 50 pixels of the result. Sampling 5 pixels in from the
    // corners keeps clear of the middle, where scaling may blend neighbours.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(195, 5), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(5, 95), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(195, 95), QColor(Qt::yellow));

    const QImage fallback = WallpaperPainter::render(QSize(200, 100), broken, QColor(7, 8, 9), QString(), none);
    EXPECT_EQ(fallback.pixelColor(100, 50), QColor(7, 8, 9));
}

TEST(WallpaperFonts, TheDialogsFontsFindAnInstalledFamily)
{
    for (const char *name : { "黑体", "宋体", "楷体", "Arial" }) {
        const QFont font = WallpaperFonts::font(QString::fromUtf8(name), 15, true, false);
        // 15 points at 96 dpi are 15 x 96 / 72 = 20 pixels.
        EXPECT_EQ(font.pixelSize(), 20) << name;
        // Qt keeps substitutes in one table for the whole process, keyed by family name. A filled
        // entry shows that replacements are registered, not which of them is used.
        EXPECT_FALSE(QFont::substitutes(QString::fromUtf8(name)).isEmpty()) << name;
    }
}
