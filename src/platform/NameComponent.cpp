/*
 * Shortens a name by whole graphemes, counting their UTF-8 bytes against the limit.
 */
#include "platform/NameComponent.h"

#include <QTextBoundaryFinder>

QString limitNameComponent(const QString &stem, const QString &suffix, qsizetype maxBytes)
{
    // Negative when suffix alone exceeds maxBytes; stem is then dropped whole.
    const qsizetype room = maxBytes - suffix.toUtf8().size();
    if (stem.toUtf8().size() <= room)
        return stem + suffix;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, stem);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += QStringView(stem).sliced(cut, next - cut).toUtf8().size();
        // With room 4, two 3-byte characters count 3, then 6: only the first stays.
        if (bytes > room)
            break;
        cut = next;
    }
    return stem.left(cut) + suffix;
}
