/*
 * Stands in for the floating window and the recording device in tests, with plain public fields
 * that a test sets beforehand and logs that it reads afterwards. The host fake computes sentence
 * texts and file names from a real RecordSet, so moving through the set changes its answers. The
 * device fake keeps one path as its whole recording state and touches the disk only when a
 * recording is finished. No sound is played or captured.
 */
#pragma once

#include "library/PathRules.h"
#include "mainwindow/FloatingWindowHold.h"
#include "platform/database/RecordSet.h"
#include "recording/RecordingDevice.h"
#include "recording/RepeatAfterHost.h"

#include <QFile>
#include <QStringList>

// A holder that records the requests of the holds taken and how many are still held.
class FakeHolder final : public FloatingWindowHolder
{
public:
    FloatingWindowHold take(const HoldRequest &request) override
    {
        // Requests stay in the list after their hold is released, so a test can still inspect
        // them; only the count goes down. The ids start at 1.
        requests.append(request);
        ++m_open;
        return handle(++m_lastId);
    }
    int holdCount() const override { return m_open; }
    QList<HoldRequest> requests;

protected:
    void releaseHold(quint64) override { --m_open; }

private:
    int m_open = 0;
    quint64 m_lastId = 0;
};

// The floating window as the repeat-after window sees it: a sentence set with English in plain text, and a log of
// what was played, spoken and silenced ("clip <file> <from>-<to>", "english <text>", "character <tag><text>",
// "silence", "stop cycle", "resume cycle").
class FakeRepeatAfterHost final : public RepeatAfterHost
{
public:
    FakeRepeatAfterHost(const QString &recordFolder, QList<QVariantList> rows)
        : record(recordFolder)
        , set(QStringList { QStringLiteral("OrderNo"), QStringLiteral("English") }, std::move(rows))
    {
        set.MoveLast(); // the floating window showed the last sentence
    }

    // The caller gets the set itself, not a copy. Moving it changes what sentenceEnglish and
    // recordFileName return next.
    RecordSet &sentences() override { return set; }
    QString sentenceEnglish() const override
    {
        // Before the first or after the last record there is no current row to read, so the text
        // is empty.
        return set.Eof() || set.Bof() ? QString() : set.Fields(QStringLiteral("English")).toString();
    }
    // The path comes from the same PathRules as real recordings, built from the scenes, the
    // record's number and its English text. When the rules give no path, the result is empty.
    QString recordFileName() override
    {
        const qint64 orderNo = set.Fields(QStringLiteral("OrderNo")).toLongLong();
        return PathRules::recordingFilePath(
            record, big, small, PathRules::recordingNumber(orderNo, set.AbsolutePosition()), sentenceEnglish())
            .value_or(QString());
    }
    QString bigScene() const override { return big; }
    QString smallScene() const override { return small; }
    int speed() const override { return speedValue; }
    bool readRecordFirst() const override { return readFirst; }
    void setReadRecordFirst(bool on) override { readFirst = on; }
    int repeatTimes() const override { return repeat; }
    void setRepeatTimes(int times) override { repeat = times; }
    QString voiceClipPath() const override { return clip; }
    ClipStretch clipStretch() const override { return stretch; }
    void playVoice(const QString &file, qint64 fromMs, qint64 toMs) override
    {
        log.append(QStringLiteral("clip %1 %2-%3").arg(file).arg(fromMs).arg(toMs));
    }
    bool englishVoiceSpeaksForCharacter() const override { return englishVoice; }
    void speakEnglish(const QString &text) override { log.append(QStringLiteral("english ") + text); }
    void characterSpeaks(const QString &speedTag, const QString &text) override
    {
        // Tag and text are joined without a space, so expected entries must be written the same
        // way.
        log.append(QStringLiteral("character ") + speedTag + text);
    }
    void silenceSpeech() override { log.append(QStringLiteral("silence")); }
    void stopCycle() override { log.append(QStringLiteral("stop cycle")); }
    void resumeCycleOnCurrentRecord() override { log.append(QStringLiteral("resume cycle")); }
    FloatingWindowHolder &holder() override { return holds; }

    // The log without the silencing entries, which most checks do not care about.
    QStringList voices() const
    {
        QStringList out;
        for (const QString &entry : log) {
            // Only entries with these three beginnings pass, so the cycle entries are dropped
            // along with the silences. A log of "silence", "english Hello", "stop cycle" gives
            // just "english Hello". A new kind of voice entry needs its beginning added here.
            if (entry.startsWith(QLatin1String("clip")) || entry.startsWith(QLatin1String("english"))
                || entry.startsWith(QLatin1String("character")))
                out.append(entry);
        }
        return out;
    }

    QString record;
    RecordSet set;
    QString big = QStringLiteral("日常生活");
    QString small = QStringLiteral("问候");
    int speedValue = 180;
    bool readFirst = true;
    int repeat = 3;
    QString clip;
    ClipStretch stretch;
    bool englishVoice = false;
    QStringList log;
    FakeHolder holds;
};

// The window's recorder and player: a recording is a small file written when it is finished.
class FakeRecordingDevice final : public RecordingDevice
{
public:
    bool startRecording(const QString &path, QString *errorMessage) override
    {
        events.append(QStringLiteral("record"));
        // A refused start is still logged but leaves the path unset, so isRecording does not turn
        // true. With both flags set, the message about the missing device wins.
        if (busy || noDevice) {
            if (errorMessage)
                *errorMessage = noDevice ? QStringLiteral("没有合适的录音设备！")
                                         : QStringLiteral("录音装置正在被其他程序使用中，请检查！");
            return false;
        }
        m_path = path;
        return true;
    }
    bool finishRecording(QString *errorMessage) override
    {
        events.append(QStringLiteral("finish"));
        // The path is cleared before the outcome is known, so the recording is over even when
        // finishing fails, and a failed finish leaves the disk untouched.
        const QString path = m_path;
        m_path.clear();
        if (failOnFinish) {
            if (errorMessage)
                *errorMessage = QStringLiteral("无法写入录音文件。");
            return false;
        }
        QFile file(path);
        // Opening replaces an existing recording but creates no folders, so the target folder must
        // exist. Without a started recording the path is empty, the open fails and the result is
        // false.
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    // Nothing has been written at this point, so forgetting the path is enough and an older
    // recording under that path survives.
    void cancelRecording() override
    {
        events.append(QStringLiteral("cancel"));
        m_path.clear();
    }
    bool isRecording() const override { return !m_path.isEmpty(); }
    // Playing succeeds even if the file does not exist; a test checks the logged path instead.
    bool play(const QString &path) override
    {
        events.append(QStringLiteral("play ") + path);
        return true;
    }
    void stopPlaying() override { }

    QString recordingPath() const { return m_path; }
    bool busy = false;
    bool noDevice = false; // no capture device at all
    bool failOnFinish = false;
    QByteArray content = "new recording";
    QStringList events;

private:
    // Empty means that no recording is running; isRecording relies on this alone.
    QString m_path;
};
