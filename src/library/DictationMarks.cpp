#include "library/DictationMarks.h"

#include "library/SceneKind.h"
#include "platform/database/Connection.h"

#include <QVariant>

namespace {

std::optional<qint64> number(const RecordSet &rs, const QString &column)
{
    const QVariant value = rs.Fields(column);
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<qint64>(qRound64(d));
}

QVariant value(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

bool DictationMarks::isSampleVoiceScene(const QString &bigScene, const QString &smallScene)
{
    return bigScene == SampleVoiceBigScene
        && (smallScene == u"问候语" || smallScene == u"课堂用语" || smallScene == u"辨别物品");
}

QString DictationMarks::lessonBigScene(const QString &book)
{
    return SceneKind::LessonPrefix + book;
}

DictationMarks::Route DictationMarks::route(const Material &material, bool voiceTextDataOld)
{
    const QString &big = material.bigScene;
    const QString &small = material.smallScene;
    switch (material.kind) {
    case Material::Kind::MainScene:
        return { Store::Main, big, small };
    case Material::Kind::RecordedVoice:
        if (isSampleVoiceScene(big, small))
            return { Store::Main, big, small };
        return voiceTextDataOld ? Route {} : Route { Store::VoiceText, big, small };
    case Material::Kind::Lesson:
        if (!voiceTextDataOld)
            return { Store::VoiceText, lessonBigScene(big), small };
        if (big == SampleBook && small == SampleLesson)
            return { Store::Main, lessonBigScene(big), small };
        return {};
    case Material::Kind::OwnDialogue:
        return { Store::MyText, big, small };
    case Material::Kind::None:
    case Material::Kind::OwnArticle:
    case Material::Kind::File:
    case Material::Kind::PastedText:
    case Material::Kind::SearchResult:
        break;
    }
    return {};
}

DictationMarks::DictationMarks(Connection &main, Connection &voiceText, Connection &myText, bool voiceTextDataOld)
    : m_main(main)
    , m_voiceText(voiceText)
    , m_myText(myText)
    , m_voiceTextDataOld(voiceTextDataOld)
{ }

Connection *DictationMarks::connection(Store store) const
{
    switch (store) {
    case Store::Main:
        return &m_main;
    case Store::VoiceText:
        return &m_voiceText;
    case Store::MyText:
        return &m_myText;
    case Store::None:
        break;
    }
    return nullptr;
}

std::optional<DictationMarks::Row> DictationMarks::read(const Material &material, QString *errorMessage) const
{
    const Route r = route(material);
    Connection *c = connection(r.store);
    if (!c || !c->isOpen())
        return std::nullopt;
    return read(*c, r.bigScene, r.smallScene, errorMessage);
}

bool DictationMarks::write(const Material &material, const Row &row, QString *errorMessage) const
{
    const Route r = route(material);
    Connection *c = connection(r.store);
    if (!c)
        return true;
    if (!c->isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("数据库没有打开。");
        return false;
    }
    return write(*c, r.bigScene, r.smallScene, row, errorMessage);
}

std::optional<DictationMarks::Row> DictationMarks::read(
    Connection &connection, const QString &bigScene, const QString &smallScene, QString *errorMessage)
{
    auto rs = connection.query(
        QStringLiteral("SELECT Marks, MaxMarks, MinMarks, AvgMarks, Times, \"Current\", DictationFinished "
                       "FROM SmallScene WHERE ChineseBigScene = ?1 AND ChineseSmallScene = ?2 LIMIT 1"),
        { bigScene, smallScene },
        errorMessage);
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    rs->MoveFirst();
    Row row;
    row.marks = number(*rs, QStringLiteral("Marks"));
    row.maxMarks = number(*rs, QStringLiteral("MaxMarks"));
    row.minMarks = number(*rs, QStringLiteral("MinMarks"));
    row.avgMarks = number(*rs, QStringLiteral("AvgMarks"));
    row.times = number(*rs, QStringLiteral("Times"));
    row.current = number(*rs, QStringLiteral("Current"));
    if (const auto finished = number(*rs, QStringLiteral("DictationFinished")))
        row.dictationFinished = *finished != 0;
    return row;
}

bool DictationMarks::write(
    Connection &connection, const QString &bigScene, const QString &smallScene, const Row &row, QString *errorMessage)
{
    // One transaction for the update and the insert, unless the caller already runs one.
    std::optional<Transaction> transaction;
    if (!connection.isInTransaction()) {
        transaction.emplace(connection, errorMessage);
        if (!transaction->isActive())
            return false;
    }
    const QVariant finished = row.dictationFinished ? QVariant(*row.dictationFinished ? 1 : 0) : QVariant();
    const QVariantList values { value(row.marks),
        value(row.maxMarks),
        value(row.minMarks),
        value(row.avgMarks),
        value(row.times),
        value(row.current),
        finished,
        bigScene,
        smallScene };
    if (!connection.execute(QStringLiteral("UPDATE SmallScene SET Marks = ?1, MaxMarks = ?2, MinMarks = ?3, "
                                           "AvgMarks = ?4, Times = ?5, \"Current\" = ?6, DictationFinished = ?7 "
                                           "WHERE ChineseBigScene = ?8 AND ChineseSmallScene = ?9"),
            values,
            errorMessage))
        return false;
    if (connection.changes() == 0
        && !connection.execute(
            QStringLiteral("INSERT INTO SmallScene (Marks, MaxMarks, MinMarks, AvgMarks, Times, \"Current\", "
                           "DictationFinished, ChineseBigScene, ChineseSmallScene) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
            values,
            errorMessage))
        return false;
    return !transaction || transaction->commit(errorMessage);
}
