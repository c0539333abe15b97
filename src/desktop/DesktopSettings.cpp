#include "desktop/DesktopSettings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A whole number within [min, max]; a fraction rounds half to even as the settings' integer conversion does.
std::optional<qint64> whole(const QString &text, qint64 min, qint64 max)
{
    const auto value = number(text);
    if (!value || *value < double(min) - 0.5 || *value > double(max) + 0.5)
        return std::nullopt;
    return std::clamp(DesktopLayout::roundHalfEven(*value), min, max);
}

int index(const QString &text, int count, int fallback)
{
    const auto value = whole(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!value)
        return fallback;
    return int(std::clamp<qint64>(*value, 0, count - 1));
}

double twips(const QString &text, double fallback)
{
    // Beyond a screen's worth of preview either way the label could never be seen or reached by a slider.
    const auto value = number(text);
    if (!value || std::fabs(*value) > 1e6)
        return fallback;
    return double(float(*value));
}

} // namespace

DesktopSettings DesktopSettings::read(const Reader &readIni)
{
    using namespace DesktopKeys;
    DesktopSettings s;
    const auto desktop = [&](const QString &key) {
        return readIni(Desktop, key);
    };
    if (const auto colour = whole(desktop(Fontcolor), 0, 0xFFFFFF))
        s.fontColor = qint32(*colour);
    s.font = index(desktop(Font), FontCount, s.font);
    s.fontSize = index(desktop(Fontsize), FontSizeCount, s.fontSize);
    s.fontStyle = index(desktop(Fontstyle), FontStyleCount, s.fontStyle);
    s.width = twips(desktop(Width), s.width);
    if (s.width < 1)
        s.width = DesktopSettings().width;
    s.left = twips(desktop(Left), s.left);
    s.top = twips(desktop(Top), s.top);
    s.lastScene = desktop(LastDesktopScene);
    s.bold = DesktopLayout::switchOn(desktop(Fontbold));
    s.italic = DesktopLayout::switchOn(desktop(Fontitalic));
    if (const auto show = whole(desktop(ShowChinese), -32768, 32767))
        s.showChinese = *show == 1;
    if (const auto change = whole(readIni(Options, AutoChangeDesktopEnglish), -32768, 32767))
        s.autoChange = *change == 1;
    return s;
}

namespace DesktopLayout {

qint64 roundHalfEven(double value)
{
    return qint64(std::nearbyint(value)); // the default rounding mode is to nearest, ties to even
}

int sliderValue(double offset, double extent, int min, int max)
{
    if (!(extent > 0))
        return min;
    const double percent = offset * 100 / extent;
    if (!std::isfinite(percent))
        return min;
    return int(std::clamp<qint64>(roundHalfEven(std::clamp(percent, -1e9, 1e9)), min, max));
}

float edgeFromSlider(double start, double extent, int value)
{
    return float(start + extent * value / 100);
}

double fittedHeight(double textWidth, double lineHeight, double labelWidth, double height)
{
    const qint64 width = roundHalfEven(labelWidth);
    if (width <= 0 || !(textWidth > labelWidth))
        return height;
    const qint64 lines = roundHalfEven(textWidth - 1) / width + 1;
    return double(lines) * lineHeight;
}

} // namespace DesktopLayout
