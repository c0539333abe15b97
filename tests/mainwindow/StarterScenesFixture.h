#pragma once

#include "library/LibraryWriter.h"
#include "platform/DataFolder.h"
#include "platform/database/Connection.h"
#include "platform/database/RecordSet.h"
#include "startup/ModPublic.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <map>

// The scenes of the starter library the scene tests step through, and a few rows of the tests' own beside them.
namespace StarterScenes {

inline const QString Nine = QStringLiteral("英语九百句");
inline const QString Greet = QStringLiteral("问候语");
inline const QString Thanks = QStringLiteral("感谢与道歉");
inline const QString Whole = QStringLiteral("全部");
inline const QString Practice = QStringLiteral("练习");
inline const QString VoiceSet = QStringLiteral("真人语音\\日常对话");
inline const QString Book1 = QStringLiteral("课文\\初一课文");
inline const QString Lesson1 = QStringLiteral("UNIT 1 Hello! Nice to meet you!");
inline const QString Lesson2 = QStringLiteral("UNIT 2 This is my family.");
// The first sentence the cutter takes from the first lesson.
inline const QString Lesson1First = QStringLiteral("UNIT 1 Hello!");
inline const QString Samples = QStringLiteral("自定义\\Dorvan经典口号");
inline const QString TomsTalk = QStringLiteral("Tom's talk");
inline const QString ItsFine = QStringLiteral("It's fine");

// The settings a scene test starts with: the scene, the stored position (current; nullptr leaves the key out) and
// the reading order.
inline std::map<QString, QString> startKeys(const QString &big, const QString &small, const char *current, bool random)
{
    std::map<QString, QString> keys { { QStringLiteral("Scene/Big"), big },
        { QStringLiteral("Scene/Small"), small },
        { QStringLiteral("Options/ReadRandom"), random ? QStringLiteral("1") : QStringLiteral("0") },
        { QStringLiteral("Options/AutoSave"), QStringLiteral("1") },
        { QStringLiteral("Options/DispTips"), QStringLiteral("0") } };
    if (current)
        keys[QStringLiteral("Options/Current")] = QString::fromLatin1(current);
    return keys;
}

// The number of rows a query finds in the main library.
inline int rowCount(const QString &sql, const QVariantList &parameters)
{
    Connection cn;
    EXPECT_TRUE(cn.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
    return cn.query(sql, parameters)->RecordCount();
}

inline QString englishOf(const RecordSet &set)
{
    const QVariant value = set.Fields(QStringLiteral("English"));
    return value.typeId() == QMetaType::QByteArray ? ModPublic::UnscrambleText(value.toByteArray()) : value.toString();
}

// Rows of the tests' own beside the starter library: scenes with apostrophes, a one-record and an empty
// small scene, a big scene whose name holds a kind mark in its middle, and a recorded-voice set (none
// ships).
inline void addTestRows()
{
    Connection cnMain;
    Connection cnVoice;
    ASSERT_TRUE(cnMain.open(DataFolder::filePath(QStringLiteral("Marvolen.mdb"))));
    ASSERT_TRUE(cnVoice.open(DataFolder::filePath(QStringLiteral("Mvl2.mdb"))));
    if (cnMain.query(QStringLiteral("select * from BigScene where ChineseBigScene=?1"), { Practice })->RecordCount()
        > 0)
        return; // laid out by an earlier round of the same test
    using namespace LibraryWriter;
    using LibrarySchema::Library;
    ASSERT_TRUE(addBigScene(cnMain, TomsTalk));
    ASSERT_TRUE(addSmallScene(cnMain, TomsTalk, ItsFine));
    ASSERT_TRUE(addSentence(
        cnMain, Library::Main, 1, TomsTalk, ItsFine, QStringLiteral("It's fine."), QStringLiteral("没事。")));
    ASSERT_TRUE(addSentence(
        cnMain, Library::Main, 2, TomsTalk, ItsFine, QStringLiteral("Don't worry."), QStringLiteral("别担心。")));
    ASSERT_TRUE(addBigScene(cnMain, Practice));
    ASSERT_TRUE(addSmallScene(cnMain, Practice, QStringLiteral("一句")));
    ASSERT_TRUE(addSmallScene(cnMain, Practice, QStringLiteral("空组")));
    ASSERT_TRUE(addSentence(cnMain,
        Library::Main,
        1,
        Practice,
        QStringLiteral("一句"),
        QStringLiteral("Only me."),
        QStringLiteral("只有我。")));
    const QString marked = QStringLiteral("我的课文\\笔记");
    ASSERT_TRUE(addBigScene(cnMain, marked));
    ASSERT_TRUE(addSmallScene(cnMain, marked, QStringLiteral("一")));
    ASSERT_TRUE(addSentence(
        cnMain, Library::Main, 1, marked, QStringLiteral("一"), QStringLiteral("A note."), QStringLiteral("笔记。")));
    ASSERT_TRUE(addBigScene(cnMain, VoiceSet));
    ASSERT_TRUE(addSmallScene(cnMain, VoiceSet, QStringLiteral("第一段"), QStringLiteral("clip1.wav")));
    ASSERT_TRUE(addSmallScene(cnMain, VoiceSet, QStringLiteral("第二段"), QStringLiteral("clip2.wav")));
    ASSERT_TRUE(addVoiceSentence(cnVoice,
        1,
        VoiceSet,
        QStringLiteral("第一段"),
        QStringLiteral("Good morning."),
        QStringLiteral("早上好。"),
        0,
        1500));
    ASSERT_TRUE(addVoiceSentence(cnVoice,
        1,
        VoiceSet,
        QStringLiteral("第二段"),
        QStringLiteral("Where are you going?"),
        QStringLiteral("你去哪儿？"),
        0,
        1800));
    ASSERT_TRUE(addVoiceSentence(cnVoice,
        2,
        VoiceSet,
        QStringLiteral("第二段"),
        QStringLiteral("To the park."),
        QStringLiteral("去公园。"),
        1800,
        3100));
}

} // namespace StarterScenes
