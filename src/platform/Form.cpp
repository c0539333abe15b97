#include "platform/Form.h"

#include "platform/Runtime.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QPointer>
#include <QRegion>
#include <QWindow>

namespace {

const char *const kLastUsedProperty = "marvolenLastUsed";

// Watches the kept windows: each show raises the window and makes it the newest; a hide takes it off the list.
class FrontKeeper final : public QObject
{
public:
    static FrontKeeper &instance()
    {
        static FrontKeeper *keeper = new FrontKeeper;
        return *keeper;
    }

    FrontKeeper()
    {
        // Every window the learner goes to, kept in front or not, is told by the window system's focus.
        if (qGuiApp) {
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
                if (QWidget *window = widgetOf(focused); window && worksIn(window))
                    workedIn = window;
            });
        }
    }

    static QWidget *widgetOf(const QWindow *handle)
    {
        if (!handle)
            return nullptr;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->windowHandle() == handle)
                return window;
        }
        return nullptr;
    }

    // A window the learner works in: the program's windows, its boxes and dialogs. Tool windows are none: the
    // helper strips and the always-on-top layer (the floating window, the characters); nor are menus and tips.
    static bool worksIn(const QWidget *window)
    {
        const Qt::WindowType type = window->windowType();
        return type == Qt::Window || type == Qt::Dialog;
    }

    QList<QPointer<QWidget>> shown;
    // The window the learner went to last of those they work in, kept in front or not (the reader stays in the
    // ordinary layer): neither a helper strip nor a window of the always-on-top layer.
    QPointer<QWidget> workedIn;
    // Counts the shows and activations of the kept windows, so that the one the learner used last is known.
    qulonglong lastUse = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window)
            return false;
        // A helper strip (the dictionary beside a window) does not take the learner's window over, neither when
        // it appears nor when the window manager gives it the focus as it does.
        const bool helperStrip = FrontWindows::isHelperStrip(window);
        if (event->type() == QEvent::WindowActivate) {
            if (!helperStrip)
                window->setProperty(kLastUsedProperty, ++lastUse);
        } else if (event->type() == QEvent::Show) {
            if (!helperStrip)
                window->setProperty(kLastUsedProperty, ++lastUse);
            forget(window);
            shown.append(window);
            window->raise();
            // Once more after the window system has mapped it, which some window managers do below the rest.
            QMetaObject::invokeMethod(
                window,
                [window] {
                    if (window->isVisible())
                        window->raise();
                },
                Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide) {
            forget(window);
        }
        return false;
    }

public:
    void forget(const QWidget *window)
    {
        shown.removeIf([window](const QPointer<QWidget> &w) {
            return !w || w == window;
        });
    }
};

const char *const kKeptProperty = "marvolenKeptInFront";

} // namespace

namespace FrontWindows {

void keep(QWidget *window)
{
    if (!window || isKept(window))
        return;
    // Changing the flags of a shown window hides it; a window kept while shown gets the hint when next shown.
    if (!window->isVisible() && !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
    window->setProperty(kKeptProperty, true);
    window->installEventFilter(&FrontKeeper::instance());
    if (window->isVisible())
        FrontKeeper::instance().shown.append(window);
}

void release(QWidget *window)
{
    if (!window || !isKept(window))
        return;
    window->setProperty(kKeptProperty, QVariant());
    window->removeEventFilter(&FrontKeeper::instance());
    FrontKeeper::instance().forget(window);
}

bool isKept(const QWidget *window)
{
    return window && window->property(kKeptProperty).toBool();
}

bool isHelperStrip(const QWidget *window)
{
    return window && window->windowType() == Qt::Tool && isKept(window);
}

QWidget *lastWorkedIn()
{
    QWidget *window = FrontKeeper::instance().workedIn;
    return window && window->isVisible() ? window : nullptr;
}

QList<QWidget *> opened()
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &w : std::as_const(FrontKeeper::instance().shown)) {
        if (w && w->isVisible())
            windows.append(w);
    }
    return windows;
}

QWidget *lastUsed()
{
    QWidget *last = nullptr;
    for (QWidget *window : opened()) {
        if (!last
            || window->property(kLastUsedProperty).toULongLong() > last->property(kLastUsedProperty).toULongLong())
            last = window;
    }
    return last;
}

void raiseOpened()
{
    for (QWidget *window : opened())
        window->raise();
}

} // namespace FrontWindows

Form::Form(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (isWindow())
        FrontWindows::keep(this);
}

void Form::nameControls(std::initializer_list<std::pair<QObject *, const char *>> controls)
{
    for (const auto &[control, name] : controls)
        control->setObjectName(QString::fromLatin1(name));
}

void Form::setPlace(const QPoint &topLeft)
{
    m_place = topLeft;
    m_placed = true;
    WindowSystem::current().place(this, topLeft);
}

void Form::stayBehindOpenedWindows()
{
    FrontWindows::release(this);
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Some window managers place a window that is mapped for the first time by their own rules; once mapped, it
    // is asked for its place again.
    if (isWindow() && m_placed) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && !isUnloaded())
                    WindowSystem::current().place(this, m_place);
            },
            Qt::QueuedConnection);
    }
    // A window of the always-on-top layer that appears stays below the windows the learner has open.
    if (isWindow() && !FrontWindows::isKept(this))
        FrontWindows::raiseOpened();
}

Form::~Form() = default;

void Form::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

bool Form::Unload(UnloadMode mode)
{
    if (m_unloaded || m_unloading)
        return true;
    m_unloading = true;
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (mode == UnloadMode::ProgramEnds)
        cancel = false;
    if (!cancel)
        Form_Unload(cancel);
    if (mode == UnloadMode::ProgramEnds)
        cancel = false;
    m_unloading = false;
    if (cancel)
        return false;
    m_unloaded = true;
    hide();
    // Closed while a procedure of the program lets events run (it may be one of this window's own): the window
    // goes once that procedure has finished.
    Runtime::deleteWhenIdle(this);
    return true;
}

void Form::closeEvent(QCloseEvent *event)
{
    if (Unload())
        event->accept();
    else
        event->ignore();
}

void Form::prepareOffScreen()
{
    if (isVisible())
        return;
    winId();
    QBackingStore *store = backingStore();
    if (!store)
        return;
    const QRegion whole(rect());
    store->resize(size());
    store->beginPaint(whole);
    if (QPaintDevice *device = store->paintDevice())
        render(device, QPoint(), whole);
    store->endPaint();
}
