#include "platform/characters/DrawnFrames.h"

#include "platform/characters/TranslucentPicture.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

using P = CharacterPose;

CharacterPose poseWithArm(double armL)
{
    CharacterPose pose;
    pose[P::ArmL] = armL;
    return pose;
}

// A picture of the whole window, as a moving character draws it: every pixel different, so that a copy from the
// wrong place shows.
QImage windowPicture(const QSize &size, qreal ratio, int seed)
{
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 7 + seed) & 0xFF, (y * 5 + seed) & 0xFF, (x + y) & 0xFF, 0xFF));
    }
    return picture;
}

// What a window shows over region after the frame is copied there, as a character copies it into its area.
QImage copiedOver(const QSize &size, qreal ratio, const QRegion &region, const DrawnFrames::Frame &frame)
{
    QImage window((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    window.setDevicePixelRatio(ratio);
    window.fill(Qt::transparent);
    QPainter painter(&window);
    DrawnFrames::drawOver(painter, region, frame, true);
    painter.end();
    return window;
}

// What a window shows over region after the picture of the whole window is copied there, as a frame drawn afresh is.
QImage within(const QImage &picture, const QRegion &region)
{
    QImage window(picture.size(), QImage::Format_ARGB32_Premultiplied);
    window.setDevicePixelRatio(picture.devicePixelRatio());
    window.fill(Qt::transparent);
    QPainter painter(&window);
    TranslucentPicture::drawOver(painter, region, picture, true);
    painter.end();
    return window;
}

// A frame is kept the second time its pose is drawn over its area, found for that pose over that area or a part of
// it, and copied with the pixels drawn; at whole and fractional device pixels a pixel, where an area's edges fall
// within device pixels.
TEST(DrawnFrames, AFrameDrawnTwiceIsKeptAndCopiedWithItsPixels)
{
    const QSize size(144, 180);
    for (const qreal ratio : { 1.0, 1.25, 1.5, 1.75, 2.0 }) {
        const QSize pixels = (QSizeF(size) * ratio).toSize();
        DrawnFrames frames(4 * 1024 * 1024);
        const CharacterPose pose = poseWithArm(40);
        const QRegion head = QRegion(22, 6, 100, 104) | QRegion(60, 110, 20, 10);
        const QImage picture = windowPicture(size, ratio, 3);

        EXPECT_EQ(frames.find(pose, head, pixels, ratio), nullptr);
        frames.offer(pose, head, picture);
        EXPECT_EQ(frames.count(), 0) << "drawn once";
        EXPECT_EQ(frames.find(pose, head, pixels, ratio), nullptr);
        frames.offer(pose, head, picture);
        ASSERT_EQ(frames.count(), 1) << "drawn twice";

        const DrawnFrames::Frame *kept = frames.find(pose, head, pixels, ratio);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(copiedOver(size, ratio, head, *kept), within(picture, head)) << ratio;
        const QRegion mouth(58, 73, 29, 25);
        kept = frames.find(pose, mouth, pixels, ratio);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(copiedOver(size, ratio, mouth, *kept), within(picture, mouth)) << ratio;
        EXPECT_EQ(frames.found(), 2);
        // An area of two rectangles starting at odd places.
        const QRegion face = QRegion(23, 7, 31, 19) | QRegion(61, 33, 17, 23);
        for (int drawn = 0; drawn < 2; ++drawn)
            frames.offer(pose, face, picture);
        kept = frames.find(pose, face, pixels, ratio);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(copiedOver(size, ratio, face, *kept), within(picture, face)) << ratio;
        frames.clear();
        frames.offer(pose, face, picture);
        frames.offer(pose, face, picture);
        kept = frames.find(pose, face, pixels, ratio);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(copiedOver(size, ratio, face, *kept), within(picture, face)) << ratio << " kept alone";
        frames.offer(pose, head, picture);
        frames.offer(pose, head, picture);

        EXPECT_EQ(frames.find(pose, QRegion(0, 0, 144, 180), pixels, ratio), nullptr) << "more than was drawn";
        EXPECT_EQ(frames.find(poseWithArm(41), head, pixels, ratio), nullptr) << "another pose";
        CharacterPose withProp = pose;
        withProp.prop = QStringLiteral("book");
        EXPECT_EQ(frames.find(withProp, head, pixels, ratio), nullptr) << "another prop";
        EXPECT_EQ(frames.find(pose, head, pixels + QSize(2, 2), ratio), nullptr) << "resized";
        EXPECT_EQ(frames.count(), 0) << "a new size starts afresh";
    }
}

// The frames kept stay within their budget of bytes; the frames found least often make room first, and among them the
// one found or kept longest ago.
TEST(DrawnFrames, TheFramesFoundLeastMakeRoomWithinTheBudget)
{
    const QSize size(100, 100);
    const QRegion all(0, 0, 100, 100);
    const qsizetype frameBytes = 100 * 100 * 4;
    DrawnFrames frames(3 * frameBytes);
    ASSERT_EQ(frames.find(poseWithArm(0), all, size, 1), nullptr);
    const auto keep = [&](int arm) {
        const QImage picture = windowPicture(size, 1, arm);
        frames.offer(poseWithArm(arm), all, picture);
        frames.offer(poseWithArm(arm), all, picture);
    };
    keep(1);
    keep(2);
    keep(3);
    ASSERT_EQ(frames.count(), 3);
    EXPECT_EQ(frames.bytes(), 3 * frameBytes);
    ASSERT_NE(frames.find(poseWithArm(1), all, size, 1), nullptr);
    keep(4);
    EXPECT_EQ(frames.count(), 3);
    EXPECT_LE(frames.bytes(), 3 * frameBytes);
    EXPECT_EQ(frames.find(poseWithArm(2), all, size, 1), nullptr) << "never found, kept longest ago";
    EXPECT_NE(frames.find(poseWithArm(3), all, size, 1), nullptr);
    // Frames that keep coming up outlast a run of frames kept once and never found again.
    for (int arm = 5; arm < 10; ++arm)
        keep(arm);
    EXPECT_NE(frames.find(poseWithArm(1), all, size, 1), nullptr);
    EXPECT_NE(frames.find(poseWithArm(3), all, size, 1), nullptr);
    EXPECT_NE(frames.find(poseWithArm(9), all, size, 1), nullptr);
    EXPECT_EQ(frames.find(poseWithArm(4), all, size, 1), nullptr);
    // A frame that made room is kept again the next time it is drawn.
    frames.offer(poseWithArm(4), all, windowPicture(size, 1, 4));
    EXPECT_NE(frames.find(poseWithArm(4), all, size, 1), nullptr);
}

} // namespace
