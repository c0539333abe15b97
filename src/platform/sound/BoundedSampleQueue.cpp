/*
 * Passes sample blocks between threads under one mutex, with one condition variable for room and
 * one for data. The limit counts samples, not blocks, and both waits also end on abort().
 */
#include "platform/sound/BoundedSampleQueue.h"

#include <algorithm>
#include <utility>

BoundedSampleQueue::BoundedSampleQueue(std::size_t capacitySamples)
    : m_capacity(std::max<std::size_t>(1, capacitySamples))
{ }

bool BoundedSampleQueue::push(std::vector<float> block)
{
    std::unique_lock lock(m_mutex);
    // With a capacity of 100 and 80 held, a block of 30 waits; once the queue is empty, even a
    // block of 150 goes in.
    m_notFull.wait(lock, [&] {
        return m_aborted || m_blocks.empty() || m_held + block.size() <= m_capacity;
    });
    if (m_aborted)
        return false;
    m_held += block.size();
    m_peak = std::max(m_peak, m_held);
    m_blocks.push_back(std::move(block));
    lock.unlock();
    m_notEmpty.notify_one();
    return true;
}

bool BoundedSampleQueue::pop(std::vector<float> &block)
{
    std::unique_lock lock(m_mutex);
    m_notEmpty.wait(lock, [&] {
        return m_aborted || m_closed || !m_blocks.empty();
    });
    // A closed queue that still has blocks passes this check and hands them out.
    if (m_aborted || m_blocks.empty())
        return false;
    block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_held -= block.size();
    lock.unlock();
    m_notFull.notify_one();
    return true;
}

void BoundedSampleQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_notEmpty.notify_all();
}

void BoundedSampleQueue::abort()
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_blocks.clear();
        // Reset with the blocks, so the count keeps matching what is queued.
        m_held = 0;
    }
    m_notEmpty.notify_all();
    m_notFull.notify_all();
}

bool BoundedSampleQueue::isAborted() const
{
    std::lock_guard lock(m_mutex);
    return m_aborted;
}

std::size_t BoundedSampleQueue::peakSamples() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}
