#include "platform/characters/DrawnFrames.h"

#include "platform/characters/TranslucentPicture.h"

#include <QHash>

#include <algorithm>

namespace {

// Poses and areas remembered as drawn once; past this many the memory starts afresh.
constexpr qsizetype kSeenLimit = 4096;
// Every so many finds, the counts of finds are halved.
constexpr qsizetype kFindsHalvedEvery = 2048;

} // namespace

DrawnFrames::DrawnFrames(qsizetype budgetBytes)
    : m_budget(budgetBytes)
{ }

size_t DrawnFrames::hashOf(const CharacterPose &pose, const QRegion &region)
{
    size_t seed = qHashRange(pose.values.begin(), pose.values.end());
    seed = qHashMulti(seed, pose.prop);
    for (const QRect &r : region)
        seed = qHashMulti(seed, r.x(), r.y(), r.width(), r.height());
    return seed;
}

const DrawnFrames::Frame *DrawnFrames::find(
    const CharacterPose &pose, const QRegion &region, const QSize &pixels, qreal ratio)
{
    if (pixels != m_pixels || ratio != m_ratio) {
        clear();
        m_pixels = pixels;
        m_ratio = ratio;
        return nullptr;
    }
    for (Frame &frame : m_frames) {
        if (frame.pose == pose && region.subtracted(frame.area).isEmpty()) {
            frame.used = ++m_uses;
            ++frame.finds;
            if (++m_found % kFindsHalvedEvery == 0) {
                for (Frame &each : m_frames)
                    each.finds /= 2;
            }
            return &frame;
        }
    }
    return nullptr;
}

void DrawnFrames::offer(const CharacterPose &pose, const QRegion &region, const QImage &picture)
{
    if (region.isEmpty() || picture.size() != m_pixels || picture.devicePixelRatio() != m_ratio)
        return;
    const size_t hash = hashOf(pose, region);
    if (!m_seen.contains(hash)) {
        if (m_seen.size() >= kSeenLimit)
            m_seen.clear();
        m_seen.insert(hash);
        return;
    }
    // Every device pixel the area touches: at a ratio such as 1.25 an area's edges fall within device pixels, and
    // rounding its corner and its size apart could leave out the last column or row.
    const QRect bounds = region.boundingRect();
    const QRect device = QRectF(QPointF(bounds.topLeft()) * m_ratio, QSizeF(bounds.size()) * m_ratio)
                             .toAlignedRect()
                             .intersected(picture.rect());
    QImage copy = picture.copy(device);
    copy.setDevicePixelRatio(m_ratio);
    const qsizetype size = copy.sizeInBytes();
    if (size > m_budget)
        return;
    while (m_bytes + size > m_budget && !m_frames.empty()) {
        const auto least = std::min_element(m_frames.begin(), m_frames.end(), [](const Frame &a, const Frame &b) {
            return a.finds != b.finds ? a.finds < b.finds : a.used < b.used;
        });
        m_bytes -= least->picture.sizeInBytes();
        m_seen.insert(least->hash);
        m_frames.erase(least);
    }
    m_seen.remove(hash);
    m_bytes += size;
    m_frames.push_back({ pose, region, std::move(copy), device.topLeft(), hash, ++m_uses, 0 });
}

void DrawnFrames::drawOver(QPainter &painter, const QRegion &region, const Frame &frame, bool asItStands)
{
    TranslucentPicture::drawOver(painter, region, frame.picture, asItStands, frame.origin);
}

void DrawnFrames::clear()
{
    m_frames.clear();
    m_seen.clear();
    m_bytes = 0;
}
