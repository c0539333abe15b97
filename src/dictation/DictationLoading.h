#pragma once

#include "library/DictationMarks.h"
#include "library/MaterialKind.h"
#include "platform/database/RecordSet.h"

#include <QString>

#include <functional>
#include <optional>

class Connection;

// Reading a material chosen in the dictation tree: its sentences and its stored marks, by kind. Nothing of the
// window or the main window is touched here, so a load that fails leaves the material in use as it was.
namespace DictationLoading {

struct Sources
{
    Connection &main;
    Connection &voiceText;
    Connection &myText;
    bool voiceTextDataOld = false;
};

enum class Outcome
{
    Loaded,
    Refused, // a lesson or recorded-voice scene that the old voice-and-text library does not offer: no message
    Failed // message says why
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    // The sentences, on the first record.
    RecordSet sentences;
    // The stored marks; nothing when the scene has none yet.
    std::optional<DictationMarks::Row> marks;
    // Why the load failed; or, when it succeeded, why the marks could not be read (shown, the material plays).
    QString message;
};

// The message for a scene whose library keeps no mark columns.
QString OldDataText(const QString &bigScene);

// Reads the sentences of a scene, a recorded-voice scene, a lesson (cut into TempSentence of the main library
// first, with waiting(true) before and waiting(false) after the cut) or a scene of the learner's library, and
// its stored marks. Names go to the queries as bound parameters, as they stand.
Result Load(const Material &material, const Sources &sources, const std::function<void(bool)> &waiting = {});

} // namespace DictationLoading
