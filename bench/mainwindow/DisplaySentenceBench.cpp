// Laying out a 20-word sentence on the floating window with its phonetic line, the words looked up in a word
// list of 20,000 entries. Aim: under 2 ms.

#include "mainwindow/MainServices.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/database/Connection.h"
#include "shell/frmAbout.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

// The starter word list, filled up with made-up words to 20,000 entries.
bool fillWordList(Connection &db)
{
    if (!db.executeScript(QStringLiteral("CREATE TABLE mydict (english TEXT, chinese TEXT, engflag TEXT);"
                                         "CREATE INDEX mydictEnglish ON mydict (english);")))
        return false;
    Transaction transaction(db);
    QFile file(QStringLiteral(MARVOLEN_DATA_SOURCE_DIR "/mydict.tsv"));
    int count = 0;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        in.readLine(); // the heading
        while (!in.atEnd()) {
            const QStringList columns = in.readLine().split(QLatin1Char('\t'));
            if (columns.size() < 3)
                continue;
            db.execute(
                QStringLiteral("INSERT INTO mydict VALUES (?1, ?2, ?3)"), { columns[0], columns[1], columns[2] });
            ++count;
        }
    }
    for (int i = count; i < 20000; ++i)
        db.execute(QStringLiteral("INSERT INTO mydict VALUES (?1, '', ?2)"),
            { QStringLiteral("madeup%1").arg(i), QStringLiteral("ˈmeɪdʌp%1").arg(i) });
    return transaction.commit();
}

void BM_DisplaySentenceWithPhonetics(benchmark::State &state)
{
    MainServices services;
    MainServices::setCurrent(&services);
    QTemporaryDir dir;
    qputenv("MARVOLEN_HOME", dir.path().toUtf8());
    {
        frmMarvolen main;
        if (!main.cnVoiceText().open(dir.filePath(QStringLiteral("Mvl2.mdb")), Connection::OpenMode::CreateIfMissing)
            || !fillWordList(main.cnVoiceText())) {
            state.SkipWithError("cannot build the word list");
            return;
        }
        form<frmAbout>().mnuDispYinBiao->setChecked(true);
        main.DispTrans = true;
        // Two different sentences in turn, so every call lays the line out afresh.
        const QString sentences[] = {
            QStringLiteral("When the weather is fine we often walk along the river and talk about the books we "
                           "have read."),
            QStringLiteral("Could you please tell me where I can find a good restaurant near the station before "
                           "it gets dark?"),
        };
        const QString chinese = QStringLiteral("天气好的时候，我们常沿着河边散步，谈论读过的书。");
        int turn = 0;
        for (auto _ : state) {
            main.DisplaySentence(sentences[turn], chinese);
            turn ^= 1;
        }
        main.cnVoiceText().close();
    }
    unloadForm<frmAbout>();
    MainServices::setCurrent(nullptr);
}
BENCHMARK(BM_DisplaySentenceWithPhonetics)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
