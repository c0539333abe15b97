#pragma once

#include "library/DictationMarks.h"

#include <QString>
#include <QStringView>

#include <optional>

class Connection;

// The counters and marks of a dictation pass and of the scene, apart from the window so the arithmetic can be
// tested alone. Every number is full width.
struct DictationScore
{
    int TotalSentences = 0; // sentences of the loaded material
    int RightCount = 0; // marked right in this pass
    int WrongCount = 0; // marked wrong in this pass
    int LookCount = 0; // peeked at in English or skipped in this pass
    bool Looked = false; // the current sentence is counted in LookCount
    bool Answered = false; // the current sentence is marked
    qint64 Marks = 0; // the mark of the current pass so far
    qint64 MaxMarks = 0; // best mark of the scene
    qint64 MinMarks = 0; // lowest mark of the scene; 0: none yet
    qint64 AvgMarks = 0; // average mark of the scene's passes, the current one at its mark so far
    qint64 DictationTimes = 0; // passes over the scene
    bool TimesCounted = false; // DictationTimes already counts this pass
    qint64 PassStartAvgMarks = 0; // AvgMarks before this pass was counted
};

namespace DictationMarking {

// The letters A to Z of a text, lower-cased, in their order; every other character (spaces, punctuation,
// digits, full-width letters) is dropped.
QString LetterString(QStringView text);
// Whether an answer has the letters of a sentence, whatever their case and whatever lies between them.
bool SameLetters(QStringView answer, QStringView sentence);

// Where the red of a wrong answer begins: the 0-based position in the answer's text of its first wrong letter,
// or of the blank or mark just before it when that letter begins a word. Nothing when no letter differs (one
// letter string is the beginning of the other).
std::optional<qsizetype> WrongStart(QStringView answer, QStringView sentence);

// The mark of a pass with right sentences out of total: Int((right × 100 + 0.5) / total); 0 without sentences.
qint64 PassMark(qint64 right, qint64 total);
// The wrong rate in percent: Int(wrong × 100 / total), without rounding; 0 without sentences.
qint64 WrongRate(qint64 wrong, qint64 total);
// The average over times passes when the earlier ones averaged previous and the latest has mark, rounded half
// to even.
qint64 AverageMarks(qint64 previous, qint64 times, qint64 mark);

// Counts the pass at its first marking.
void CountPass(DictationScore &score);
// Counts one marked sentence, right or wrong, and brings the pass mark, the average, the best and (while it is
// unset, or on the first pass) the lowest mark up to date. Returns the pass mark.
qint64 MarkSentence(DictationScore &score, bool right);
// Whether every sentence of the pass has been marked.
bool PassEnded(const DictationScore &score);
// The pass has ended: its mark may be the scene's lowest.
void EndPass(DictationScore &score);
// Starts the pass over: the counters cleared; the scene's marks and passes kept.
void Restart(DictationScore &score);
// The most passes a scene counts.
inline constexpr qint64 MaxStoredTimes = 2147483647;
// Takes the stored marks of a scene (nothing stored reads as 0; marks outside 0-100 and passes outside
// 0-MaxStoredTimes, which only a damaged library holds, read as the nearest end) and starts a pass over
// totalSentences.
void Load(DictationScore &score, const std::optional<DictationMarks::Row> &stored, int totalSentences);

// The marks row stored after a marking: finished, or at the 1-based position reached.
DictationMarks::Row StoredRow(const DictationScore &score, bool finished, qint64 position);

// Whether the SmallScene table of a library lacks the dictation mark columns (an old library).
bool LacksMarkColumns(Connection &connection);

} // namespace DictationMarking
