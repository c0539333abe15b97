// Showing a sentence on the floating window as the learner sees it: the window started as the program starts it,
// shown on an X display (xcb), with the phonetic and Chinese lines, the words looked up in the starter word list
// filled up to 20,000 entries, and the repaint that follows. Sentences of 5, 20 and 80 words, two sentences of the
// same words in turn; and sentences of 20 words none of which the window has met in the last thousands of words
// (the words the window keeps from sentence to sentence do not help there).
// Needs an X display (bench/run_all.sh starts Xvfb). Aim: under 1 ms for 20 words, linear in the words.

#include "ProgramWindow.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/database/Connection.h"
#include "shell/CommandMenuWindow.h"

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Made-up words up to 20,000 entries, as a learner's grown word list would have.
bool fillWordList(Connection &db)
{
    auto count = db.query(QStringLiteral("select count(*) as n from mydict"));
    if (!count || count->RecordCount() == 0)
        return false;
    count->MoveFirst();
    const qint64 have = count->value(0).toLongLong();
    Transaction transaction(db);
    for (qint64 i = have; i < 20000; ++i)
        db.execute(QStringLiteral("INSERT INTO mydict (english, chinese, engflag) VALUES (?1, '', ?2)"),
            { QStringLiteral("madeup%1").arg(i), QStringLiteral("ˈmeɪdʌp%1").arg(i) });
    return transaction.commit();
}

// A sentence of `words` ordinary words; the variant changes every word's order, so each call lays out afresh.
QString sentenceOf(int words, int variant)
{
    static const QStringList pool = QStringLiteral(
        "when the weather is fine we often walk along the river and talk about books we have read could you "
        "please tell me where I can find a good restaurant near station before it gets dark")
                                        .split(QLatin1Char(' '));
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(pool.at((i * (variant + 3) + variant) % pool.size()));
    QString s = out.join(QLatin1Char(' '));
    s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}

void BM_DisplaySentenceShown(benchmark::State &state)
{
    frmMarvolen *main = benchmarkWindow();
    if (!main) {
        state.SkipWithError("the window did not start");
        return;
    }
    const int words = static_cast<int>(state.range(0));
    const QString sentences[] = { sentenceOf(words, 0), sentenceOf(words, 1) };
    const QString chinese = QStringLiteral("天气好的时候，我们常沿着河边散步，谈论读过的书。");
    int turn = 0;
    for (auto _ : state) {
        main->DisplaySentence(sentences[turn], chinese);
        // The repaint the display asked for, drawn and handed to the X server.
        QCoreApplication::sendPostedEvents();
        turn ^= 1;
    }
    state.counters["words"] = words;
}
BENCHMARK(BM_DisplaySentenceShown)->Arg(5)->Arg(20)->Arg(80)->Unit(benchmark::kMicrosecond);

// Sentences of the word list's own words (letters only), taken in its order: the next sentence always brings words
// not met for tens of thousands of words.
QList<QString> g_newWordSentences;

void makeNewWordSentences(Connection &db, int words)
{
    const std::optional<QStringList> english =
        db.textColumn(QStringLiteral("SELECT english FROM mydict ORDER BY rowid"));
    if (!english)
        return;
    QStringList pool;
    QSet<QString> seen;
    for (const QString &word : *english) {
        const QString lower = word.toLower();
        const bool letters = lower.size() >= 2 && std::all_of(lower.cbegin(), lower.cend(), [](QChar c) {
            return c >= QLatin1Char('a') && c <= QLatin1Char('z');
        });
        if (letters && !seen.contains(lower)) {
            seen.insert(lower);
            pool.append(word);
        }
    }
    for (qsizetype at = 0; at + words <= pool.size(); at += words) {
        QString s = pool.mid(at, words).join(QLatin1Char(' ')) + QLatin1Char('.');
        s[0] = s[0].toUpper();
        g_newWordSentences.append(s);
    }
}

void BM_DisplaySentenceShownNewWords(benchmark::State &state)
{
    frmMarvolen *main = benchmarkWindow();
    if (!main || g_newWordSentences.isEmpty()) {
        state.SkipWithError("the window did not start or the word list is empty");
        return;
    }
    const QString chinese = QStringLiteral("天气好的时候，我们常沿着河边散步，谈论读过的书。");
    qsizetype next = 0;
    for (auto _ : state) {
        main->DisplaySentence(g_newWordSentences.at(next), chinese);
        QCoreApplication::sendPostedEvents();
        next = (next + 1) % g_newWordSentences.size();
    }
    state.counters["words"] = 20;
    state.counters["sentences"] = static_cast<double>(g_newWordSentences.size());
}
BENCHMARK(BM_DisplaySentenceShownNewWords)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_mainwindow needs an X display (run it through bench/run_all.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    return runBenchmarksOnProgramWindow(argc, argv, [](frmMarvolen &main) {
        if (!fillWordList(main.session().cnVoiceText()))
            std::fprintf(stderr, "cannot fill the word list\n");
        makeNewWordSentences(main.session().cnVoiceText(), 20);
        QAction *phonetics = form<CommandMenuWindow>().findChild<QAction *>(QStringLiteral("mnuShowPhonetics"));
        phonetics->setEnabled(true);
        phonetics->setChecked(true);
        main.session().setShowTranslation(true);
    });
}
