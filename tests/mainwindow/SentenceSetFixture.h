#pragma once

#include "platform/database/RecordSet.h"

#include <QList>
#include <QString>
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
