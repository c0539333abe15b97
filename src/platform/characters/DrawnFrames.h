#pragma once

#include "platform/characters/CharacterDefinition.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSet>

#include <vector>

class QPainter;

// The frames a moving character has drawn, kept to be copied when the same pose is drawn again over the same area:
// an animation played again from the same pose, sampled at the same frame times, draws the same poses, and so does
// the start of every speech. A frame is kept the second time its pose and area come up (a gesture played once is
// never kept). Within a budget of bytes, the frames found least often make room for new ones (among those, the ones
// found longest ago): a look that comes with every sentence outlasts a gesture that happened to come twice. A frame
// that makes room is remembered as drawn, so that it is kept again the next time it comes.
class DrawnFrames
{
public:
    explicit DrawnFrames(qsizetype budgetBytes);

    struct Frame
    {
        CharacterPose pose;
        QRegion area; // the window's pixels the picture holds
        QImage picture; // the bounding rectangle of area, in device pixels
        QPoint origin; // where the picture's top left lies in the window, in device pixels
        size_t hash = 0; // of the pose and area
        quint64 used = 0; // when it was last found or kept
        int finds = 0; // how often it was found, halved now and then so that what is no longer played can go
    };

    // The frame kept for pose that covers region, drawn for a window of pixels device pixels at ratio; null when
    // there is none.
    const Frame *find(const CharacterPose &pose, const QRegion &region, const QSize &pixels, qreal ratio);
    // A frame just drawn: picture (the whole window, at its device pixel ratio) holds the figure in pose within
    // region. Kept when the same pose was drawn over the same region before.
    void offer(const CharacterPose &pose, const QRegion &region, const QImage &picture);
    // Copies the frame's pixels over each rectangle of region: TranslucentPicture::drawOver from where the frame's
    // picture lies in the window.
    static void drawOver(QPainter &painter, const QRegion &region, const Frame &frame, bool asItStands);

    void clear();
    qsizetype bytes() const { return m_bytes; }
    qsizetype count() const { return static_cast<qsizetype>(m_frames.size()); }
    // How many times a kept frame was found (for tests).
    qsizetype found() const { return m_found; }

private:
    static size_t hashOf(const CharacterPose &pose, const QRegion &region);

    qsizetype m_budget;
    qsizetype m_bytes = 0;
    quint64 m_uses = 0;
    qsizetype m_found = 0;
    QSize m_pixels;
    qreal m_ratio = 0;
    std::vector<Frame> m_frames;
    QSet<size_t> m_seen; // poses and areas drawn once, not kept yet
};
