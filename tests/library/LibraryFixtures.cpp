#include "LibraryFixtures.h"

#include "library/LibraryWriter.h"

namespace LibraryFixtures {

using LibrarySchema::Library;
using namespace LibraryWriter;

bool makeMainLibrary(const QString &path, const QString &version, const QString &tag)
{
    auto db = createLibrary(path, Library::Main, version);
    if (!db)
        return false;
    const QString big = QStringLiteral("英语九百句");
    return addBigScene(*db, big) && addBigScene(*db, tag) && addSmallScene(*db, big, QStringLiteral("问候语"))
        && addSmallScene(*db, big, QStringLiteral("告别"))
        && addSentence(
            *db, Library::Main, 1, big, QStringLiteral("问候语"), QStringLiteral("Hello!"), QStringLiteral("你好！"))
        && addSentence(*db,
            Library::Main,
            2,
            big,
            QStringLiteral("问候语"),
            QStringLiteral("How are you?"),
            QStringLiteral("你好吗？"))
        && addSentence(*db,
            Library::Main,
            3,
            big,
            QStringLiteral("问候语"),
            QStringLiteral("I'm fine, thanks."),
            QStringLiteral("我很好，谢谢。"))
        && addSentence(
            *db, Library::Main, 1, big, QStringLiteral("告别"), QStringLiteral("Goodbye."), QStringLiteral("再见。"));
}

bool makeVoiceText(const QString &path, const QString &version)
{
    auto db = createLibrary(path, Library::VoiceText, version);
    if (!db)
        return false;
    const QString book = QStringLiteral("初一课文");
    const QString voice = QStringLiteral("真人语音\\日常对话");
    return addBook(*db, book)
        && addLesson(*db,
            book,
            QStringLiteral("UNIT 1 Hello! Nice to meet you!"),
            1,
            QStringLiteral("UNIT 1 Hello! Nice to meet you!\r\nA: Hello! 你好！\r\nNew words\r\nhello 你好\r\n"))
        && addLesson(*db,
            book,
            QStringLiteral("UNIT 2 Is this your pencil?"),
            2,
            QStringLiteral("UNIT 2 Is this your pencil?\r\nYes, it is.\r\n"))
        && addVoiceSentence(*db,
            1,
            voice,
            QStringLiteral("第一段"),
            QStringLiteral("Good morning."),
            QStringLiteral("早上好。"),
            0,
            1500)
        && addWord(*db, QStringLiteral("Hello"), QStringLiteral("int. 你好"), QStringLiteral("həˈloʊ"));
}

bool makeMyText(const QString &path, const QString &version, bool samples, bool learnerRows)
{
    auto db = createLibrary(path, Library::MyText, version);
    if (!db)
        return false;
    using LibrarySchema::SampleBigScene;
    using LibrarySchema::SampleSmallScene;
    if (samples
        && !(addBigScene(*db, SampleBigScene) && addSmallScene(*db, SampleBigScene, SampleSmallScene)
            && addSentence(*db,
                Library::MyText,
                0,
                SampleBigScene,
                SampleSmallScene,
                QStringLiteral("Never give up."),
                QStringLiteral("永不放弃。"))
            && addBookType(*db, LibrarySchema::SampleBookType)
            && addDocument(
                *db, LibrarySchema::SampleBookType, LibrarySchema::SampleTopic, QStringLiteral("Sample text."))))
        return false;
    if (learnerRows) {
        const QString mine = QStringLiteral("Tom's words");
        // A small scene of the learner's that happens to share the sample small scene's name.
        return addBigScene(*db, mine) && addSmallScene(*db, mine, QStringLiteral("第一课"))
            && addSmallScene(*db, mine, SampleSmallScene)
            && addSentence(*db,
                Library::MyText,
                0,
                mine,
                QStringLiteral("第一课"),
                QStringLiteral("It's mine."),
                QStringLiteral("这是我的。"))
            && addSentence(*db,
                Library::MyText,
                0,
                mine,
                QStringLiteral("第一课"),
                QStringLiteral("007"),
                QStringLiteral("零零七"))
            && addSentence(*db,
                Library::MyText,
                0,
                mine,
                SampleSmallScene,
                QStringLiteral("Keep going."),
                QStringLiteral("继续前进。"))
            && addBookType(*db, QStringLiteral("日记"))
            && addDocument(*db, QStringLiteral("日记"), QStringLiteral("Monday"), QStringLiteral("A day."));
    }
    return true;
}

bool addVoiceSet(Connection &mainLibrary, Connection &voiceText, const QString &clipFile)
{
    const QString big = QStringLiteral("真人语音\\日常对话");
    const QString small = QStringLiteral("第二段");
    return addBigScene(mainLibrary, big) && addSmallScene(mainLibrary, big, small, clipFile)
        && addVoiceSentence(
            voiceText, 1, big, small, QStringLiteral("Where are you going?"), QStringLiteral("你去哪儿？"), 0, 1800)
        && addVoiceSentence(
            voiceText, 2, big, small, QStringLiteral("To the park."), QStringLiteral("去公园。"), 1800, 3100.5);
}

int count(Connection &connection, const QString &sql, const QVariantList &parameters)
{
    const auto rs = connection.query(sql, parameters);
    return rs ? rs->RecordCount() : -1;
}

} // namespace LibraryFixtures
