#pragma once

#include "platform/database/RecordSet.h"
#include "startup/ModPublic.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A set of sentences with the columns the libraries hand the sentence cycle: each row is OrderNo,
// ChineseBigScene, ChineseSmallScene, English, Chinese, Voicefrom, VoiceEnd.
inline RecordSet sentenceSet(const QList<QVariantList> &rows)
{
    return RecordSet({ QStringLiteral("OrderNo"),
                         QStringLiteral("ChineseBigScene"),
                         QStringLiteral("ChineseSmallScene"),
                         QStringLiteral("English"),
                         QStringLiteral("Chinese"),
                         QStringLiteral("Voicefrom"),
                         QStringLiteral("VoiceEnd") },
        rows);
}

// A sentence of a test's set, with its recorded-voice clip bounds (none when null).
struct Sentence
{
    QString english;
    QString chinese;
    QVariant voiceFrom = {};
    QVariant voiceEnd = {};
};

// The set of these sentences in bigScene/smallScene as the libraries store them: texts scrambled, plain for the
// learner's own scenes ("自定义\…").
inline RecordSet storedSentenceSet(const QList<Sentence> &sentences, const QString &bigScene, const QString &smallScene)
{
    const bool plain = bigScene.startsWith(QStringLiteral("自定义\\"));
    QList<QVariantList> rows;
    qint64 orderNo = 1;
    for (const Sentence &s : sentences) {
        const QVariant english = plain ? QVariant(s.english) : QVariant(ModPublic::ScrambleText(s.english));
        const QVariant chinese = plain ? QVariant(s.chinese) : QVariant(ModPublic::ScrambleText(s.chinese));
        rows.append({ orderNo++, bigScene, smallScene, english, chinese, s.voiceFrom, s.voiceEnd });
    }
    return sentenceSet(rows);
}
