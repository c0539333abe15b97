#include "platform/Runtime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QScreen>

#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

namespace {
double s_dpiOverride = 0;

double logicalDpi(bool horizontal)
{
    if (s_dpiOverride > 0)
        return s_dpiOverride;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
        if (dpi > 0)
            return dpi;
    }
    return 96.0;
}
} // namespace

namespace Runtime {

namespace {
int s_pumpDepth = 0;
QList<QPointer<QObject>> s_waitingForIdle;
} // namespace

PumpScope::PumpScope()
{
    ++s_pumpDepth;
}

PumpScope::~PumpScope()
{
    if (--s_pumpDepth > 0)
        return;
    // Posted from the procedure's own level, the deletions run once control is back in the event loop.
    const QList<QPointer<QObject>> waiting = std::exchange(s_waitingForIdle, {});
    for (const QPointer<QObject> &object : waiting) {
        if (object)
            object->deleteLater();
    }
}

void deleteWhenIdle(QObject *object)
{
    if (s_pumpDepth == 0)
        object->deleteLater();
    else
        s_waitingForIdle.append(object);
}

void DoEvents()
{
    PumpScope pumping;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double twipsPerPixelX()
{
    return 1440.0 / logicalDpi(true);
}

double twipsPerPixelY()
{
    return 1440.0 / logicalDpi(false);
}

int twipsToPixelsX(double twips)
{
    return static_cast<int>(roundHalfEven(twips / twipsPerPixelX()));
}

int twipsToPixelsY(double twips)
{
    return static_cast<int>(roundHalfEven(twips / twipsPerPixelY()));
}

QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

double pixelsToTwipsX(double pixels)
{
    return pixels * twipsPerPixelX();
}

double pixelsToTwipsY(double pixels)
{
    return pixels * twipsPerPixelY();
}

void setLogicalDpiOverride(double dpi)
{
    s_dpiOverride = dpi;
}

qint64 roundHalfEven(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    // Outside the whole numbers' range (or not a number) the conversion would be undefined: the nearest end.
    if (std::isnan(rounded))
        return 0;
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<double> numberValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    return std::nullopt;
}

bool countsAsOne(const QString &text)
{
    const std::optional<double> value = numberValue(text);
    return !value || *value == 1.0;
}

} // namespace Runtime
