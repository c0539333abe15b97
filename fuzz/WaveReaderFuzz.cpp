// The WAV reader (libsndfile behind WaveFile): any file either reads or is refused with a message, without a crash,
// a hang or memory beyond its own size.
#include "platform/sound/WaveFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input.wav"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    QString error;
    const auto info = WaveFile::info(path, &error);
    if (!info) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // A part from the middle and the whole file, as the players read them.
    const qint64 length = info->lengthMs();
    WaveFile::read(path, length / 3, length / 3 * 2, &error);
    const auto audio = WaveFile::read(path, 0, -1, &error);
    if (audio && audio->channels != info->channels)
        std::abort();
    return 0;
}
