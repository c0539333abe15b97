#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The reader's keyword search over the sentences of the main library. The texts are stored scrambled, so the
// search runs in two stages: a coarse match in SQL on the scrambled column turned back into text (the key is a
// bound LIKE pattern, the learner's own "%" and "_" taken literally), then an exact match on the whole line.
// Both stages ignore letter case.
namespace ReaderSearch {

// At most this many sentences are examined and listed.
inline constexpr int MaxRows = 100;

// The key the sentences are matched with: the typed keyword trimmed of blanks, in lower case.
QString searchKey(const QString &typed);
// Whether the key searches the Chinese column (of every big scene): it holds a double-byte character.
bool searchesChinese(const QString &key);
// The LIKE pattern of a key: "%" key "%" with every "\", "%" and "_" of the key escaped by "\".
QString likePattern(const QString &key);

// The lines of the sentences that hold the key: each the unscrambled English immediately followed by the
// unscrambled Chinese and CR LF, in the library's stored order, at most MaxRows. Nothing, with the reason in
// errorMessage, when the library cannot be read; an empty list when no sentence holds the key.
std::optional<QStringList> findLines(Connection &main, const QString &key, QString *errorMessage = nullptr);

// The texts the reader shows; keyword is the typed keyword trimmed of blanks.
QString captionText(const QString &keyword);
QString searchingText(const QString &keyword);
QString notFoundText(const QString &keyword);
QString failedText(const QString &keyword, const QString &reason);

} // namespace ReaderSearch
