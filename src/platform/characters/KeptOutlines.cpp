#include "platform/characters/KeptOutlines.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSet>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// The outlines, at most twice kGeneration of them (a few hundred kilobytes), the ones used most recently.
class Outlines
{
public:
    // The outline of path drawn with pen, a copy of its own for the thread that draws it; none the first time the
    // shape comes (an arm in a gesture seldom comes again: making and keeping its outline would cost more than
    // Qt's own drawing).
    std::optional<QPainterPath> outline(const QPainterPath &path, const QPen &pen)
    {
        const QByteArray key = keyOf(path, pen);
        QPainterPath kept;
        {
            QMutexLocker lock(&m_mutex);
            if (auto recent = m_recent.constFind(key); recent != m_recent.cend()) {
                kept = *recent;
            } else if (auto older = m_older.constFind(key); older != m_older.cend()) {
                kept = *older;
                remember(key, kept);
            } else if (!seenBefore(qHash(key))) {
                return std::nullopt;
            }
        }
        if (kept.isEmpty()) {
            kept = QPainterPathStroker(pen).createStroke(path);
            QMutexLocker lock(&m_mutex);
            remember(key, kept);
        }
        return KeptOutlines::ownCopy(std::move(kept));
    }

private:
    static constexpr qsizetype kGeneration = 256;

    // Every bit of the shape's points and of the pen's width, cap, join and miter limit: a shape drawn again with the
    // very same numbers has the very same outline.
    static QByteArray keyOf(const QPainterPath &path, const QPen &pen)
    {
        const int count = path.elementCount();
        QByteArray key(static_cast<qsizetype>(4 + 3 * count) * sizeof(double), Qt::Uninitialized);
        char *at = key.data();
        const auto put = [&at](double value) {
            std::memcpy(at, &value, sizeof value);
            at += sizeof value;
        };
        put(pen.widthF());
        put(static_cast<double>(pen.capStyle()));
        put(static_cast<double>(pen.joinStyle()));
        put(pen.miterLimit());
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element &e = path.elementAt(i);
            put(static_cast<double>(e.type));
            put(e.x);
            put(e.y);
        }
        return key;
    }

    // The outlines last made or found go into the recent ones; when those are full, they become the older ones and
    // the older ones go. An outline found among the older ones joins the recent ones again. (outline is never one of
    // the kept ones themselves, which may go here.)
    void remember(const QByteArray &key, const QPainterPath &outline)
    {
        if (m_recent.size() >= kGeneration) {
            m_older = std::move(m_recent);
            m_recent = {};
        }
        m_recent.insert(key, outline);
    }

    // Whether a shape of that key's hash came before (and if not, notes that it has come now). At most kSeen hashes;
    // a hash shared by two shapes only makes the second's outline kept the first time it comes.
    bool seenBefore(size_t hash)
    {
        if (m_seen.remove(hash))
            return true;
        if (m_seen.size() >= kSeen)
            m_seen.clear();
        m_seen.insert(hash);
        return false;
    }

    static constexpr qsizetype kSeen = 4096;

    QMutex m_mutex;
    QSet<size_t> m_seen;
    QHash<QByteArray, QPainterPath> m_recent;
    QHash<QByteArray, QPainterPath> m_older;
};

Outlines &outlines()
{
    static Outlines kept;
    return kept;
}

// The smallest factor by which t stretches a length, whichever way it lies.
double leastStretch(const QTransform &t)
{
    const double rows = std::min(t.m11() * t.m11() + t.m12() * t.m12(), t.m21() * t.m21() + t.m22() * t.m22());
    const double columns = std::min(t.m11() * t.m11() + t.m21() * t.m21(), t.m12() * t.m12() + t.m22() * t.m22());
    return std::sqrt(std::min(rows, columns));
}

// Whether path is nothing but separate straight lines (each a move and a line): Qt draws those with a pen of other
// than round caps another way.
bool separateLines(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).type != (i % 2 == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement))
            return false;
    }
    return true;
}

// Whether the painter draws path with pen as the fill of the outline QPainterPathStroker makes: antialiased, a
// solid pen of one colour, wider than a device pixel with room to spare (a pen a device pixel wide or less Qt draws
// as a thin line of its own), and for separate straight lines, round caps.
bool outlineFilled(const QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    if (!painter.testRenderHint(QPainter::Antialiasing) || pen.style() != Qt::SolidLine || pen.isCosmetic()
        || pen.brush().style() != Qt::SolidPattern || (pen.capStyle() != Qt::RoundCap && separateLines(path)))
        return false;
    // The painter's combined transform includes the device's pixel ratio.
    return pen.widthF() * leastStretch(painter.combinedTransform()) > 1.01;
}

} // namespace

void KeptOutlines::drawPath(QPainter &painter, const QPainterPath &path, const QPen &pen, const QBrush &brush)
{
    const std::optional<QPainterPath> outline =
        !path.isEmpty() && outlineFilled(painter, path, pen) ? outlines().outline(path, pen) : std::nullopt;
    if (!outline) {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawPath(path);
        return;
    }
    if (brush.style() != Qt::NoBrush) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawPath(path);
    }
    painter.fillPath(*outline, pen.brush());
    painter.setPen(pen);
    painter.setBrush(brush);
}

QPainterPath KeptOutlines::ownCopy(QPainterPath path)
{
    if (path.isEmpty())
        return path;
    // Setting a point where it is makes the copy's points its own.
    const QPainterPath::Element first = path.elementAt(0);
    path.setElementPositionAt(0, first.x, first.y);
    return path;
}
