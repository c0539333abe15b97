#include "platform/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

std::atomic<FontWarmUp *> FontWarmUp::s_current = nullptr;

FontWarmUp::FontWarmUp()
    : m_worker([this] {
        run();
    })
{
    s_current = this;
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::applicationReady(QList<Sample> samples)
{
    std::unique_lock lock(m_mutex);
    m_samples = std::move(samples);
    m_applicationReady = true;
    m_ready.notify_all();
}

void FontWarmUp::waitForFontconfig()
{
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [this] {
        return m_fontconfigStarted || m_finishing;
    });
}

void FontWarmUp::waitForFontconfigOfCurrent()
{
    if (FontWarmUp *current = s_current)
        current->waitForFontconfig();
}

void FontWarmUp::finish()
{
    FontWarmUp *self = this;
    s_current.compare_exchange_strong(self, nullptr);
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_ready.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void FontWarmUp::run()
{
    // fontconfig's configuration and caches: the greater part, and it needs no application object.
    FcInit();

    QList<Sample> samples;
    {
        std::unique_lock lock(m_mutex);
        m_fontconfigStarted = true;
        m_ready.notify_all();
        m_ready.wait(lock, [this] {
            return m_applicationReady || m_finishing;
        });
        if (!m_applicationReady)
            return;
        samples = std::move(m_samples);
    }
    // Qt's list of fonts, then for each sample the font that is chosen and the fonts that stand in for it for
    // characters it lacks. The font engines themselves belong to this thread; the lists are shared.
    QFontDatabase::families();
    for (const Sample &sample : samples)
        QFontMetrics(sample.font).horizontalAdvance(sample.text);
}
