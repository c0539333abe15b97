#pragma once

#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <utility>

// A window of the program. Each window class exists once, reached through form<T>(): the first touch creates it
// and runs its load step (also when it is never shown); it stays until it is unloaded, and the next touch after
// that creates it anew.
class Form : public QWidget
{
    Q_OBJECT

public:
    explicit Form(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Form() override;

    // Runs Form_Load once. Called by form<T>() right after construction.
    void load();
    bool isUnloaded() const { return m_unloaded; }

    enum class UnloadMode
    {
        MayRefuse,
        // The program ends: the window's unload steps run, but a refusal does not keep it.
        ProgramEnds,
    };

    // Unloads the window: Form_QueryUnload may cancel, then Form_Unload runs and the window is destroyed.
    // Returns false when the window refused.
    bool Unload(UnloadMode mode = UnloadMode::MayRefuse);

    // Makes the window-system window and draws the form once into its own buffer while it is still hidden, so
    // that showing it later only maps it and draws it again into memory that is already there. For windows shown
    // at a known moment after a wait (the splash); the form stays hidden and unchanged.
    void prepareOffScreen();

    // The place the program gave the window (its top-left corner in pixels), kept apart from where the window
    // manager put it: one that keeps windows on screen moves a window parked partly above the top edge down.
    // Until a place is given, the window's position.
    QPoint place() const { return m_placed ? m_place : pos(); }
    void setPlace(const QPoint &topLeft);

protected:
    // Gives each control the object name it is known by, the name tests find it by.
    static void nameControls(std::initializer_list<std::pair<QObject *, const char *>> controls);

    // The floating window calls this: it stays in the always-on-top layer with the characters, below the windows
    // the learner opens, instead of coming to the front itself.
    void stayBehindOpenedWindows();

    virtual void Form_Load() { }
    // Set cancel to true to keep the window.
    virtual void Form_QueryUnload(bool &cancel) { Q_UNUSED(cancel); }
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel); }

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPoint m_place;
    bool m_placed = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_unloading = false;
};

// The windows the learner opens (the program's windows, its message boxes and Qt's dialogs) come above the
// always-on-top characters, their balloons and the floating window, as the newest topmost window does on other
// desktops: they get the stay-on-top hint and are raised each time they are shown. Windows of the always-on-top
// layer that raise themselves later (a character that appears, a balloon that opens) call raiseOpened() after.
namespace FrontWindows {
// Keeps a window in front from now on: the stay-on-top hint (set while it is hidden) and a raise when shown.
// Every top-level Form does this from its constructor.
void keep(QWidget *window);
// Takes a window out again (its flags stay as they are).
void release(QWidget *window);
bool isKept(const QWidget *window);
// Raises the kept windows that are shown, the most recently shown last (on top).
void raiseOpened();
// The kept windows that are shown, the most recently shown last.
QList<QWidget *> opened();
// Of those, the one shown or activated last: the window the learner opened or went to last; nullptr for none. A
// helper strip counts only once it is activated.
QWidget *lastUsed();
// A helper strip: a tool window kept in front, such as the dictionary beside a window. The floating window, a tool
// window that stays behind the opened windows, is none.
bool isHelperStrip(const QWidget *window);
// Of all the shown windows, kept in front or not, the one the learner went to last that they work in (the reader,
// dictation, a dialog): neither a helper strip nor a window of the always-on-top layer; nullptr for none.
QWidget *lastWorkedIn();
} // namespace FrontWindows

namespace FormRegistry {
template <class T> QPointer<T> &slot()
{
    static QPointer<T> instance;
    return instance;
}
} // namespace FormRegistry

// The one window of its class: made by make() and loaded when it is not loaded.
template <class T, class Make> T &loadForm(Make &&make)
{
    QPointer<T> &instance = FormRegistry::slot<T>();
    if (!instance || instance->isUnloaded()) {
        instance = make();
        instance->load();
    }
    return *instance;
}

template <class T> T &form()
{
    return loadForm<T>([] {
        return new T();
    });
}

// The one window of its class, loaded by make() when it is not loaded, shown and brought to the front.
template <class T, class Make> T &showForm(Make &&make)
{
    T &window = loadForm<T>(std::forward<Make>(make));
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

template <class T> bool isFormLoaded()
{
    const QPointer<T> &instance = FormRegistry::slot<T>();
    return instance && !instance->isUnloaded();
}

// The one window of its class when it is loaded; nullptr otherwise (nothing is made).
template <class T> T *loadedForm()
{
    return isFormLoaded<T>() ? FormRegistry::slot<T>().data() : nullptr;
}

// Unloads the window when it is loaded; touches nothing otherwise.
template <class T> void unloadForm()
{
    if (isFormLoaded<T>())
        FormRegistry::slot<T>()->Unload();
}
