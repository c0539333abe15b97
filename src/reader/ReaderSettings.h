#pragma once

#include <QString>

// The settings the reader owns, in config.ini's [TTS] section.
namespace ReaderSettings {

inline const QString Section = QStringLiteral("TTS");
// The reading speed, one of 220, 180, 140, 100, 60; empty: the main window's Speed.
inline const QString TextReadSpeed = QStringLiteral("TextReadSpeed");
// How often each line is read, "1" to "7"; empty: the main window's RepeatTimes.
inline const QString TextRepeatTimes = QStringLiteral("TextRepeatTimes");

} // namespace ReaderSettings
