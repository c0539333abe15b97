/*
 * Reads a chosen material in two steps, the sentences first and the stored marks second. The kind
 * decides which library and which order the sentence query uses, and the sentences alone settle
 * the outcome: marks that cannot be read only leave a message in a result that stays Loaded. A
 * lesson takes a longer way, since its text is fetched, unscrambled, cut and written to
 * TempSentence before the rows are read back. On the old voice-and-text data, voice scenes and
 * lessons other than the samples are refused before any query runs, and the samples come from the
 * main library.
 */
#include "dictation/DictationLoading.h"

#include "dictation/DictationMarking.h"
#include "library/LessonCutter.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

namespace DictationLoading {

namespace {

// A scene's sentences in their order; the learner's rows carry no order number and keep the order written.
const QString OrderedSql =
    QStringLiteral("select * from Sentences where ChineseBigScene=?1 and ChineseSmallScene=?2 order by OrderNo, rowid");
const QString TableOrderSql =
    QStringLiteral("select * from Sentences where ChineseBigScene=?1 and ChineseSmallScene=?2 order by rowid");

Result failure(const QString &message)
{
    Result r;
    r.outcome = Outcome::Failed;
    r.message = message;
    return r;
}

QString readFailure(const QString &error)
{
    return QStringLiteral("无法读取听写材料：%1").arg(error);
}

QString noSentences(const QString &name)
{
    return QStringLiteral("“%1”里没有可以听写的句子。").arg(name);
}

bool isSampleLesson(const Material &m)
{
    return m.bigScene == DictationMarks::SampleBook && m.smallScene == DictationMarks::SampleLesson;
}

// Cuts the lesson's text into TempSentence and reads the rows back.
std::optional<RecordSet> cutLesson(
    const Material &material, const Sources &sources, Result &result, const std::function<void(bool)> &waiting)
{
    // With the old data Load lets only the sample lesson get this far, and its text is then read
    // from the main library. The cut rows go to the main library in either case.
    Connection &library = sources.voiceTextDataOld ? sources.main : sources.voiceText;
    QString error;
    const auto rows = library.query(
        QStringLiteral("select texts from LessonTexts where Book=?1 and Lesson=?2 order by rowid limit 1"),
        { material.bigScene, material.smallScene },
        &error);
    if (!rows) {
        result = failure(readFailure(error));
        return std::nullopt;
    }
    if (rows->RecordCount() == 0) {
        result = failure(QStringLiteral("找不到课文“%1”。").arg(material.smallScene));
        return std::nullopt;
    }
    const QByteArray texts = rows->bytes(QStringLiteral("texts"));
    const QString text = texts.isEmpty() ? QString() : ModPublic::UnscrambleText(texts);
    const QStringList sentences = LessonCutter::cutLesson(text);
    // A lesson without sentences is not cut: TempSentence keeps what the main window may be playing.
    if (sentences.isEmpty()) {
        result = failure(noSentences(material.smallScene));
        return std::nullopt;
    }
    // The callback is optional, and calling an empty std::function would throw, hence the test
    // before each call.
    if (waiting)
        waiting(true);
    const bool cut =
        LessonCutter::replaceTempSentence(sources.main, sentences, material.smallScene, material.bigScene, &error);
    // Ends the waiting state before the result of the cut is looked at, so a failed cut does not
    // leave it on.
    if (waiting)
        waiting(false);
    if (!cut) {
        result = failure(readFailure(error));
        return std::nullopt;
    }
    return sources.main.query(QStringLiteral("select * from TempSentence order by rowid"), {}, &error);
}

} // namespace

QString OldDataText(const QString &bigScene)
{
    return QStringLiteral("您的 '%1' 资料是老版本的，无法记录分数").arg(bigScene);
}

Result Load(const Material &material, const Sources &sources, const std::function<void(bool)> &waiting)
{
    Result result;
    QString error;
    std::optional<RecordSet> sentences;
    const QVariantList names { material.bigScene, material.smallScene };
    switch (material.kind) {
    case Material::Kind::OwnDialogue:
        sentences = sources.myText.query(TableOrderSql, names, &error);
        break;
    case Material::Kind::MainScene:
        sentences = sources.main.query(OrderedSql, names, &error);
        break;
    case Material::Kind::RecordedVoice:
        if (sources.voiceTextDataOld && !DictationMarks::isSampleVoiceScene(material.bigScene, material.smallScene)) {
            result.outcome = Outcome::Refused;
            return result;
        }
        sentences = (sources.voiceTextDataOld ? sources.main : sources.voiceText).query(OrderedSql, names, &error);
        break;
    case Material::Kind::Lesson:
        if (sources.voiceTextDataOld && !isSampleLesson(material)) {
            result.outcome = Outcome::Refused;
            return result;
        }
        sentences = cutLesson(material, sources, result, waiting);
        // A Result starts out as Failed, so after a successful cut the outcome still reads Failed.
        // Only a message together with it shows that cutLesson gave up.
        if (result.outcome == Outcome::Failed && !result.message.isEmpty())
            return result;
        break;
    default:
        result.outcome = Outcome::Refused;
        return result;
    }
    // No record set means the query failed; a record set without rows means the scene exists in
    // name only or is empty, which gets its own message.
    if (!sentences)
        return failure(readFailure(error));
    if (sentences->RecordCount() == 0)
        return failure(noSentences(material.smallScene));
    result.outcome = Outcome::Loaded;
    result.sentences = std::move(*sentences);
    result.sentences.MoveFirst();

    // Marks: a scene without a row starts from nothing; an old library without the columns is told.
    const DictationMarks marks(sources.main, sources.voiceText, sources.myText, sources.voiceTextDataOld);
    // An empty return stands for a scene without marks as well as for a failed read; the error
    // text tells the two apart.
    result.marks = marks.read(material, &error);
    if (!result.marks && !error.isEmpty()) {
        Connection *store = marks.connection(marks.route(material).store);
        // The null test must come first because LacksMarkColumns takes a reference. Without a
        // store the general read failure is reported.
        result.message = store && DictationMarking::LacksMarkColumns(*store) ? OldDataText(material.currentBigScene())
                                                                             : readFailure(error);
    }
    return result;
}

} // namespace DictationLoading
