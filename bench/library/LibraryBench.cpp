// Opening a scene of 5,000 sentences: the query, unscrambling every row and building the play order.
// Aim: under 10 ms.

#include "library/LibraryWriter.h"
#include "library/PlayOrder.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_OpenLargeScene(benchmark::State &state)
{
    QTemporaryDir dir;
    auto db = LibraryWriter::createLibrary(
        dir.filePath(QStringLiteral("Marvolen.mdb")), LibrarySchema::Library::Main, QStringLiteral("4.6.0"));
    if (!db) {
        state.SkipWithError("cannot create the database");
        return;
    }
    const QString big = QStringLiteral("英语九百句");
    const QString small = QStringLiteral("大场景");
    {
        Transaction transaction(*db);
        for (int i = 0; i < 5000; ++i)
            LibraryWriter::addSentence(*db,
                LibrarySchema::Library::Main,
                i,
                big,
                small,
                QStringLiteral("This is sentence number %1, a line of ordinary length.").arg(i),
                QStringLiteral("这是第%1个句子，长度一般。").arg(i));
        transaction.commit();
    }
    PlayOrder order;
    for (auto _ : state) {
        auto set = db->query(QStringLiteral("select * from Sentences where ChineseBigScene=?1 and ChineseSmallScene=?2 "
                                            "order by orderno"),
            { big, small });
        qsizetype chars = 0;
        for (set->MoveFirst(); !set->Eof(); set->MoveNext()) {
            chars += ModPublic::UnscrambleText(set->bytes(QStringLiteral("English"))).size();
            chars += ModPublic::UnscrambleText(set->bytes(QStringLiteral("Chinese"))).size();
        }
        order.RandomNumberGenerate(set->RecordCount(), true);
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_OpenLargeScene)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
