// Text to MP3, like for like: the sound layer against the espeak-ng and lame commands, with the same voice
// (en-us), rate (175 words a minute), amplitude, sample rate (22,050 Hz mono), bit rate (56 kbit/s), LAME quality
// (7) and no ReplayGain analysis on both sides. Each conversion runs in a process of its own, started from here,
// so that each is measured the same way: wall time, CPU time of the process and every process it started (wait4),
// and peak memory (the largest resident set; for the streaming pipeline, whose two processes run at once, the sum
// of both).
//
// Each process's peak memory is measured on its own by GNU time (/usr/bin/time -f %M), which starts it with fork
// and exec: the figure wait4 gives for a child started with posix_spawn is at least this program's own peak, since
// the child's memory before its exec is this program's, and would overstate every process by that much. GNU time's
// own resident set (about 1 MB) is the floor of each figure.
//
//   layer, work file   EspeakSpeechVoice::speakToWaveFile, then Mp3Encoder::encodeFile (the whole speech in memory)
//   layer, streamed    EspeakSpeechVoice::speakToMp3File (synthesis feeds encoders on every core, chunk by chunk)
//   commands, work file   espeak-ng -w temp.wav, then lame temp.wav
//   commands, streamed    espeak-ng --stdout | lame -
//
// Usage: bench_text_to_mp3 [repetitions for 2,000 words, default 3] [repetitions for 20,000 words, default 1]
//        [streamed: only the two streamed methods]
// The runs of the methods are interleaved and the medians reported, with the load average before each size.
// Goal: the streamed layer in at most 0.6 times the wall time of the streamed commands, and under 40 MB at any
// length.
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/EspeakSpeechVoice.h"
#include "platform/sound/Mp3Encoder.h"
#include "platform/sound/SoundMixer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const Mp3Settings Settings { 56, 22050, Mp3ChannelMode::Mono };
const QString Voice = QStringLiteral("en-us");
constexpr int Rate = 0; // the old speech API's normal rate: 175 words a minute

QString textOf(int wordCount)
{
    const QStringList sentences {
        QStringLiteral("Good morning, everyone, and welcome to our English class."),
        QStringLiteral("Today we are going to talk about the things we do every day."),
        QStringLiteral("I usually get up at seven o'clock and have breakfast with my family."),
        QStringLiteral("After breakfast I take the bus to school, which takes about twenty minutes."),
        QStringLiteral("In the afternoon we play basketball or read books in the library."),
        QStringLiteral("Could you tell me the way to the nearest post office, please?"),
        QStringLiteral("It is a beautiful day, so let's go for a walk in the park."),
        QStringLiteral("She said that she would call me back as soon as she got home."),
    };
    QString text;
    int words = 0;
    for (int i = 0; words < wordCount; ++i) {
        const QString &s = sentences.at(i % sentences.size());
        text += s + u' ';
        words += static_cast<int>(s.split(u' ', Qt::SkipEmptyParts).size());
    }
    return text;
}

// ---- The child side: one conversion through the sound layer ----

int runLayer(const QString &method, const QString &textFile, const QString &dir)
{
    QFile file(textFile);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QString text = QString::fromUtf8(file.readAll());
    SoundMixer mixer;
    EspeakSpeechVoice voice(mixer);
    QString error;
    if (!voice.setVoice(EspeakEngine::resolveVoice(Voice).value_or(Voice), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    voice.setRate(Rate);
    const QString mp3 = dir + QStringLiteral("/layer.mp3");
    bool ok = false;
    if (method == QStringLiteral("layer-workfile")) {
        const QString wav = dir + QStringLiteral("/layer.wav");
        ok = voice.speakToWaveFile(text, wav, WaveFormat {}, &error)
            && Mp3Encoder::encodeFile(wav, mp3, Settings, &error);
        QFile::remove(wav);
    } else {
        ok = voice.speakToMp3File(text, mp3, Settings, nullptr, &error);
    }
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return ok ? 0 : 1;
}

// ---- The parent side: starting processes and measuring them ----

struct Figures
{
    double wallS = 0;
    double cpuS = 0;
    double peakMb = 0;
    bool ok = true;
};

double seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

std::string s_work; // the scratch folder, for GNU time's reports
const char *const GnuTime = "/usr/bin/time";
bool s_haveGnuTime = false;

// Starts the commands as a pipeline (each one's output into the next one's input), waits for all of them and
// adds their CPU times and peak memories up (they run at the same time).
Figures runPipeline(const std::vector<std::vector<std::string>> &commandsAsGiven)
{
    Figures f;
    // Each command under GNU time, which writes its peak memory to a file of its own.
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> reports;
    for (size_t i = 0; i < commandsAsGiven.size(); ++i) {
        if (!s_haveGnuTime) {
            commands.push_back(commandsAsGiven[i]);
            continue;
        }
        reports.push_back(s_work + "/peak" + std::to_string(i) + ".txt");
        std::vector<std::string> wrapped { GnuTime, "-f", "%M", "-o", reports.back() };
        wrapped.insert(wrapped.end(), commandsAsGiven[i].begin(), commandsAsGiven[i].end());
        commands.push_back(wrapped);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    int input = -1;
    for (size_t i = 0; i < commands.size(); ++i) {
        int pipeFds[2] = { -1, -1 };
        const bool last = i + 1 == commands.size();
        if (!last && pipe2(pipeFds, O_CLOEXEC) != 0)
            return Figures { 0, 0, 0, false };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        if (!last)
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        std::vector<char *> argv;
        for (const std::string &a : commands[i])
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            f.ok = false;
        else
            pids.push_back(pid);
        posix_spawn_file_actions_destroy(&actions);
        if (input >= 0)
            close(input);
        if (!last) {
            close(pipeFds[1]);
            input = pipeFds[0];
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        rusage usage {};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            f.ok = false;
        f.cpuS += seconds(usage.ru_utime) + seconds(usage.ru_stime);
        if (!s_haveGnuTime)
            f.peakMb += static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    f.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string &report : reports) {
        // GNU time's report: the peak in kilobytes on the last line (a note on the exit status may come first).
        std::FILE *file = std::fopen(report.c_str(), "r");
        double kb = 0;
        char line[256];
        while (file && std::fgets(line, sizeof line, file))
            kb = std::atof(line);
        if (file)
            std::fclose(file);
        std::remove(report.c_str());
        f.peakMb += kb / 1024.0;
    }
    return f;
}

// Steps one after the other: times and CPU add up, the peak memory is the largest step's.
Figures runSteps(const std::vector<std::vector<std::string>> &steps)
{
    Figures total;
    for (const auto &step : steps) {
        const Figures f = runPipeline({ step });
        total.wallS += f.wallS;
        total.cpuS += f.cpuS;
        total.peakMb = std::max(total.peakMb, f.peakMb);
        total.ok = total.ok && f.ok;
    }
    return total;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Method
{
    std::string name;
    bool large; // also run on 20,000 words
};

} // namespace

int main(int argc, char **argv)
{
    // The child: one conversion through the layer.
    if (argc == 5 && std::string(argv[1]) == "--run") {
        // The speech engine starts at once on its worker thread, beside the rest of the start, as the program
        // starts it at its own start.
        EspeakEngine::warmUp();
        QCoreApplication app(argc, argv);
        return runLayer(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    const int smallRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int largeRuns = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1;
    const bool streamedOnly = argc > 3 && std::string(argv[3]) == "streamed";

    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (espeak.isEmpty() || lame.isEmpty())
        std::fprintf(stderr,
            "the espeak-ng or lame command is not installed (deps/bench-packages.txt): "
            "only the layer is measured\n");
    s_haveGnuTime = access(GnuTime, X_OK) == 0;
    if (!s_haveGnuTime)
        std::fprintf(stderr,
            "GNU time (%s) is not installed (deps/bench-packages.txt): the peak memory figures are wait4's, "
            "each at least this program's own peak\n",
            GnuTime);
    // The layer runs in a fresh copy of this program, under GNU time: its own path, not /proc/self/exe.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    QTemporaryDir dir;
    const std::string work = QFile::encodeName(dir.path()).toStdString();
    s_work = work;
    // The commands' settings, matching the layer's: voice, 175 words a minute, amplitude 100; 22,050 Hz mono at
    // 56 kbit/s (espeak-ng speaks at 22,050 Hz), LAME quality 7, no ReplayGain analysis.
    const std::vector<std::string> espeakArgs {
        espeak.toStdString(), "-v", Voice.toStdString(), "-s", "175", "-a", "100"
    };
    const std::vector<std::string> lameArgs {
        lame.toStdString(), "--quiet", "--noreplaygain", "-q", "7", "-b", "56", "-m", "m", "--resample", "22.05"
    };

    const std::vector<Method> methods {
        { "layer-workfile", false },
        { "layer-streamed", true },
        { "commands-workfile", false },
        { "commands-streamed", true },
    };
    for (const int words : { 2000, 20000 }) {
        const int runs = words == 2000 ? smallRuns : largeRuns;
        if (runs == 0)
            continue;
        const std::string textFile = work + "/text" + std::to_string(words) + ".txt";
        {
            QFile file(QString::fromStdString(textFile));
            if (!file.open(QIODevice::WriteOnly) || file.write(textOf(words).toUtf8()) < 0)
                return 1;
        }
        std::map<std::string, std::vector<Figures>> results;
        double load[3] = {};
        getloadavg(load, 3);
        for (int run = 0; run < runs; ++run) {
            for (const Method &m : methods) {
                if ((words > 2000 || streamedOnly) && !m.large)
                    continue;
                const bool commands = m.name.rfind("commands", 0) == 0;
                if (commands && (espeak.isEmpty() || lame.isEmpty()))
                    continue;
                Figures f;
                if (!commands) {
                    // The layer runs in a fresh copy of this program, as the commands run in fresh processes.
                    f = runPipeline({ { self, "--run", m.name, textFile, work } });
                } else if (m.name == "commands-workfile") {
                    auto speak = espeakArgs;
                    speak.insert(speak.end(), { "-f", textFile, "-w", work + "/cmd.wav" });
                    auto encode = lameArgs;
                    encode.insert(encode.end(), { work + "/cmd.wav", work + "/cmd.mp3" });
                    f = runSteps({ speak, encode });
                    std::remove((work + "/cmd.wav").c_str());
                } else {
                    auto speak = espeakArgs;
                    speak.insert(speak.end(), { "-f", textFile, "--stdout" });
                    auto encode = lameArgs;
                    encode.insert(encode.end(), { "-", work + "/pipe.mp3" });
                    f = runPipeline({ speak, encode });
                }
                if (!f.ok)
                    std::fprintf(stderr, "%s on %d words failed\n", m.name.c_str(), words);
                results[m.name].push_back(f);
            }
        }
        std::printf("text to MP3, %d words, medians of %d run(s), load %.2f %.2f %.2f before:\n",
            words,
            runs,
            load[0],
            load[1],
            load[2]);
        std::printf("  %-20s %10s %10s %12s\n", "method", "wall s", "CPU s", "peak MB");
        std::map<std::string, double> wall;
        for (const Method &m : methods) {
            const auto it = results.find(m.name);
            if (it == results.end())
                continue;
            std::vector<double> w, c, p;
            for (const Figures &f : it->second) {
                w.push_back(f.wallS);
                c.push_back(f.cpuS);
                p.push_back(f.peakMb);
            }
            wall[m.name] = median(w);
            std::printf("  %-20s %10.2f %10.2f %12.1f\n", m.name.c_str(), median(w), median(c), median(p));
        }
        if (wall.count("layer-streamed") && wall.count("commands-streamed") && wall["commands-streamed"] > 0) {
            std::vector<double> ratios;
            const auto &layer = results["layer-streamed"];
            const auto &commands = results["commands-streamed"];
            for (size_t i = 0; i < std::min(layer.size(), commands.size()); ++i)
                ratios.push_back(layer[i].wallS / commands[i].wallS);
            std::sort(ratios.begin(), ratios.end());
            std::printf("  wall ratio layer-streamed / commands-streamed: %.2f, per run %.2f to %.2f "
                        "(goal: at most 0.60)\n",
                wall["layer-streamed"] / wall["commands-streamed"],
                ratios.front(),
                ratios.back());
        }
        std::fflush(stdout);
    }
    return 0;
}
