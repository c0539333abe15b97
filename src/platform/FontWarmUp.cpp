#include "platform/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

FontWarmUp::FontWarmUp()
    : m_worker([this] { run(); })
{
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::applicationReady(QList<Sample> samples)
{
    {
        const std::lock_guard lock(m_mutex);
        m_samples = std::move(samples);
        m_applicationReady = true;
    }
    m_ready.notify_one();
}

void FontWarmUp::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_ready.notify_one();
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
        m_ready.wait(lock, [this] { return m_applicationReady || m_finishing; });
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
