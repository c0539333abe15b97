#pragma once

#include "desktop/frmDesktopEnglish.h"
#include "dictation/frmDictation.h"
#include "editor/frmAddEdit.h"
#include "reader/frmReadText.h"
#include "recording/RecordingWindows.h"
#include "recording/frmConvert2MP3.h"
#include "recording/frmRecord.h"
#include "recording/frmRecordFile2MP3.h"
#include "recording/frmText2MP3.h"

#include <QString>

#include <functional>

class frmMarvolen;

// What each feature window is given from the running floating window. The feature windows take their services
// through their constructors and never reach the floating window themselves; the shell, which opens them, picks
// the services out of it here. What a window needs of the desktop or of the command menu comes in beside it.
namespace FeatureWindowServices {

// The learner's study, the floating window's groups and holds, and the reading fields that live with it for the
// run; the screen and the system services stay the reader's defaults.
ReaderServices reader(frmMarvolen &main);

// The learner's study, the floating window's groups and holds; the music command, the clock and the seed are the
// caller's.
DictationServices dictation(frmMarvolen &main);

// The floating window's libraries and holds; the desktop, the clock and the colour dialog stay the dialog's
// defaults.
DesktopEnglishServices desktopEnglish(frmMarvolen &main);
// The one wallpaper dialog, made over those services when it is not loaded (the menu and start-up open it so).
frmDesktopEnglish &desktopEnglishWindow(frmMarvolen &main);

// The floating window's hold, the learner's own library and the characters, with the real file dialogs and
// clipboard.
EditorServices editor(frmMarvolen &main);

// The repeat-after window on the floating window's current sentence set, with a host and a recording device that
// live as long as the window; openJoiner opens the recording joiner on a folder.
frmRecord::Services repeatAfter(
    frmMarvolen &main, const RecordingDesktop &desktop, std::function<void(const QString &)> openJoiner);

// The recording joiner, with the real file dialogs.
frmRecordFile2MP3::Services joiner(frmMarvolen &main, const RecordingDesktop &desktop);

// The scene-to-MP3 window over the library, recording through the program's sound mixer.
frmConvert2MP3::Services sceneToMp3(frmMarvolen &main, const RecordingDesktop &desktop);

// The text-to-MP3 window over the library, with a speech voice of its own.
Text2Mp3Services textToMp3(frmMarvolen &main, const RecordingDesktop &desktop);

} // namespace FeatureWindowServices
