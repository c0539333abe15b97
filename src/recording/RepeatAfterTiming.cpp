/*
 * Computes the cycle's durations from text length, speed and clip bounds, keeping no state.
 */
#include "recording/RepeatAfterTiming.h"

#include "platform/Runtime.h"

#include <algorithm>

namespace RepeatAfterTiming {

namespace {
constexpr qint64 FloorMs = 2000;
constexpr qint64 ClipTailMs = 2000;
} // namespace

qint64 estimate(qint64 length, int speed)
{
    if (speed <= 0)
        return FloorMs;
    // 40 characters at speed 120 give 6000.
    const double ms = static_cast<double>(length) * 1000.0 * 18.0 / speed;
    return std::max(Runtime::roundHalfEven(ms), FloorMs);
}

qint64 modelDuration(qint64 clipStartMs, qint64 clipEndMs, qint64 estimateMs)
{
    // A stretch from 1000 to 4000 gives 5000.
    const qint64 duration = (clipEndMs - clipStartMs) + ClipTailMs;
    return duration > 0 ? duration : estimateMs;
}

} // namespace RepeatAfterTiming
