#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// Blocks of samples handed from one thread that makes them to one that uses them, holding at most a fixed number
// of samples: a producer faster than its consumer waits instead of piling its output up in memory. One block
// larger than the whole capacity is still taken when the queue is empty, so no block can wait forever.
class BoundedSampleQueue
{
public:
    explicit BoundedSampleQueue(std::size_t capacitySamples);

    // Adds a block, waiting while the queue is full. False (and the block dropped) once the queue was aborted.
    bool push(std::vector<float> block);
    // Takes the oldest block, waiting while the queue is empty and open. False at the end: closed and drained, or
    // aborted.
    bool pop(std::vector<float> &block);
    // No more blocks will come: pop() drains what is left, then ends.
    void close();
    // Both sides stop at once; what is queued is dropped.
    void abort();
    bool isAborted() const;

    std::size_t capacity() const { return m_capacity; }
    // The most samples the queue held at one time.
    std::size_t peakSamples() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<std::vector<float>> m_blocks;
    const std::size_t m_capacity;
    std::size_t m_held = 0;
    std::size_t m_peak = 0;
    bool m_closed = false;
    bool m_aborted = false;
};
