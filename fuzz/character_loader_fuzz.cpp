// Fuzzes the character loader on whole character files, then plays every animation it accepted through a few
// points of its time line, as the painter would.

#include "platform/characters/CharacterDefinition.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto definition = CharacterDefinition::fromJson(json);
    if (!definition)
        return 0;
    for (const CharacterAnimation &animation : definition->animations) {
        const qint64 length = animation.durationMs();
        for (const qint64 at : { qint64 { 0 }, length / 3, length / 2, length, length + 1 }) {
            const CharacterPose pose = animation.poseAt(definition->rest, at);
            // Accepted files hold only finite values of a sane size, so every pose in between does too.
            for (const double value : pose.values) {
                if (!std::isfinite(value) || std::abs(value) > 1e6)
                    __builtin_trap();
            }
        }
        definition->animation(animation.name);
    }
    return 0;
}
