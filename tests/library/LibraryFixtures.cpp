/*
 * Builds small libraries with known rows, of the kinds Main, VoiceText and MyText, for tests to
 * open and query. The make functions create the files, while the add functions write through
 * connections the caller has already opened, so makeEmptyLibraries can supply what addVoiceSet and
 * addCollidingNames need. Rows go in through writer calls joined by &&, so the first failure skips
 * the rest and gives false, and nothing here removes rows written before it. Names recur across
 * libraries with different marks or contents, so a lookup in the wrong library gives a different
 * answer. The count function then measures what a query finds.
 */
#include "LibraryFixtures.h"

#include "library/LibraryWriter.h"

#include <QDir>

namespace LibraryFixtures {

using LibrarySchema::Library;
using namespace LibraryWriter;

namespace {
// The doubled backslash in the source is one character in the string, so 初一课文 becomes 课文\初一课文.
// That is the big scene name under which makeTrapLibraries sets a lesson's marks in the voice
// library.
QString LessonPrefixed(const QString &book)
{
    return QStringLiteral("课文\\") + book;
}
} // namespace

// The tag becomes a second big scene with no small scenes, so libraries made with different tags
// can be told apart by a row as well as by version. The sentence number starts again at 1 in each
// small scene: 问候语 holds 1 to 3 and 告别 holds 1. Tests may depend on these totals of two small
// scenes and four sentences, so adding a row here can change their expected counts.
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

// Each lesson's text repeats its title as the first line and ends its lines with \r\n, so code
// that splits the text meets both. The lessons carry order numbers 1 and 2, and the single voice
// sentence runs from 0 to 1500.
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

// The two flags are independent: both false leaves just what createLibrary wrote, and both true
// puts sample rows and learner rows side by side. Code that tells them apart can then be checked
// against each mix.
bool makeMyText(const QString &path, const QString &version, bool samples, bool learnerRows)
{
    auto db = createLibrary(path, Library::MyText, version);
    if (!db)
        return false;
    using LibrarySchema::SampleBigScene;
    using LibrarySchema::SampleSmallScene;
    // The negated group runs only when samples is true, and one failed insert in it ends the
    // function before any learner rows are written.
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
        // The apostrophe would end a quoted SQL literal early if this name were pasted into a
        // statement instead of bound. With both flags set, SampleSmallScene exists under this big
        // scene and under SampleBigScene, so a small scene is identified only by the pair of
        // names; matching on the small name alone would also hit the learner's row. The sentence
        // 007 shows whether text stays text, since a trip through a number would turn it into 7.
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

// One recorded set is split over two libraries: the scene rows and the clip file name go into the
// main one, the timed sentences into the voice one. Both use the same big and small names, which
// are the only link between them, so change them together. The second sentence starts at 1800,
// where the first ends, and its end of 3100.5 shows that times may have a fraction.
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

// Fills four libraries whose names and marks overlap, so that reading from the wrong table,
// library or key gives a recognisable wrong number.
bool makeTrapLibraries(const QString &folder, TrapLibraries *paths)
{
    using namespace Trap;
    TrapLibraries p { folder + QStringLiteral("/Marvolen.mdb"),
        folder + QStringLiteral("/Mvl2.mdb"),
        folder + QStringLiteral("/MyText.mdb"),
        folder + QStringLiteral("/Mvl2-old.mdb") };
    // The paths are handed over before any library is created, so the caller has them even when
    // the result is false. A null pointer is accepted and skips this.
    if (paths)
        *paths = p;
    // The columns text is pasted in as SQL because a placeholder cannot stand for a column name,
    // while the scene names are bound and may contain quotes. An UPDATE that matches no row is not
    // an SQL error, so the SmallScene row has to exist before this is called.
    const auto setMarks = [](Connection &db, const QString &big, const QString &small, const QString &columns) {
        return db.execute(
            QStringLiteral("UPDATE SmallScene SET %1 WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2")
                .arg(columns),
            { big, small });
    };

    auto main = createLibrary(p.main, Library::Main, QStringLiteral("4.6.0"));
    if (!main)
        return false;
    Connection &m = *main;
    // The small scenes cover different gaps: EmptySmall has a row but no sentences, NullSmall has
    // a sentence but its marks are never set here, and RowlessSmall has a sentence but is never
    // passed to addSmallScene. Adding the missing pieces would remove those cases.
    const bool mainOk = addBigScene(m, MainBig) && addSmallScene(m, MainBig, MainSmall)
        && addSmallScene(m, MainBig, EmptySmall) && addSmallScene(m, MainBig, NullSmall)
        && addSentence(
            m, Library::Main, 1, MainBig, MainSmall, QStringLiteral("It's \"fine\"."), QStringLiteral("很好。"))
        && addSentence(m, Library::Main, 2, MainBig, MainSmall, QStringLiteral("C:\\temp"), QStringLiteral("路径"))
        && addSentence(
            m, Library::Main, 1, MainBig, RowlessSmall, QStringLiteral("No row."), QStringLiteral("没有行。"))
        && addSentence(m, Library::Main, 1, MainBig, NullSmall, QStringLiteral("Null."), QStringLiteral("空。"))
        && setMarks(m, MainBig, MainSmall, QStringLiteral("MaxMarks = 80, MinMarks = 0, Times = 2, Marks = 50"))
        // The main library lists the recorded-voice set; the sample scenes' marks live here.
        && addBigScene(m, VoiceBig) && addSmallScene(m, VoiceBig, VoiceSample, QStringLiteral("a.wav"))
        && addSmallScene(m, VoiceBig, VoiceOther, QStringLiteral("b.wav"))
        && setMarks(m, VoiceBig, VoiceSample, QStringLiteral("Marks = 90, Times = 1"))
        && setMarks(m, VoiceBig, VoiceOther, QStringLiteral("Marks = 11, Times = 9"))
        // A main big scene that shares the book's name, with a small scene named like its lesson.
        && addBigScene(m, Book) && addSmallScene(m, Book, Lesson)
        && setMarks(m, Book, Lesson, QStringLiteral("Marks = 99, Times = 99"));
    if (!mainOk)
        return false;

    auto voice = createLibrary(p.voiceText, Library::VoiceText, QStringLiteral("5.0.0"));
    if (!voice)
        return false;
    Connection &v = *voice;
    // The marks differ from the main library's for the same voice scenes: VoiceSample has 12 here
    // and 90 there, VoiceOther 70 here and 11 there. The lesson's marks, 40 with 3 times, are set
    // under the prefixed book name, whereas the main library holds 99 under the bare name. That
    // update comes after addBook and addLesson because no addSmallScene call here writes a row for
    // it.
    const bool voiceOk = addBook(v, Book) && addBook(v, SampleBook)
        && addLesson(v, Book, Lesson, 1, QStringLiteral("Hi! \"Hi\" 你好。\r\n"))
        && addLesson(v, SampleBook, SampleLesson, 1, QStringLiteral("Hello! 你好！\r\n"))
        && setMarks(v, LessonPrefixed(Book), Lesson, QStringLiteral("Marks = 40, Times = 3"))
        && addSmallScene(v, VoiceBig, VoiceSample) && addSmallScene(v, VoiceBig, VoiceOther)
        && setMarks(v, VoiceBig, VoiceSample, QStringLiteral("Marks = 12, Times = 12"))
        && setMarks(v, VoiceBig, VoiceOther, QStringLiteral("Marks = 70, Times = 4"))
        && addVoiceSentence(v, 1, VoiceBig, VoiceSample, QStringLiteral("Hello."), QStringLiteral("你好。"), 0, 1000)
        && addVoiceSentence(v, 1, VoiceBig, VoiceOther, QStringLiteral("Hi, O'Brien."), QStringLiteral("嗨。"), 0, 900);
    if (!voiceOk)
        return false;

    auto mine = createLibrary(p.myText, Library::MyText, LibrarySchema::MyTextCurrentVersion);
    if (!mine)
        return false;
    Connection &t = *mine;
    // OwnSmall sits under both OwnBig and OwnBigBlank, but only the first gets marks, so a match
    // that confuses the two big names shows up as a wrong 75. OwnBig also serves as a book type,
    // which puts one name in two roles.
    const bool mineOk = addBigScene(t, OwnBig) && addBigScene(t, OwnBigBlank) && addSmallScene(t, OwnBig, OwnSmall)
        && addSmallScene(t, OwnBigBlank, OwnSmall)
        && addSentence(
            t, Library::MyText, 0, OwnBig, OwnSmall, QStringLiteral("Dear diary."), QStringLiteral("亲爱的日记。"))
        && addSentence(t, Library::MyText, 0, OwnBigBlank, OwnSmall, QStringLiteral("Blank."), QStringLiteral("空格。"))
        && setMarks(t, OwnBig, OwnSmall, QStringLiteral("Marks = 75, Times = 1")) && addBookType(t, OwnBig)
        && addDocument(t, OwnBig, QStringLiteral("Monday's \"note\""), QStringLiteral("A day."));
    if (!mineOk)
        return false;

    // An old voice-and-text library: lessons and words, but a SmallScene table without the marks columns.
    auto old = createLibrary(p.oldVoiceText, Library::VoiceText, QStringLiteral("4.0.0"));
    // The order of the script matters: the two name columns are copied out before the old table is
    // dropped, and the drop frees the name for the rename. Afterwards setMarks could not work on
    // this library, as the columns it sets are gone.
    return old && addBook(*old, SampleBook)
        && addLesson(*old, SampleBook, SampleLesson, 1, QStringLiteral("Hello!\r\n"))
        && old->executeScript(
            QStringLiteral("CREATE TABLE OldSmallScene (ChineseBigScene TEXT, ChineseSmallScene TEXT);\n"
                           "INSERT INTO OldSmallScene SELECT ChineseBigScene, ChineseSmallScene FROM SmallScene;\n"
                           "DROP TABLE SmallScene;\n"
                           "ALTER TABLE OldSmallScene RENAME TO SmallScene;"));
}

// The folder must already exist, since QDir::filePath only joins names and creates nothing.
bool makeEmptyLibraries(const QString &folder, Connection &main, Connection &voiceText, Connection &myText)
{
    const QDir dir(folder);
    auto mainDb = createLibrary(dir.filePath(QStringLiteral("main.db")), Library::Main, QString());
    auto voiceDb = createLibrary(dir.filePath(QStringLiteral("voice.db")), Library::VoiceText, QString());
    auto ownDb = createLibrary(dir.filePath(QStringLiteral("own.db")), Library::MyText, QString());
    if (!mainDb || !voiceDb || !ownDb)
        return false;
    // The caller's connections are replaced only after all three libraries have been created, so a
    // failure leaves them as they were, although some files may already be on disk.
    main = std::move(*mainDb);
    voiceText = std::move(*voiceDb);
    myText = std::move(*ownDb);
    return true;
}

// Expects three open libraries and spreads the same names over them: 英语九百句 is a big scene in main,
// a book in voiceText and a big scene in myText, while 课文 is a big scene in main and a book type
// in myText.
bool addCollidingNames(Connection &main, Connection &voiceText, Connection &myText)
{
    const QString voiceSet = QStringLiteral("真人语音\\新概念英语");
    // 旅行真人语音 contains 真人语音 but does not begin with it, so a test for recorded-voice sets that
    // looks anywhere in the name would wrongly include it.
    for (const QString &big : { QStringLiteral("英语九百句"),
             voiceSet,
             QStringLiteral("课文"),
             QStringLiteral("O'Brien的故事"),
             QStringLiteral("旅行真人语音") }) {
        if (!addBigScene(main, big))
            return false;
    }
    // Rows of one big scene are kept apart: voiceSet comes second and sixth, 英语九百句 first and
    // third. Code that starts a new group whenever the big scene changes would list them twice, so
    // sorting this table would lose the case.
    const std::pair<QString, QString> smallScenes[] = {
        { QStringLiteral("英语九百句"), QStringLiteral("问候语") },
        { voiceSet, QStringLiteral("第1课") },
        { QStringLiteral("英语九百句"), QStringLiteral("告别") },
        { QStringLiteral("课文"), QStringLiteral("课文一") },
        { QStringLiteral("O'Brien的故事"), QStringLiteral("第一章") },
        { voiceSet, QStringLiteral("第2课") },
        { QStringLiteral("旅行真人语音"), QStringLiteral("机场") },
    };
    for (const auto &[big, small] : smallScenes) {
        if (!addSmallScene(main, big, small))
            return false;
    }
    return addBook(main, QStringLiteral("旧课本"))
        && addLesson(main, QStringLiteral("旧课本"), QStringLiteral("旧课"), 1, QStringLiteral("x"))
        && addBook(voiceText, QStringLiteral("英语九百句"))
        && addBook(voiceText, QStringLiteral("新概念"))
        // Lessons are listed by their order number, not as stored.
        && addLesson(voiceText, QStringLiteral("新概念"), QStringLiteral("Lesson 2"), 2, QStringLiteral("b"))
        && addLesson(voiceText, QStringLiteral("新概念"), QStringLiteral("Lesson 1"), 1, QStringLiteral("a"))
        && addLesson(voiceText, QStringLiteral("英语九百句"), QStringLiteral("第一课"), 1, QStringLiteral("c"))
        && addBigScene(myText, QStringLiteral("英语九百句")) && addBigScene(myText, QStringLiteral("情景对话"))
        && addSmallScene(myText, QStringLiteral("英语九百句"), QStringLiteral("我的问候"))
        && addSmallScene(myText, QStringLiteral("情景对话"), QStringLiteral("对话一"))
        && addBookType(myText, QStringLiteral("课文")) && addBookType(myText, QStringLiteral("样例"))
        && addDocument(myText, QStringLiteral("样例"), QStringLiteral("A Mistake"), QStringLiteral("t"))
        && addDocument(myText, QStringLiteral("课文"), QStringLiteral("文章一"), QStringLiteral("t"));
}

// Gives the number of records in the result, not a value read from it, so pass a query that
// selects the rows themselves. A failed query gives -1, which keeps it distinct from 0 for a query
// that ran and found nothing.
int count(Connection &connection, const QString &sql, const QVariantList &parameters)
{
    const auto rs = connection.query(sql, parameters);
    return rs ? rs->RecordCount() : -1;
}

} // namespace LibraryFixtures
