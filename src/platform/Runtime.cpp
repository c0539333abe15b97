/*
 * Helpers for event pumping, twip and pixel conversion, and reading numbers from text. Pumping is
 * counted by nested scopes, and objects handed over for deletion while a scope is open wait in a
 * shared list until the outermost one ends. Conversions ask for the resolution on every call and
 * round halves to even. isNumeric() only judges the form of a text and accepts more than
 * numberValue() can turn into a value, so passing the first does not promise a result from the
 * second.
 */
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
// 0 or less means no override, and the screen decides.
double s_dpiOverride = 0;

// The override serves both axes. Without a screen, or with one that reports no resolution, 96
// applies, which makes 15 twips a pixel.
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
// Number of PumpScopes now open.
int s_pumpDepth = 0;
// QPointer turns null when its object is destroyed before the list is worked off, so that object
// is passed over.
QList<QPointer<QObject>> s_waitingForIdle;
} // namespace

PumpScope::PumpScope()
{
    ++s_pumpDepth;
}

PumpScope::~PumpScope()
{
    // An inner scope only lowers the count; with two open, the first to end leaves the list alone.
    if (--s_pumpDepth > 0)
        return;
    // Posted from the procedure's own level, the deletions run once control is back in the event loop.
    const QList<QPointer<QObject>> waiting = std::exchange(s_waitingForIdle, {});
    for (const QPointer<QObject> &object : waiting) {
        if (object)
            object->deleteLater();
    }
}

// The object must not be null. While a scope is open, deletion waits, so that code further up the
// stack that still uses the object does not lose it to the pumping.
void deleteWhenIdle(QObject *object)
{
    if (s_pumpDepth == 0)
        object->deleteLater();
    else
        s_waitingForIdle.append(object);
}

// Event handlers, user input included, run inside this call and may change what the caller works
// on, so callers should check their state again afterwards.
void DoEvents()
{
    PumpScope pumping;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double twipsPerPixelX()
{
    // 1440 twips make an inch.
    return 1440.0 / logicalDpi(true);
}

double twipsPerPixelY()
{
    return 1440.0 / logicalDpi(false);
}

int twipsToPixelsX(double twips)
{
    // At 96 dpi, 37.5 twips are 2.5 pixels and give 2, while 52.5 twips are 3.5 pixels and give 4.
    return static_cast<int>(roundHalfEven(twips / twipsPerPixelX()));
}

int twipsToPixelsY(double twips)
{
    return static_cast<int>(roundHalfEven(twips / twipsPerPixelY()));
}

// Position and size are rounded separately, so the far edge can differ from the rounded sum: at 96
// dpi, left 20 and width 20 give 1 and 1, though 40 twips alone give 3.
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
    // Takes effect from the next conversion on; pixel values already worked out stay as they are.
    s_dpiOverride = dpi;
}

qint64 roundHalfEven(double value)
{
    // nearbyint() follows the thread's rounding mode, so the mode is set for this one call and
    // then put back. 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    // Outside the whole numbers' range (or not a number) the conversion would be undefined: the nearest end.
    if (std::isnan(rounded))
        return 0;
    // As a double this constant is 2^63, one past the largest qint64, hence ">=" and not ">".
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

// Removes U+0020 only; tabs and line breaks stay, unlike with QString::trimmed().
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

namespace {

// Full-width forms as their ASCII letters, the ideographic space as a blank.
QString narrowed(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        // U+FF11 becomes 0xFF11 - 0xFF01 + 0x21 = 0x31, the digit 1. The full-width yen sign
        // U+FFE5 lies outside the range and stays, which is why isCurrency() lists it.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(static_cast<char16_t>(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return result;
}

bool isWhite(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isDigit(QChar c, int base)
{
    const char16_t u = c.toLower().unicode();
    // For base 8 this turns away 8 and 9; letters count for base 16 only.
    if (u >= u'0' && u <= u'9')
        return u - u'0' < base;
    return base == 16 && u >= u'a' && u <= u'f';
}

// "&H" or "&O" and at least one digit of that base, and nothing else.
bool isHexOrOctal(QStringView s)
{
    // "&HFF" passes, "&H" is too short and "&O18" fails on the 8.
    if (s.size() < 3 || s[0] != QLatin1Char('&'))
        return false;
    const QChar letter = s[1].toLower();
    const int base = letter == QLatin1Char('h') ? 16 : letter == QLatin1Char('o') ? 8 : 0;
    if (base == 0)
        return false;
    for (const QChar c : s.mid(2)) {
        if (!isDigit(c, base))
            return false;
    }
    return true;
}

bool isCurrency(QChar c)
{
    return c == QLatin1Char('$') || c == QChar(0x00A5) || c == QChar(0xFFE5);
}

bool isSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

QStringView trimmedWhite(QStringView s)
{
    while (!s.isEmpty() && isWhite(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isWhite(s.back()))
        s.chop(1);
    return s;
}

// Digits with group commas after the first, a decimal point, an exponent: the unsigned body of a decimal number.
bool isUnsignedDecimal(QStringView s)
{
    qsizetype i = 0;
    bool digits = false;
    // A comma needs a digit before it, but group sizes are not checked: "1,2,34" passes and ",5"
    // does not.
    while (i < s.size() && (isDigit(s[i], 10) || (digits && s[i] == QLatin1Char(',')))) {
        digits = digits || isDigit(s[i], 10);
        ++i;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s[i], 10)) {
            digits = true;
            ++i;
        }
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
    if (!digits)
        return false;
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        ++i;
        if (i < s.size() && isSign(s[i]))
            ++i;
        const qsizetype exponentStart = i;
        while (i < s.size() && isDigit(s[i], 10))
            ++i;
        // An exponent letter without digits, as in "1e" or "1e+", is no number.
        if (i == exponentStart)
            return false;
    }
    return i == s.size();
}

} // namespace

bool isNumeric(const QString &text)
{
    // Must stay a named variable, because s is a view into it to the end.
    const QString narrow = narrowed(text);
    QStringView s = trimmedWhite(narrow);
    if (isHexOrOctal(s))
        return true;
    bool signed_ = false;
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        s = trimmedWhite(s.mid(1, s.size() - 2));
        // Brackets stand for a minus, so no further sign is taken: "(5)" passes, "(-5)" fails.
        signed_ = true;
    }
    bool currency = false;
    // In front: a sign and a currency sign in either order, each followed by white space or not.
    for (int round = 0; round < 2 && !s.isEmpty(); ++round) {
        // Two rounds take "-$5" and "$-5" alike. Each kind is taken once, so the second minus of
        // "--5" is left over and fails the final check.
        if (!signed_ && isSign(s.front())) {
            signed_ = true;
            s = trimmedWhite(s.mid(1));
        } else if (!currency && isCurrency(s.front())) {
            currency = true;
            s = trimmedWhite(s.mid(1));
        }
    }
    // Behind: a sign, when there was none before.
    if (!signed_ && !s.isEmpty() && isSign(s.back()))
        s = trimmedWhite(s.first(s.size() - 1));
    return isUnsignedDecimal(s);
}

bool countsAsOne(const QString &text)
{
    const std::optional<double> value = numberValue(text);
    // Text without a value, empty text included, counts as one; "1.0" does too, "2" does not.
    return !value || *value == 1.0;
}

} // namespace Runtime
