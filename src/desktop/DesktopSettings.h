#pragma once

#include "platform/wallpaper/WallpaperPainter.h"
#include "startup/Settings.h"

#include <QString>

#include <functional>

// What the dialog keeps in [Desktop] and [Options]. Two kinds of default: a missing [Desktop] key reads as the
// settings table's default for it (a missing daily-change switch in [Options] as on), and the "默认设置" button puts
// defaultsButton() into the dialog; they differ only in italics (a missing Fontitalic reads as on, the button turns
// italics off). A key that is not a number of its kind reads as if it were missing; list indexes are kept inside
// their lists.
struct DesktopSettings
{
    static constexpr int FontCount = 4;
    static constexpr int FontSizeCount = 10;
    static constexpr int FontStyleCount = 2;

    qint32 fontColor = 0; // &HBBGGRR
    int font = 0;
    int fontSize = 0;
    int fontStyle = 0;
    double width = 0; // the preview label, twips in the preview frame
    double left = 0;
    double top = 0;
    QString lastScene;
    bool bold = false;
    bool italic = false;
    bool showChinese = false;
    bool autoChange = false;

    // What the "默认设置" button puts into the dialog.
    static DesktopSettings defaultsButton();

    // The stored text of a key ("" when the file holds none): Settings::read, or a table of texts in tests.
    using Reader = std::function<QString(const Settings::Key &key)>;
    static DesktopSettings read(const Reader &readKey);
};

// The layout arithmetic of the preview: sliders in percent of the preview image, the label's fitting.
namespace DesktopLayout {

// The preview frame and image, twips.
inline constexpr double FrameWidth = 5000;
inline constexpr double FrameHeight = 3135;

// A slider's value for an offset within an extent of the image, rounded half to even and kept in [min, max].
int sliderValue(double offset, double extent, int min, int max);
// An edge or width set from a slider: start + extent × value ÷ 100, as a single-precision number of twips.
float edgeFromSlider(double start, double extent, int value);

// The label's height after fitting a text textWidth × lineHeight twips wide into a label labelWidth wide: the
// number of lines the width needs times the line height, or height unchanged when the text fits on one line or
// the label has no width.
double fittedHeight(double textWidth, double lineHeight, double labelWidth, double height);

// The switches Fontbold and Fontitalic: only "0" turns them off.
inline bool switchOn(const QString &value)
{
    return value != QStringLiteral("0");
}

} // namespace DesktopLayout
