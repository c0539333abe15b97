#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class OsVersionProvider;

// Shared procedures of the program: entry, start-up helpers and text routines.
namespace ModPublic {

// The one-character operating-system code, written once by Main. Empty on Linux.
extern QString OSVersionCode;

// The restart switch that lets a second copy start.
inline constexpr char RestartSwitch[] = "-RunMarvolen";

// The line a second copy leaves on standard error as it ends, so that a learner who started it from a terminal
// knows why no window opened.
inline constexpr char AlreadyRunningLine[] = "Marvolen 已在运行。Marvolen is already running.\n";

// The program's entry. Ends at once (returns false, no window shown, no file touched, only AlreadyRunningLine on
// standard error) when another copy runs and the whole trimmed command line is not the restart switch in some
// letter case. Otherwise stores OSVersionCode and calls
// showMainWindow; when that fails, shows the start-up failure message. Returns true when the program goes on.
bool Main(const QString &commandLine, bool anotherCopyRuns, const std::function<bool()> &showMainWindow);

QString GetOSVersion(const OsVersionProvider &provider);

// Waits until the clock has moved on by n + 1 whole seconds (between n and n + 1 seconds) while events run.
void WaitSeconds(int n);

// The folder that holds our own character files and shared assets, with one trailing "/".
QString GetWinDir();
// The learner's data folder (the settings, the libraries, the recordings), with one trailing "/".
QString GetDataDir();
// The characters folder inside GetWinDir(), with one trailing "/".
QString GetCharacterDir();
// Appends "/" to a non-empty path that does not end in one.
QString withTrailingSlash(const QString &path);

// ---- Settings file ----

// The settings file, config.ini in the data folder.
QString SettingsFilePath();
// The value of key in section, at most 127 bytes of it (whole characters), trimmed of blanks; "" when the file,
// the section or the key is missing. Section and key names match without regard to letter case.
QString ReadIni(const QString &section, const QString &key);
// Writes at most the first 128 characters of value. False when the file cannot be written (a full disk: the file
// then stays as it was) or the value holds a line break; the failure is kept for ReportSettingsWriteFailure().
bool WriteIni(const QString &section, const QString &key, const QString &value);
// A number of the old runtime's single-precision type as the settings file holds it: at most 7 significant
// digits, no trailing zeros, "." as the decimal sign whatever the locale ("533.3333", "344.85", "-3200"), and
// the exponent form beyond ("1.234568E+07"). A value that is not finite is written as "0".
QString SingleText(double value);

// After a batch of writes: when a WriteIni has failed, says so in a message box, once a run, so a batch that fails
// on every key (a full disk) shows one message. Returns whether it showed the message now.
bool ReportSettingsWriteFailure();
// For a window that says in its own words that a setting was not saved: whether a message about unsaved settings
// may still be shown this run (it is then counted as shown), so that a run shows one such message at most.
bool TakeSettingsWriteMessage();
// Forgets failures and the message shown, as at the start of a run (for tests).
void ForgetSettingsWriteFailure();
// Checks the settings file at start: one that is not a settings file (empty, holding NUL bytes, over 1 MB, neither
// UTF-8 nor GBK) is set aside as config.ini.bad and replaced by the starter settings, with a short notice. A
// missing file is left to the start-up copy of the starter files. Returns whether the file was replaced.
bool CheckSettingsFile();

// Adds or removes the log-on auto-start entry of the program. False when that failed.
bool SetAutoRun(QString *errorMessage = nullptr);
bool ClearAutoRun(QString *errorMessage = nullptr);

// ---- Text helpers ----

// Doubles every apostrophe, for a value inside an SQL string literal.
QString FixQuote(const QString &text);

// The sentence key pair and the scrambler's inner constant: the one set of values with which every scrambled
// column, lesson text and search keyword is scrambled. Key 1 is below 0x20 and is not tab, CR or LF, so no
// character a library text can hold scrambles to a 0 byte; key 2 is no possible GBK trail byte.
inline constexpr quint8 SentenceKey1 = 0x17;
inline constexpr qint32 SentenceKey2 = 0x2D;
inline constexpr quint8 ScramblerInnerConstant = 0x5A;

// The byte-wise scrambler over ANSI bytes; the same call unscrambles.
QByteArray ScrambleText(QByteArrayView bytes, quint8 key1 = SentenceKey1, qint32 key2 = SentenceKey2);
// Scrambles a plain text into the bytes the databases store.
QByteArray ScrambleText(const QString &plain, quint8 key1 = SentenceKey1, qint32 key2 = SentenceKey2);
// Turns stored scrambled bytes back into plain text.
QString UnscrambleText(QByteArrayView scrambled, quint8 key1 = SentenceKey1, qint32 key2 = SentenceKey2);

// Every occurrence of find replaced, left to right, without overlapping; letter case counts.
QString ReplaceAll(const QString &text, const QString &find, const QString &replacement);
// Only the first occurrence replaced.
QString ReplaceFirst(const QString &text, const QString &find, const QString &replacement);

// The English word around the 0-based byte position bytePos of text's ANSI bytes, or "" (also for a word of a
// single letter).
QString GetWordAtPos(const QString &text, qsizetype bytePos);
// The same with another set of word-ending bytes (the floating window ends words at fewer bytes).
QString GetWordAtPos(const QString &text, qsizetype bytePos, bool (*isDelimiter)(quint8));
// Whether an ANSI byte ends a word: bytes 128 and above, blank, < > ( ) , . ! : / ; - " ? CR LF and digits.
bool IsWordDelimiter(quint8 c);

// A word found by character position: its first character and its length in characters (0: no word).
struct WordSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
};
// The character-index form of GetWordAtPos for text boxes that count characters: the word around the character
// at charPos (0-based). A delimiter under charPos gives no word, as does a word of a single letter. A character
// above ASCII is judged as the first byte of its ANSI form would be (every such byte is 128 or above).
WordSpan GetWordSpanAtChar(QStringView text, qsizetype charPos, bool (*isDelimiter)(quint8) = &IsWordDelimiter);
QString GetWordAtChar(QStringView text, qsizetype charPos, bool (*isDelimiter)(quint8) = &IsWordDelimiter);

} // namespace ModPublic
