#pragma once

#include <QtGlobal>

#include <optional>

class SoundMixer;

// The settings dialog's two volume sliders and what their positions mean: a slider position 0 to 10 is a
// percentage in steps of ten, and a percentage is a level 0 to 65535 for both channels of the old device volume
// value (low 16 bits left, high 16 bits right). Background music has its own volume; speech and recorded voice
// share the wave volume, as they shared the wave output.
namespace SoundVolume {

// The level of a percentage: 0 to 50 rise in equal steps to 32767 (rounded halves to even), 51 to 99 mirror
// them counted down from 65536, 100 is full. nullopt for a percentage outside 0 to 100 (nothing is set then).
std::optional<quint16> levelOf(int percent);
// The device value with the level in both halves; nullopt as for levelOf.
std::optional<quint32> deviceValueOf(int percent);

// Set the music or the wave volume of the mixer from a percentage; false (nothing changed) when the percentage
// is out of range or there is no mixer.
bool setMusicVolume(SoundMixer *mixer, int percent);
bool setWaveVolume(SoundMixer *mixer, int percent);

// The volume sliders' last position; each step is a tenth of the full volume.
constexpr int MaxPosition = 10;
// A stored slider position ([Options] WaveVol, MidiVol): a whole number 0 to 10, else nullopt.
std::optional<int> storedPosition(const QString &text);
// Applies the stored positions of both sliders to the mixer; a missing or unreadable one leaves its volume.
void applyStoredVolumes(SoundMixer *mixer);

} // namespace SoundVolume
