/*
 * Joins WAV recordings in two passes. The first reads the layout of every input, compares it with
 * the first one's and adds up the data sizes; the second writes one header and copies the sound
 * data behind it. Since the total is known before writing begins, the header never has to be
 * corrected afterwards. The layouts found in the first pass tell the second where each file's data
 * lies, so the inputs must not change in between.
 */
#include "recording/RecordingJoin.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace RecordingJoin {

namespace {

// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
constexpr qint64 HeaderSize = 44;
// Copying in blocks keeps memory use small however long a recording is.
constexpr qint64 CopyBlock = 64 * 1024;
// The header's sizes are signed 32-bit numbers: the data of a joined file ends below 2 GB.
constexpr qint64 MaxDataSize = std::numeric_limits<qint32>::max() - (HeaderSize - 8);

QString notWaveText(const QString &path)
{
    return QStringLiteral("文件 '%1' 不是有效的WAV录音文件，无法合并。").arg(QDir::toNativeSeparators(path));
}

// Returns false so that a caller can report and leave in one statement; a null errorMessage drops
// the text.
bool fail(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
    return false;
}

// There is no bounds check here or in u32: the caller must first make sure that the bytes were
// read.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

std::optional<WavLayout> readLayout(const QString &path, QString *errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(errorMessage, QStringLiteral("无法读取录音文件 '%1'。").arg(QDir::toNativeSeparators(path)));
        return std::nullopt;
    }
    const qint64 length = file.size();
    const QByteArray riff = file.read(12);
    if (length < HeaderSize || riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        fail(errorMessage, notWaveText(path));
        return std::nullopt;
    }
    WavLayout layout;
    bool haveFormat = false;
    qint64 pos = 12;
    // Each round handles one chunk and moves on by at least 8 bytes, so the walk ends even with
    // sizes of 0. A chunk at 36 with 5 bytes of content has its body at 44, and the next chunk
    // starts at 44 + 5 + 1 = 50.
    while (pos + 8 <= length) {
        file.seek(pos);
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        // Held in 64 bits, so that adding a size near 4 GB to the position does not wrap around.
        const qint64 size = u32(chunk, 4);
        const qint64 body = pos + 8;
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(16);
            // A longer format chunk is accepted: its first 16 bytes are used and the step to the
            // next chunk passes over the rest.
            if (size < 16 || fmt.size() < 16)
                break;
            layout.audioFormat = u16(fmt, 0);
            layout.channels = u16(fmt, 2);
            layout.sampleRate = u32(fmt, 4);
            layout.byteRate = u32(fmt, 8);
            layout.blockAlign = u16(fmt, 12);
            layout.bitsPerSample = u16(fmt, 14);
            haveFormat = true;
        } else if (chunk.startsWith("data")) {
            // The data can only be judged once the format is known, so a data chunk that comes
            // first makes the file invalid.
            if (!haveFormat)
                break;
            layout.dataOffset = body;
            // A size beyond the file's end (a recording cut off) counts as far as the file holds it.
            layout.dataSize = std::min(size, length - body);
            // Format tag 1 is PCM; any other tag is refused, as are zero channels, rate or sample
            // size.
            if (layout.audioFormat != 1 || layout.channels == 0 || layout.sampleRate == 0
                || layout.bitsPerSample == 0) {
                fail(errorMessage,
                    QStringLiteral("文件 '%1' 不是PCM格式的录音，无法合并。").arg(QDir::toNativeSeparators(path)));
                return std::nullopt;
            }
            return layout;
        }
        // Chunks are padded to an even length.
        pos = body + size + (size & 1);
    }
    // Reached when the chunks end without sound data, or when a break above found a chunk cut
    // short or out of order.
    fail(errorMessage, notWaveText(path));
    return std::nullopt;
}

QByteArray canonicalHeader(const WavLayout &format, quint32 dataSize)
{
    QByteArray h(HeaderSize, '\0');
    char *p = h.data();
    memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. For 1000 bytes
    // of sound it is 1036.
    qToLittleEndian<quint32>(dataSize + 36, p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(format.audioFormat, p + 20);
    qToLittleEndian<quint16>(format.channels, p + 22);
    qToLittleEndian<quint32>(format.sampleRate, p + 24);
    qToLittleEndian<quint32>(format.byteRate, p + 28);
    qToLittleEndian<quint16>(format.blockAlign, p + 32);
    qToLittleEndian<quint16>(format.bitsPerSample, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataSize, p + 40);
    return h;
}

bool join(const QStringList &inputs, const QString &output, QString *errorMessage)
{
    if (inputs.isEmpty())
        return fail(errorMessage, QStringLiteral("尚未选择录音文件，请点'选择录音'进行选择。"));
    // Every file is checked before anything is written.
    QList<WavLayout> layouts;
    qint64 total = 0;
    for (const QString &input : inputs) {
        const auto layout = readLayout(input, errorMessage);
        if (!layout)
            return false;
        // The first file is compared with itself and so passes. The reference is taken anew in
        // each round, because append may move the list's storage.
        const WavLayout &first = layouts.isEmpty() ? *layout : layouts.first();
        if (layout->sampleRate != first.sampleRate || layout->channels != first.channels
            || layout->bitsPerSample != first.bitsPerSample) {
            return fail(errorMessage,
                QStringLiteral("录音文件 '%1' 的格式（%2 Hz，%3 位，%4 声道）与第一个文件的格式（%5 Hz，%6 位，%7 "
                               "声道）不同，无法合并。")
                    .arg(QDir::toNativeSeparators(input),
                        QString::number(layout->sampleRate),
                        QString::number(layout->bitsPerSample),
                        QString::number(layout->channels),
                        QString::number(first.sampleRate),
                        QString::number(first.bitsPerSample),
                        QString::number(first.channels)));
        }
        total += layout->dataSize;
        layouts.append(*layout);
    }
    // The limit is 2147483647 - 36 = 2147483611 bytes, which also lets the total fit the 32-bit
    // header field in the cast below.
    if (total > MaxDataSize)
        return fail(errorMessage, QStringLiteral("合并后的录音文件太大（超过2GB），无法合并。"));

    // The result appears only when complete (checked, synced, then renamed); a failure leaves no work file behind.
    AtomicFile out(output);
    // A lambda, so that the error is read at the moment a write fails and not here.
    const auto writeError = [&] {
        return writeFailureMessage(output, out.error());
    };
    QString openError;
    if (!out.open(&openError))
        return fail(errorMessage, openError);
    if (!out.write(canonicalHeader(layouts.first(), static_cast<quint32>(total))))
        return fail(errorMessage, writeError());
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        QFile in(inputs[i]);
        const QString readError = QStringLiteral("无法读取录音文件 '%1'。").arg(QDir::toNativeSeparators(inputs[i]));
        if (!in.open(QIODevice::ReadOnly) || !in.seek(layouts[i].dataOffset))
            return fail(errorMessage, readError);
        qint64 left = layouts[i].dataSize;
        while (left > 0) {
            // A read may return less than was asked for, so the rest is counted by what arrived.
            // An empty block while data is still due fails the whole join.
            const QByteArray block = in.read(std::min(left, CopyBlock));
            if (block.isEmpty())
                return fail(errorMessage, readError);
            if (!out.write(block))
                return fail(errorMessage, writeError());
            left -= block.size();
        }
    }
    QString commitError;
    if (!out.commit(&commitError))
        return fail(errorMessage, commitError);
    return true;
}

QString proposedName(const QString &folder)
{
    // Cleaning drops a trailing slash, which would leave the last name empty. For "/rec/A/B/" the
    // result is "/rec/A/B/录音-A-B.wav".
    const QString clean = QDir::cleanPath(folder);
    const QString last = QFileInfo(clean).fileName();
    const QString parent = QFileInfo(QFileInfo(clean).path()).fileName();
    return clean + QStringLiteral("/录音-") + parent + QLatin1Char('-') + last + QStringLiteral(".wav");
}

} // namespace RecordingJoin
