#pragma once

#include <QString>

// Every message box of the program goes through one Prompt, so that tests can script the answer and read what
// was shown. The values follow the old runtime's message box constants.
namespace MsgBoxStyle {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton1 = 0;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
} // namespace MsgBoxStyle

enum class MsgBoxResult : int
{
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

struct MsgBoxRequest
{
    QString text;
    int style = 0; // buttons + icon + default button
    QString title;

    int buttons() const { return style & 0x0F; }
    int icon() const { return style & 0xF0; }
    int defaultButton() const { return style & 0xF00; }
    // The answer of a box closed with its window's close button: its cancelling answer, or its only one.
    MsgBoxResult closingAnswer() const;
};

class Prompt
{
public:
    virtual ~Prompt() = default;
    virtual MsgBoxResult show(const MsgBoxRequest &request) = 0;

    // The prompt MsgBox uses; nullptr restores the one that shows real message boxes.
    static Prompt &current();
    static void setCurrent(Prompt *prompt);

    // While on, MsgBox shows nothing, whatever the current prompt: the box's title and text go to the log
    // (marvolen.prompt) and the box's closing answer comes back. For the program's end on a signal, when nobody
    // may be there to answer.
    static void setLogOnly(bool on);
    static bool logsOnly();
};

class QWidget;

// Shows a modal Qt message box with Chinese button texts, over the window it belongs to (ownerWindow) and wide
// enough for its whole title (minimumWidth).
class QtPrompt final : public Prompt
{
public:
    MsgBoxResult show(const MsgBoxRequest &request) override;

    // The window a box belongs to: of the windows the learner opened, the one shown or activated last (a window
    // showing a box while it loads is newer than the window that was active when it opened); without such a
    // window, the active one (the floating window); nullptr for none. The floating window, which stays behind the
    // opened windows and is parked off screen while many of them are open, is never chosen over them.
    static QWidget *ownerWindow();
    // The least width of a box so that the window manager's title bar shows the whole title beside its buttons.
    static int minimumWidth(const QString &title);
};

MsgBoxResult MsgBox(
    const QString &text, int style = MsgBoxStyle::OkOnly, const QString &title = QStringLiteral("Marvolen"));
