#pragma once

#include <QtGlobal>

// The durations of the repeat-after cycle, in full-width milliseconds (a long sentence at a slow speed gets its
// whole time).
namespace RepeatAfterTiming {

// The speaking-time estimate E of a text of length characters at speed words a minute: length × 18000 / speed,
// rounded half to even, at least 2000. A speed that is not positive gives the floor.
qint64 estimate(qint64 length, int speed);
// The model's duration D: a recorded-voice stretch's length + 2000, or the estimate when that is not positive.
qint64 modelDuration(qint64 clipStartMs, qint64 clipEndMs, qint64 estimateMs);

} // namespace RepeatAfterTiming
