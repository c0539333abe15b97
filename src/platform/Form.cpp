#include "platform/Form.h"

#include "platform/Runtime.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QRegion>

Form::Form(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{ }

Form::~Form() = default;

void Form::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

bool Form::Unload()
{
    if (m_unloaded || m_unloading)
        return true;
    m_unloading = true;
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (!cancel)
        Form_Unload(cancel);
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
