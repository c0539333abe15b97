#pragma once

#include <QString>

#include <optional>

// The paths the recording and MP3 windows build from scene names, sentence texts and the learner's input. Every
// name component built from library data is cleaned, and a built path is checked to stay inside its folder.
// Paths use "/"; a "\" in a big-scene name ("课文\" and the book) still makes one more folder level.
namespace PathRules {

// Makes a name component safe: control characters (NUL among them) dropped; "/", "\" and the other characters
// a Windows name cannot hold (: * ? " < > |) replaced by the replacement text (a blank, as the recording names
// replace them; "" drops them); cut to at most 255 UTF-8 bytes on a character boundary; a component that ends up
// empty, "." or ".." becomes "_".
QString cleanNameComponent(const QString &name, const QString &replacement = QStringLiteral(" "));
// The same for a name with an extension (such as ".mp3"): the name is cut so that it fits with the extension, which
// is kept whole.
QString cleanNameComponent(const QString &name, const QString &replacement, const QString &extension);

// "MarvolenMP3" in the learner's home folder (home given for tests).
QString defaultMp3Folder(const QString &home = QString());
// Creates every missing level of folder; true when the folder exists afterwards.
bool makeFolders(const QString &folder);

// Whether a path is absolute on this system (begins with "/").
bool isAbsolutePath(const QString &path);
// Whether path, made absolute and with "." and ".." resolved, lies strictly inside folder. Symbolic links in the
// existing part of either path are followed.
bool staysInside(const QString &folder, const QString &path);

// The path with its file's own extension "from" (any letter case, e.g. ".mp3") replaced by "to"; when the file
// does not end in "from", "to" is appended. Folders are never touched: "a.mp3s/x.MP3" gives "a.mp3s/x.lrc".
QString swapExtension(const QString &path, const QString &from, const QString &to);
// The LRC lyric file of an MP3 file.
QString lyricPath(const QString &mp3Path);

// The learner's recording of a sentence: recordFolder / big-scene levels / title / NNN + text + ".wav".
// The title is the small scene with \ / . * ? ! made blanks, trimmed; the text the first 30 characters of the
// English line with \ / . * ? made blanks; the number at least three digits. Components keep every character
// Linux holds in a name (a lesson's "Lesson 1: Hi" keeps its colon); control characters are dropped, and a
// component left empty, "." or ".." becomes "_". Nothing when, against every cleaning, the path would leave
// recordFolder.
std::optional<QString> recordingFilePath(const QString &recordFolder,
    const QString &bigScene,
    const QString &smallScene,
    qint64 orderNo,
    const QString &englishShown);

// The number a recording is filed under: the sentence's OrderNo, or, for the sentences of lessons and of the
// learner's own scenes, which all have OrderNo 0, the sentence's 1-based position in its set, so two sentences
// that begin alike never share one recording.
qint64 recordingNumber(qint64 orderNo, qint64 positionInSet);

// The output name the learner typed for an MP3, made usable: trimmed; ".mp3" added unless it ends in ".mp3" in any
// case; "//" made "/", "?" and '"' removed, ".." made "."; a name that is not absolute put into mp3Folder.
// Nothing when the trimmed name is empty or names no file.
std::optional<QString> mp3OutputPath(const QString &typed, const QString &mp3Folder);
// The proposed MP3 of a library item: mp3Folder / group-item.mp3 (group and item trimmed; "真人语音\" in the group
// made "真人语音-"; "?" and '"' removed, ".." made ".", every other character a name cannot hold a blank).
QString proposedMp3Path(const QString &mp3Folder, const QString &group, const QString &item);

// The recorded-voice file of a recorded-voice set (its big scene, "真人语音\" and the set's name) and a clip file in
// voiceFolder: the set's folder holds its files. Every "\"-separated level of the two names is a folder level, with
// "/" and NUL made blanks and a level that is empty, "." or ".." made "_", cut to 255 bytes: no level leads out of
// voiceFolder.
QString voiceClipPath(const QString &voiceFolder, const QString &bigScene, const QString &voiceFile);

} // namespace PathRules
