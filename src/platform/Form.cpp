#include "platform/Form.h"

#include "platform/Runtime.h"
#include "platform/WindowSystem.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QPointer>
#include <QRegion>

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

    QList<QPointer<QWidget>> shown;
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
        const bool helperStrip = window->windowType() == Qt::Tool;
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
