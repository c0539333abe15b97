#pragma once

#include <QColor>

// Colours as the settings and the old forms keep them: a whole number 0x00BBGGRR, red in the low byte. The byte
// above blue is ignored.
inline QColor colorFromBgr(quint32 bgr)
{
    return QColor(
        static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// A colour as a whole number 0x00BBGGRR (its alpha left out).
inline quint32 bgrFromColor(const QColor &color)
{
    return static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8)
        | (static_cast<quint32>(color.blue()) << 16);
}
