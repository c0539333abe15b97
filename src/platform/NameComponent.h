#pragma once

#include <QString>

// Most Linux file systems take at most 255 bytes in one name of a path.
inline constexpr qsizetype MaxNameComponentBytes = 255;

// One name of a path made from library text (a scene, a sentence), short enough to be created: the longest start of
// stem whose UTF-8 form, followed by suffix (an extension such as ".wav", kept whole), takes at most maxBytes
// bytes. The cut falls between characters as the reader sees them: never inside a surrogate pair or between a
// letter and its accents.
QString limitNameComponent(
    const QString &stem, const QString &suffix = QString(), qsizetype maxBytes = MaxNameComponentBytes);
