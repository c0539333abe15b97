#pragma once

#include <QRect>
#include <QString>

class QObject;

#include <optional>

// Small rules of the old forms runtime that the program's logic depends on.
namespace Runtime {

// Lets pending window events and timer ticks run once.
void DoEvents();

// Marks the time a procedure lets events run (DoEvents, a wait): a window closed by one of those events must
// not be destroyed under the procedure that is still running. Not copyable.
class PumpScope
{
public:
    PumpScope();
    ~PumpScope();
    PumpScope(const PumpScope &) = delete;
    PumpScope &operator=(const PumpScope &) = delete;
};
// Destroys object once no procedure is letting events run any more (at once when none is).
void deleteWhenIdle(QObject *object);

// Twips are the old runtime's screen unit: 1440 to a logical inch, so 15 to a pixel at 96 dpi.
// Fractional twips are kept as doubles where the program stores them.
double twipsPerPixelX();
double twipsPerPixelY();
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
// A rectangle in twips as a rectangle in pixels.
QRect twipsRect(double left, double top, double width, double height);
double pixelsToTwipsX(double pixels);
double pixelsToTwipsY(double pixels);
// For tests: fixes the screen's logical dpi (0 = ask the screen again).
void setLogicalDpiOverride(double dpi);

// Rounds to the nearest whole number, ties to even, as the old runtime's conversions did. Beyond the range of
// qint64 the nearest end; not a number gives 0.
qint64 roundHalfEven(double value);

// Removes blanks (U+0020 only) from both ends; tabs and ideographic spaces stay.
QString trimBlanks(const QString &text);

// A switch read by converting its text to a number: trimmed text that is a number equal to 1, or that is not a
// number at all (missing, empty, anything else), counts as on; any other number counts as off.
bool countsAsOne(const QString &text);
// A switch compared as text counts only when it equals "1".
inline bool isOne(const QString &text)
{
    return text == QLatin1String("1");
}

// The old runtime's numeric reading of a text: the number it holds, or nullopt when it is not one.
std::optional<double> numberValue(const QString &text);

// The old runtime's test whether a text reads as a number at all, wider than numberValue: full-width forms count
// as their ASCII letters ("２０１０" is 2010), white space may surround the number, and a number is either
//  - "&H" and hexadecimal digits, or "&O" and octal digits (either letter in either case), or
//  - a decimal number: digits with group commas anywhere after the first digit ("1,000", "1,2,3"), an optional
//    decimal point with more digits (at least one digit in all), an optional exponent "E" or "D" with an optional
//    sign and its digits ("1e3", "1d2"); with one sign at most, in front ("-5", "- 5") or behind ("5-"), or the
//    whole in parentheses ("(5)"), and a currency sign "$", "¥" or "￥" before the digits.
bool isNumeric(const QString &text);

} // namespace Runtime
