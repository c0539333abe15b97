#pragma once

#include <QPointer>
#include <QWidget>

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

    // Unloads the window: Form_QueryUnload may cancel, then Form_Unload runs and the window is destroyed.
    // Returns false when the window refused.
    bool Unload();

    // Makes the window-system window and draws the form once into its own buffer while it is still hidden, so
    // that showing it later only maps it and draws it again into memory that is already there. For windows shown
    // at a known moment after a wait (the splash); the form stays hidden and unchanged.
    void prepareOffScreen();

protected:
    virtual void Form_Load() { }
    // Set cancel to true to keep the window.
    virtual void Form_QueryUnload(bool &cancel) { Q_UNUSED(cancel); }
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel); }

    void closeEvent(QCloseEvent *event) override;

private:
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_unloading = false;
};

namespace FormRegistry {
template <class T> QPointer<T> &slot()
{
    static QPointer<T> instance;
    return instance;
}
} // namespace FormRegistry

template <class T> T &form()
{
    QPointer<T> &instance = FormRegistry::slot<T>();
    if (!instance || instance->isUnloaded()) {
        instance = new T();
        instance->load();
    }
    return *instance;
}

template <class T> bool isFormLoaded()
{
    const QPointer<T> &instance = FormRegistry::slot<T>();
    return instance && !instance->isUnloaded();
}

// Unloads the window when it is loaded; touches nothing otherwise.
template <class T> void unloadForm()
{
    if (isFormLoaded<T>())
        FormRegistry::slot<T>()->Unload();
}
