#pragma once

#include "mainwindow/frmMarvolen.h"

// The floating window's own layout and drawing opened up for tests that look inside it: its controls, lines and
// timers (inside(window).lblsentence[0], inside(window).tmrFlash) and its handlers, run as its controls, timers and
// events run them. The study the window shows is reached through its public members, main.session() and
// main.characters(), never through here.
class frmMarvolenTestApi
{
public:
    explicit frmMarvolenTestApi(frmMarvolen &w)
        : cmdExpand(w.cmdExpand)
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
        , tmrAutoHide(w.tmrAutoHide)
        , tmrFlash(w.tmrFlash)
        , tmrMoveSentence(w.tmrMoveSentence)
        , m_window(w)
    { }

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
