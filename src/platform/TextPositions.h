#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Positions in a text whose lines end in CR LF (the "model" text the windows do their arithmetic on) and the
// matching positions in a QTextDocument, which holds one position per line break.
//
// Model positions are 0-based character (UTF-16) offsets into the model text: a caret position, or an InStr
// result minus one. A line break is CR LF (two model positions), or a lone CR or a lone LF (one); each is one
// document position. Everything else maps one to one.
class TextPositions
{
public:
    TextPositions() = default;
    explicit TextPositions(QStringView modelText);

    // The document position of a model position. A position between the CR and the LF of one break maps to the
    // break itself; positions outside 0..modelLength() are clamped.
    qsizetype toDocument(qsizetype modelPos) const;
    // The model position of a document position (the start of the break for a break); clamped like toDocument.
    qsizetype toModel(qsizetype documentPos) const;

    qsizetype modelLength() const { return m_modelLength; }
    qsizetype documentLength() const { return m_modelLength - qsizetype(m_crlfStarts.size()); }

    // The model text as a QTextDocument holds it: every break becomes one "\n".
    static QString toDocumentText(QStringView modelText);
    // A document's plain text (breaks as "\n" or U+2029) with every break written as CR LF.
    static QString toModelText(QStringView documentText);

private:
    qsizetype m_modelLength = 0;
    // Model offsets of the CR of every CR LF pair, ascending: the only places where the two counts drift apart.
    std::vector<qsizetype> m_crlfStarts;
};
