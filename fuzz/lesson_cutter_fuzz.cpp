// Fuzzes the lesson cutter on lesson texts as they reach it: the first input byte chooses whether the rest is the
// scrambled bytes a library stores (unscrambled first, as the program reads them) or plain UTF-8 text.

#include "library/LessonCutter.h"
#include "startup/ModPublic.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    const QString text = (data[0] & 1) ? ModPublic::UnscrambleText(bytes) : QString::fromUtf8(bytes);
    const QStringList sentences = LessonCutter::cutLesson(text);
    // What the cutter promises: no part shorter than two characters.
    for (const QString &sentence : sentences) {
        if (sentence.size() < 2)
            __builtin_trap();
    }
    return 0;
}
