#include "platform/sound/EspeakEngine.h"
#include "platform/sound/SoundLibraries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

namespace {

// The engine's own functions, from the library the layer has already loaded (the same engine, in the same state).
template <class Function> Function *engineFunction(const char *name)
{
    void *library = dlopen(SoundLibraries::soname(SoundLibrary::Espeak).constData(), RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function *>(dlsym(library, name)) : nullptr;
}

// The voices as the engine itself lists them when asked for all of them, in the same form.
QList<EspeakEngine::ListedVoice> enginesOwnList()
{
    QList<EspeakEngine::ListedVoice> result;
    auto *listVoices = engineFunction<decltype(espeak_ListVoices)>("espeak_ListVoices");
    if (!listVoices)
        return result;
    const espeak_VOICE **list = listVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE *v = list[i];
        EspeakEngine::ListedVoice voice;
        // Repeated (priority byte, zero-terminated name), ending with a zero byte.
        for (const char *p = v->languages; p && *p; p += std::strlen(p + 1) + 2)
            voice.languages.append(QString::fromUtf8(p + 1));
        voice.info.id = QString::fromUtf8(v->identifier ? v->identifier : "");
        const QString name = QString::fromUtf8(v->name ? v->name : "");
        voice.info.language = voice.languages.value(0);
        voice.info.description =
            voice.info.language.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, voice.info.language);
        result.append(voice);
    }
    return result;
}

QString describe(const QList<EspeakEngine::ListedVoice> &voices)
{
    QStringList lines;
    for (const auto &v : voices)
        lines.append(QStringLiteral("%1 | %2 | %3").arg(v.info.id, v.info.description, v.languages.join(u',')));
    return lines.join(u'\n');
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

// The voice list read from the engine's data folder is the engine's own list: every voice, its name, its languages
// and the order, for the voices installed here.
TEST(VoiceListTest, TheInstalledVoicesComeOutAsTheEngineListsThem)
{
    // Starting the engine through the layer gives its data folder and lets its own list be asked for.
    const QList<VoiceInfo> layerVoices = EspeakEngine::voices();
    ASSERT_FALSE(layerVoices.isEmpty()) << "espeak-ng and its voices are installed for the tests";
    auto *info = engineFunction<decltype(espeak_Info)>("espeak_Info");
    ASSERT_NE(info, nullptr);
    const char *dataFolder = nullptr;
    info(&dataFolder);
    ASSERT_NE(dataFolder, nullptr);

    const QList<EspeakEngine::ListedVoice> read = EspeakEngine::voicesInDataFolder(QByteArray(dataFolder));
    const QList<EspeakEngine::ListedVoice> engine = enginesOwnList();
    ASSERT_GT(engine.size(), 50);
    EXPECT_EQ(describe(read), describe(engine));
    ASSERT_EQ(layerVoices.size(), read.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_EQ(layerVoices.at(i).id, read.at(i).info.id);
}

// The rules of the engine's voice files on a small folder: comments, priorities, a missing name or language, long
// lines, the variants and MBROLA voices left out, hidden and empty files passed over, sub-folders read.
TEST(VoiceListTest, VoiceFilesAreReadByTheEnginesRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/lang/gmw/en-GB"),
        "// a comment line\nname English (Great Britain)\nlanguage en-gb  2\nlanguage en 2\n");
    writeFile(root + QStringLiteral("/lang/sit/cmn"), "name Chinese (Mandarin) // the comment goes\nlanguage cmn\n");
    // No name: the identifier stands for it. The second language without a priority gets 5.
    writeFile(root + QStringLiteral("/lang/aaa/xx"), "language xx 7\nlanguage yy\n");
    // No language: not a voice.
    writeFile(root + QStringLiteral("/lang/zzz/nolang"), "name Nothing\n# language qq\n  language ww\n");
    // A first language of priority 0 ends the languages: not listed.
    writeFile(root + QStringLiteral("/lang/zzz/zero"), "name Zero\nlanguage zz 0\n");
    // A line longer than the engine's line is read in pieces: the language on the second piece still counts.
    writeFile(
        root + QStringLiteral("/lang/zzz/long"), "name Long\nphonemes " + QByteArray(110, 'x') + "language ll 3\n");
    writeFile(root + QStringLiteral("/lang/zzz/.hidden"), "name Hidden\nlanguage hh\n");
    writeFile(root + QStringLiteral("/lang/zzz/empty"), "");
    // Voices straight in voices/ are listed; the variants and MBROLA voices are not.
    writeFile(root + QStringLiteral("/voices/own"), "name Own voice\nlanguage en 4\n");
    writeFile(root + QStringLiteral("/voices/!v/robot"), "name Robot\nlanguage variant\n");
    writeFile(root + QStringLiteral("/voices/mb/mb-en1"), "name en-mbrola\nlanguage en 8\n");

    const QList<EspeakEngine::ListedVoice> voices = EspeakEngine::voicesInDataFolder(root.toLocal8Bit());
    EXPECT_EQ(describe(voices),
        QStringList({ QStringLiteral("sit/cmn | Chinese (Mandarin)  (cmn) | cmn"),
                        QStringLiteral("own | Own voice (en) | en"),
                        QStringLiteral("gmw/en-GB | English (Great Britain) (en-gb) | en-gb,en"),
                        QStringLiteral("zzz/long | Long (ll) | ll"),
                        QStringLiteral("aaa/xx | aaa/xx (xx) | xx,yy") })
            .join(u'\n'));
}
