#include "desktop/DesktopSettings.h"

#include "platform/Runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A whole number within [min, max], or nullopt.
std::optional<qint64> whole(const QString &text, qint64 min, qint64 max)
{
    const std::optional<qint64> value = Settings::wholeNumber(text);
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return value;
}

// A stored key read as the dialog reads it: when the stored text does not read (a missing key, not a number of its
// kind), the table's default does.
template <typename T, typename Convert>
T readAs(const DesktopSettings::Reader &readKey, const Settings::Key &key, Convert convert)
{
    if (const std::optional<T> value = convert(readKey(key)))
        return *value;
    return convert(Settings::defaultValue(key)).value_or(T {});
}

std::optional<int> index(const QString &text, int count)
{
    const auto value = whole(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!value)
        return std::nullopt;
    return int(std::clamp<qint64>(*value, 0, count - 1));
}

// Beyond a screen's worth of preview either way the label could never be seen or reached by a slider.
std::optional<double> twips(const QString &text)
{
    const auto value = Runtime::numberValue(text);
    if (!value || std::fabs(*value) > 1e6)
        return std::nullopt;
    return double(float(*value));
}

// A switch stored as a 16-bit number: on only as 1.
std::optional<bool> numberSwitch(const QString &text)
{
    const auto value = whole(text, -32768, 32767);
    if (!value)
        return std::nullopt;
    return *value == 1;
}

} // namespace

DesktopSettings DesktopSettings::defaultsButton()
{
    // Black bold text, not italic, in the first font, size and style; the label near the top left; the Chinese line
    // off and the daily change on.
    DesktopSettings s;
    s.width = 3050;
    s.left = 1350;
    s.top = 344;
    s.bold = true;
    s.autoChange = true;
    return s;
}

DesktopSettings DesktopSettings::read(const Reader &readKey)
{
    DesktopSettings s;
    s.fontColor = readAs<qint32>(readKey, Settings::DesktopFontColor, [](const QString &text) {
        const auto colour = whole(text, 0, 0xFFFFFF);
        return colour ? std::optional<qint32>(qint32(*colour)) : std::nullopt;
    });
    const auto indexIn = [](int count) {
        return [count](const QString &text) {
            return index(text, count);
        };
    };
    s.font = readAs<int>(readKey, Settings::DesktopFont, indexIn(FontCount));
    s.fontSize = readAs<int>(readKey, Settings::DesktopFontSize, indexIn(FontSizeCount));
    s.fontStyle = readAs<int>(readKey, Settings::DesktopFontStyle, indexIn(FontStyleCount));
    // A label without width could not be seen: it reads as missing too.
    s.width = readAs<double>(readKey, Settings::DesktopWidth, [](const QString &text) {
        const auto width = twips(text);
        return width && *width >= 1 ? width : std::nullopt;
    });
    s.left = readAs<double>(readKey, Settings::DesktopLeft, twips);
    s.top = readAs<double>(readKey, Settings::DesktopTop, twips);
    s.lastScene = readKey(Settings::LastDesktopScene);
    // Bold and italics are off only as "0"; a missing key reads as the table's "1".
    const auto textSwitch = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<bool>(DesktopLayout::switchOn(text));
    };
    s.bold = readAs<bool>(readKey, Settings::DesktopFontBold, textSwitch);
    s.italic = readAs<bool>(readKey, Settings::DesktopFontItalic, textSwitch);
    s.showChinese = readAs<bool>(readKey, Settings::DesktopShowChinese, numberSwitch);
    // The settings dialog reads a missing daily-change switch as off (the table's default); this dialog, whose
    // switch it is, as on.
    s.autoChange = numberSwitch(readKey(Settings::AutoChangeDesktopEnglish)).value_or(true);
    return s;
}

namespace DesktopLayout {

int sliderValue(double offset, double extent, int min, int max)
{
    if (!(extent > 0))
        return min;
    const double percent = offset * 100 / extent;
    if (!std::isfinite(percent))
        return min;
    return int(std::clamp<qint64>(Runtime::roundHalfEven(std::clamp(percent, -1e9, 1e9)), min, max));
}

float edgeFromSlider(double start, double extent, int value)
{
    return float(start + extent * value / 100);
}

double fittedHeight(double textWidth, double lineHeight, double labelWidth, double height)
{
    const qint64 width = Runtime::roundHalfEven(labelWidth);
    if (width <= 0 || !(textWidth > labelWidth))
        return height;
    const qint64 lines = Runtime::roundHalfEven(textWidth - 1) / width + 1;
    return double(lines) * lineHeight;
}

} // namespace DesktopLayout
