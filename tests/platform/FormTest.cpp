#include "platform/Form.h"

#include "platform/Runtime.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

int s_loads = 0;
bool s_refuseUnload = false;

class frmSample : public Form
{
public:
    int unloads = 0;

protected:
    void Form_Load() override { ++s_loads; }
    void Form_QueryUnload(bool &cancel) override { cancel = s_refuseUnload; }
    void Form_Unload(bool &) override { ++unloads; }
};

TEST(Form, CreatedAndLoadedOnFirstTouchOnly)
{
    s_loads = 0;
    EXPECT_FALSE(isFormLoaded<frmSample>());
    frmSample &first = form<frmSample>();
    frmSample &again = form<frmSample>();
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(s_loads, 1);
    EXPECT_TRUE(isFormLoaded<frmSample>());
    EXPECT_FALSE(first.isVisible()); // loading does not show it
    unloadForm<frmSample>();
}

TEST(Form, UnloadCanBeRefusedAndATouchAfterUnloadLoadsAnew)
{
    s_loads = 0;
    frmSample &f = form<frmSample>();
    s_refuseUnload = true;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(isFormLoaded<frmSample>());
    s_refuseUnload = false;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(isFormLoaded<frmSample>());
    form<frmSample>();
    EXPECT_EQ(s_loads, 2);
    unloadForm<frmSample>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(isFormLoaded<frmSample>());
}

TEST(Form, UnloadedWhileAProcedureLetsEventsRunGoesOnlyAfterIt)
{
    QPointer<frmSample> guard(&form<frmSample>());
    {
        // A procedure lets events run (a wait, a lesson cut); one of those events closes the window.
        Runtime::PumpScope pumping;
        guard->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard) << "destroyed under the running procedure";
        EXPECT_FALSE(isFormLoaded<frmSample>());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

} // namespace
