#pragma once

#include <QString>

// Builds the three starter databases (Marvolen.mdb, Mvl2.mdb, MyText.mdb) from the text sources of the data
// folder of the source tree: sentences.tsv, lessons.txt, mydict.tsv, mytext_sentences.tsv and mytext_article.txt.
// The same sources always give the same bytes.
namespace StarterLibrary {

inline const QString MainLibraryVersion = QStringLiteral("4.6.0");
inline const QString VoiceTextVersion = QStringLiteral("5.0.0");

// Writes the three files into outputFolder (made when missing), each first under a temporary name, so an
// interrupted build never leaves a half file under a real name.
bool build(const QString &sourceFolder, const QString &outputFolder, QString *errorMessage = nullptr);

} // namespace StarterLibrary
