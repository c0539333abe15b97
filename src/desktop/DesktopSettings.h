#pragma once

#include "platform/wallpaper/WallpaperPainter.h"
#include "startup/Settings.h"

#include <QString>

#include <functional>

// The wallpaper dialog's sections and keys, as the settings table defines them, for the dialog's reading and
// writing by section and key.
namespace DesktopKeys {
inline const QString Desktop = Settings::section(Settings::DesktopFont);
inline const QString Options = Settings::section(Settings::AutoChangeDesktopEnglish);
inline const QString Fontcolor = Settings::name(Settings::DesktopFontColor);
inline const QString Font = Settings::name(Settings::DesktopFont);
inline const QString Fontsize = Settings::name(Settings::DesktopFontSize);
inline const QString Fontstyle = Settings::name(Settings::DesktopFontStyle);
inline const QString Width = Settings::name(Settings::DesktopWidth);
inline const QString Left = Settings::name(Settings::DesktopLeft);
inline const QString Top = Settings::name(Settings::DesktopTop);
inline const QString LastDesktopScene = Settings::name(Settings::LastDesktopScene);
inline const QString Fontbold = Settings::name(Settings::DesktopFontBold);
inline const QString Fontitalic = Settings::name(Settings::DesktopFontItalic);
inline const QString ShowChinese = Settings::name(Settings::DesktopShowChinese);
inline const QString LastDesktopEnglishDate = Settings::name(Settings::LastDesktopEnglishDate);
inline const QString LastDesktopAdvanceDate = Settings::name(Settings::LastDesktopAdvanceDate);
inline const QString WatermarkText = Settings::name(Settings::WatermarkText);
inline const QString AutoChangeDesktopEnglish = Settings::name(Settings::AutoChangeDesktopEnglish);
} // namespace DesktopKeys

// What the dialog keeps in [Desktop] and [Options], read with a fallback for every key: a missing key or one that
// is not a number of its kind takes the value of the defaults button, list indexes are kept inside their lists.
struct DesktopSettings
{
    static constexpr int FontCount = 4;
    static constexpr int FontSizeCount = 10;
    static constexpr int FontStyleCount = 2;

    qint32 fontColor = 0; // &HBBGGRR
    int font = 0;
    int fontSize = 0;
    int fontStyle = 0;
    double width = 3050; // the preview label, twips in the preview frame
    double left = 1350;
    double top = 344;
    QString lastScene;
    bool bold = true;
    bool italic = false;
    bool showChinese = false;
    bool autoChange = true;

    using Reader = std::function<QString(const QString &section, const QString &key)>;
    static DesktopSettings read(const Reader &readIni);
};

// The layout arithmetic of the preview: sliders in percent of the preview image, the label's fitting.
namespace DesktopLayout {

// The preview frame and image, twips.
inline constexpr double FrameWidth = 5000;
inline constexpr double FrameHeight = 3135;

// The nearest whole number, a half going to the even neighbour.
qint64 roundHalfEven(double value);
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
