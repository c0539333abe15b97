/*
 * Holds one on/off value per switch and announces each real change through a signal. Reading from
 * the settings goes through the same setter as other changes, so listeners hear of it, while
 * writing only reads the table. One mapping decides which switches have a settings key; both
 * directions depend on it and apply the same inversion.
 */
#include "mainwindow/StudySwitches.h"

#include "startup/Settings.h"

namespace {
// MusicOff is stored as its opposite, "MusicEnabled".
bool storedInverted(StudySwitches::Switch which)
{
    return which == StudySwitches::MusicOff;
}
} // namespace

StudySwitches::StudySwitches(QObject *parent)
    : QObject(parent)
{ }

StudySwitches::~StudySwitches() = default;

bool StudySwitches::isOn(Switch which) const
{
    return m_on.at(static_cast<std::size_t>(which));
}

void StudySwitches::set(Switch which, bool on)
{
    bool &value = m_on.at(static_cast<std::size_t>(which));
    if (value == on)
        return;
    // Stored before the signal goes out, so a slot that calls isOn, or sets the same value again,
    // already meets the new state.
    value = on;
    emit changed(which, on);
}

const Settings::Key *StudySwitches::storedKey(Switch which)
{
    switch (which) {
    case MusicOff:
        return &Settings::MusicEnabled;
    case SequenceMusic:
        return &Settings::SequencePlayMusic;
    case ReadAloud:
        return &Settings::ReadAloud;
    case ShowPhonetics:
        return &Settings::DispPhonetic;
    case ShowTranslation:
        return &Settings::DispTrans;
    case AutoHide:
        return &Settings::AutoHide;
    case Pause:
    case HideWindow:
    case HideCharacters:
    case Dictionary:
    case ReadChinese:
        break;
    }
    return nullptr;
}

void StudySwitches::readStored(Switch which)
{
    // Comparing with != flips the value just for an inverted key: MusicEnabled on gives true !=
    // true, so MusicOff becomes off.
    if (const Settings::Key *key = storedKey(which))
        set(which, Settings::isOn(*key) != storedInverted(which));
}

bool StudySwitches::writeStored(Switch which) const
{
    const Settings::Key *key = storedKey(which);
    return !key || Settings::writeSwitch(*key, isOn(which) != storedInverted(which));
}
