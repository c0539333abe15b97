#pragma once

#include "platform/Form.h"

#include <QList>

class QAction;
class QMenu;
struct VoiceInfo;

// The hidden window that owns the command popup menu. Its items' check marks and enabled states are the
// program's run-time switches, read and set directly by the other windows.
class frmAbout : public Form
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    // The popup menu (the root "Menu" is never shown; its items are the command menu).
    QMenu *mnuPopUp = nullptr;

    QMenu *mnuSelect = nullptr;
    QAction *mnuPrevious = nullptr;
    QAction *mnuNext = nullptr;
    QAction *mnuPreScene = nullptr;
    QAction *mnuNextScene = nullptr;
    QMenu *mnuHide = nullptr;
    QAction *mnuHideWindow = nullptr;
    QAction *mnuHideCartoon = nullptr;
    QMenu *mnuMusic = nullptr;
    QAction *mnuCancelMusic = nullptr;
    QAction *mnuSequencePlayMusic = nullptr;
    QMenu *mnuSetMusic = nullptr;
    // Element 0 is the empty template that the music list hides; 1..n are the music files.
    QList<QAction *> mnuDynamic;
    QAction *mnuDictionary = nullptr;
    QAction *mnuDesktopEnglish = nullptr;
    QAction *mnuConfig = nullptr;
    QAction *mnuReadAloud = nullptr;
    QAction *mnuReadChinese = nullptr;
    QAction *mnuDispYinBiao = nullptr;
    QAction *mnuDispLocal = nullptr;
    QAction *mnuPause = nullptr;
    QMenu *mnuRecord1 = nullptr;
    QAction *mnuRecord = nullptr;
    QAction *mnuRecord2MP3 = nullptr;
    QAction *mnuDictation = nullptr;
    QAction *mnuReadText = nullptr;
    QMenu *mnuConvert2MP3_1 = nullptr;
    QAction *mnuConvert2MP3 = nullptr;
    QAction *mnuTextMP3 = nullptr;
    QAction *mnuViewTrueVoiceMP3 = nullptr;
    QMenu *mnuAddEdit = nullptr;
    QAction *mnuAddNew = nullptr;
    QAction *mnuEditMyText = nullptr;
    QMenu *mnuAbout1 = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *mnuEmail = nullptr;
    QAction *mnuHome = nullptr;
    QAction *mnuTTS = nullptr;
    QAction *mnuPhonetic = nullptr;
    QMenu *mnuHelp1 = nullptr;
    QAction *mnuTips = nullptr;
    QAction *mnuHelp = nullptr;
    QAction *mnuGrammar = nullptr;
    QAction *mnuSonivex = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuCloseMnu = nullptr;

    // Adds the next music item (index = its position in mnuDynamic) and returns it.
    QAction *addMusicItem(const QString &caption);

public slots:
    void mnuPrevious_Click();
    void mnuNext_Click();
    void mnuPreScene_Click();
    void mnuNextScene_Click();
    void mnuPause_Click();
    void mnuExit_Click();
    void mnuReadAloud_Click();
    void mnuDispLocal_Click();
    void mnuDispYinBiao_Click();
    void mnuSequencePlayMusic_Click();
    void mnuCancelMusic_Click();
    void mnuDynamic_Click(int index);
    void mnuReadChinese_Click();
    void mnuHideWindow_Click();
    void mnuHideCartoon_Click();
    void mnuDictionary_Click();

    // Feature windows, help and outside programs.
    void mnuDesktopEnglish_Click();
    void mnuConfig_Click();
    void mnuRecord_Click();
    void mnuRecord2MP3_Click();
    void mnuDictation_Click();
    void mnuReadText_Click();
    void mnuConvert2MP3_Click();
    void mnuTextMP3_Click();
    void mnuViewTrueVoiceMP3_Click();
    void mnuAddNew_Click();
    void mnuEditMyText_Click();
    void mnuAbout_Click();
    void mnuEmail_Click();
    void mnuHome_Click();
    void mnuTTS_Click();
    void mnuPhonetic_Click();
    void mnuTips_Click();
    void mnuHelp_Click();
    void mnuGrammar_Click();
    void mnuSonivex_Click();

public:
    // True when the voice is a Mandarin Chinese one (its language or its description says so).
    static bool isChineseVoice(const VoiceInfo &voice);
    // Where the floating window goes by the hide switches: its Top in twips.
    double hiddenWindowTop() const;
    // Takes the pause command's check mark and the floating window's pause marker away and forgets the paused
    // step; the caller starts the cycle.
    void endPause();
    // Balloon style of characters parked by the menu or the settings dialog (balloon off).
    static constexpr quint32 BalloonStyleHidden = 0x031C000A;

private:
    // The window position rule of the hide switches; a slide moves the window there in ten steps.
    void applyWindowPosition(bool slide);
    void showComingNotice();

    QAction *addItem(QMenu *menu, const QString &caption, bool checkable = false);
    void connectItem(QAction *action, void (frmAbout::*handler)());
};
