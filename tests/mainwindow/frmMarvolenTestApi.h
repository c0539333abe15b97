#pragma once

#include "mainwindow/frmMarvolen.h"

// The floating window's own state and controls and its study session's state, which the program's other windows
// reach only through their named operations, opened up for tests that look inside them: inside(window).rsSentence,
// inside(window).lblsentence[0]. showStep and endStep are the session's two cycle timers.
class frmMarvolenTestApi
{
public:
    // One of the session's switches seen as the flag it was: reading it reads the switch, assigning sets it.
    class SwitchFlag
    {
    public:
        SwitchFlag(StudySwitches &switches, StudySwitches::Switch which)
            : m_switches(switches)
            , m_which(which)
        { }
        operator bool() const { return m_switches.isOn(m_which); }
        SwitchFlag &operator=(bool on)
        {
            m_switches.set(m_which, on);
            return *this;
        }

    private:
        StudySwitches &m_switches;
        StudySwitches::Switch m_which;
    };

    explicit frmMarvolenTestApi(frmMarvolen &w)
        : rsSentence(w.m_session->rsSentence)
        , VoiceFile(w.m_session->VoiceFile)
        , Character1(w.m_characters->m_character1)
        , Character2(w.m_characters->m_character2)
        , RepeatTimes(w.m_session->RepeatTimes)
        , RepeatCount(w.m_session->RepeatCount)
        , ReadInterval(w.m_session->ReadInterval)
        , DispTrans(w.m_session->m_switches, StudySwitches::ShowTranslation)
        , DispCartoon(w.m_session->DispCartoon)
        , Speed(w.m_session->Speed)
        , CurrentBigScene(w.m_session->CurrentBigScene)
        , CurrentSmallScene(w.m_session->CurrentSmallScene)
        , Character1File(w.m_session->Character1File)
        , Character2File(w.m_session->Character2File)
        , ReadAloud(w.m_session->m_switches, StudySwitches::ReadAloud)
        , ReadRandom(w.m_session->ReadRandom)
        , ReadTextOpen(w.m_readerOpen)
        , ReadRecordFirst(w.m_session->ReadRecordFirst)
        , CurrentSpeaker(w.m_characters->m_currentSpeaker)
        , Character1Request(w.m_characters->m_character1Request)
        , Character2Request(w.m_characters->m_character2Request)
        , NoChineseVoice(w.m_characters->m_noChineseVoice)
        , SapiVoiceCharacters(w.m_characters->m_englishVoiceCharacters)
        , cmdExpand(w.cmdExpand)
        , fraTools(w.fraTools)
        , PicSymbol(w.PicSymbol)
        , lblDispPause(w.lblDispPause)
        , Label1(w.Label1)
        , lblsentence(w.lblsentence)
        , txtlblSentence0(w.txtlblSentence0)
        , imgPlay(w.imgPlay)
        , imgPause(w.imgPause)
        , imgPreviousScene(w.imgPreviousScene)
        , imgNextScene(w.imgNextScene)
        , imgPreviousSentence(w.imgPreviousSentence)
        , imgNextSentence(w.imgNextSentence)
        , Label2(w.Label2)
        , lblEngSentence(w.lblEngSentence)
        , fraWait(w.fraWait)
        , LineLeft(w.LineLeft)
        , LineRight(w.LineRight)
        , LineTop(w.LineTop)
        , LineBottom(w.LineBottom)
        , showStep(w.m_session->m_showStep)
        , endStep(w.m_session->m_endStep)
        , tmrAutoHide(w.tmrAutoHide)
        , tmrFlash(w.tmrFlash)
        , tmrMoveSentence(w.tmrMoveSentence)
        , m_window(w)
    { }

    RecordSet &rsSentence;
    QString &VoiceFile;
    QPointer<Character> &Character1;
    QPointer<Character> &Character2;
    int &RepeatTimes;
    int &RepeatCount;
    int &ReadInterval;
    SwitchFlag DispTrans;
    bool &DispCartoon;
    int &Speed;
    QString &CurrentBigScene;
    QString &CurrentSmallScene;
    QString &Character1File;
    QString &Character2File;
    SwitchFlag ReadAloud;
    bool &ReadRandom;
    bool &ReadTextOpen;
    bool &ReadRecordFirst;
    QString &CurrentSpeaker;
    CharacterRequestPtr &Character1Request;
    CharacterRequestPtr &Character2Request;
    bool &NoChineseVoice;
    QString &SapiVoiceCharacters;

    QPushButton *&cmdExpand;
    QWidget *&fraTools;
    QWidget *&PicSymbol;
    QLabel *&lblDispPause;
    QLabel *&Label1;
    std::array<QLabel *, 3> &lblsentence;
    QTextEdit *&txtlblSentence0;
    QLabel *&imgPlay;
    QLabel *&imgPause;
    QLabel *&imgPreviousScene;
    QLabel *&imgNextScene;
    QLabel *&imgPreviousSentence;
    QLabel *&imgNextSentence;
    QLabel *&Label2;
    QLabel *&lblEngSentence;
    QWidget *&fraWait;
    LineShape &LineLeft;
    LineShape &LineRight;
    LineShape &LineTop;
    LineShape &LineBottom;
    Timer *&showStep;
    Timer *&endStep;
    Timer *&tmrAutoHide;
    Timer *&tmrFlash;
    Timer *&tmrMoveSentence;

    // The window's handlers, run as its controls, timers and events run them.
    void cmdExpand_Click() { m_window.cmdExpand_Click(); }
    void cmdExpand_MouseMove(double X, double Y) { m_window.cmdExpand_MouseMove(X, Y); }
    void Form_KeyDown(int KeyCode) { m_window.Form_KeyDown(KeyCode); }
    void Form_KeyPress(int KeyAscii) { m_window.Form_KeyPress(KeyAscii); }
    void Form_MouseMove(double X, double Y) { m_window.Form_MouseMove(X, Y); }
    void lblsentence_MouseMove(int Index, double X, double Y) { m_window.lblsentence_MouseMove(Index, X, Y); }
    void tmrAutoHide_Timer() { m_window.tmrAutoHide_Timer(); }
    void tmrFlash_Timer() { m_window.tmrFlash_Timer(); }
    void runEndStep() { m_window.session().runEndStep(); }
    void tmrMoveSentence_Timer() { m_window.tmrMoveSentence_Timer(); }

private:
    frmMarvolen &m_window;
};

inline frmMarvolenTestApi inside(frmMarvolen &window)
{
    return frmMarvolenTestApi(window);
}

inline frmMarvolenTestApi inside(frmMarvolen *window)
{
    return frmMarvolenTestApi(*window);
}

inline frmMarvolenTestApi inside(const QPointer<frmMarvolen> &window)
{
    return frmMarvolenTestApi(*window);
}
