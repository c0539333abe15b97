#include "platform/TextPositions.h"

#include <algorithm>

TextPositions::TextPositions(QStringView modelText)
    : m_modelLength(modelText.size())
{
    for (qsizetype i = 0; i + 1 < modelText.size(); ++i) {
        if (modelText[i] == u'\r' && modelText[i + 1] == u'\n') {
            m_crlfStarts.push_back(i);
            ++i;
        }
    }
}

qsizetype TextPositions::toDocument(qsizetype modelPos) const
{
    modelPos = std::clamp<qsizetype>(modelPos, 0, m_modelLength);
    // Every pair that starts before modelPos takes one position less. A position between a CR and its LF counts
    // that pair too, which lands it on the break itself.
    const auto before = std::lower_bound(m_crlfStarts.begin(), m_crlfStarts.end(), modelPos);
    return modelPos - (before - m_crlfStarts.begin());
}

qsizetype TextPositions::toModel(qsizetype documentPos) const
{
    documentPos = std::clamp<qsizetype>(documentPos, 0, documentLength());
    // The k-th pair (0-based) sits at document position m_crlfStarts[k] - k; every pair before documentPos adds one.
    qsizetype lo = 0;
    qsizetype hi = qsizetype(m_crlfStarts.size());
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (m_crlfStarts[size_t(mid)] - mid < documentPos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return documentPos + lo;
}

QString TextPositions::toDocumentText(QStringView modelText)
{
    QString out;
    out.reserve(modelText.size());
    // The stretches between CRs go over whole; each CR (with the LF after it) becomes one LF.
    qsizetype from = 0;
    for (qsizetype cr = modelText.indexOf(u'\r'); cr >= 0; cr = modelText.indexOf(u'\r', from)) {
        out += modelText.sliced(from, cr - from);
        out += u'\n';
        from = cr + 1 < modelText.size() && modelText[cr + 1] == u'\n' ? cr + 2 : cr + 1;
    }
    out += modelText.sliced(from);
    return out;
}

QString TextPositions::toModelText(QStringView documentText)
{
    QString out;
    out.reserve(documentText.size() + documentText.size() / 16);
    for (const QChar c : documentText) {
        if (c == u'\n' || c == QChar::ParagraphSeparator) {
            out += u'\r';
            out += u'\n';
        } else {
            out += c;
        }
    }
    return out;
}
