#pragma once

#include <QObject>

#include <array>

namespace Settings {
struct Key;
}

// The program's run-time switches: pausing the cycle, hiding the window and the characters, the music, the
// dictionary, reading aloud and what the window shows. This is their one state; the command menu's check marks
// and the settings dialog's "自动隐藏" box mirror it both ways, and the other windows read and set it here.
// Setting a switch to the value it has changes nothing and says nothing.
class StudySwitches : public QObject
{
    Q_OBJECT

public:
    enum Switch
    {
        Pause, // "暂停显示": the sentence cycle stands
        HideWindow, // "隐藏悬浮窗口"
        HideCharacters, // "隐藏卡通Marvolen"
        MusicOff, // "取消背景音乐"
        SequenceMusic, // "顺序播放背景音乐": after a tune ends the next one plays, not the same again
        Dictionary, // "英汉小字典": the dictionary window is open
        ReadAloud, // "打开英语朗读"
        ReadChinese, // "打开中文朗读": the Chinese line is read too (only while reading aloud)
        ShowPhonetics, // "显示音标"
        ShowTranslation, // "显示中文"
        AutoHide, // "自动隐藏" of the settings dialog: the window and the characters hide after a while
    };
    Q_ENUM(Switch)
    static constexpr int Count = AutoHide + 1;

    explicit StudySwitches(QObject *parent = nullptr);
    ~StudySwitches() override;

    bool isOn(Switch which) const;
    void set(Switch which, bool on);
    void toggle(Switch which) { set(which, !isOn(which)); }

    // A check mark that mirrors a switch: item (a checkable QAction or button) takes the switch's state and from
    // then on follows it, and the switch follows the check mark. Neither side passes on a value it has already,
    // so the two stop after one round.
    template <class Checkable> void mirror(Checkable *item, Switch which)
    {
        item->setChecked(isOn(which));
        connect(item, &Checkable::toggled, this, [this, which](bool on) {
            set(which, on);
        });
        connect(this, &StudySwitches::changed, item, [item, which](Switch changed, bool on) {
            if (changed == which)
                item->setChecked(on);
        });
    }

    // The settings key a switch is stored under, or null for a switch that lives for the run only. A stored
    // switch whose key says the opposite ("MusicEnabled" for MusicOff) is inverted on the way in and out.
    static const Settings::Key *storedKey(Switch which);
    // Sets a stored switch from the settings file (a missing key is off); a switch of the run only stays.
    void readStored(Switch which);
    // Writes a stored switch to the settings file; false when the write failed, true for a switch of the run only.
    bool writeStored(Switch which) const;

signals:
    void changed(StudySwitches::Switch which, bool on);

private:
    std::array<bool, Count> m_on {};
};
