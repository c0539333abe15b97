/*
 * Checks character files from loading to drawing: parsing and refusing definitions, working out
 * poses over time, and painting them. The shipped files are loaded from the source folder, while
 * small JSON texts built in place cover broken input, large input and keyframe rules. The drawing
 * tests take poses from a loaded definition, paint them into transparent images and look at the
 * pixels. The last test ties painting to repainting: it compares two full drawings with the area
 * that is reported as changed between their poses.
 */
#include "platform/characters/CharacterDefinition.h"

#include "platform/characters/CharacterFigure.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The folder comes from a macro set by the build, so the tests do not depend on the working
// directory.
QString shipped(const char *name)
{
    return QDir(QStringLiteral(MARVOLEN_CHARACTER_SOURCE_DIR)).filePath(QString::fromLatin1(name));
}

TEST(CharacterDefinition, ShippedCharactersHaveEveryAnimationTheProgramAsksFor)
{
    // Names the program asks for; a shipped character that lacks one fails here, and so does one
    // whose animation lasts under 100 ms or over 6 seconds.
    const QStringList required { "Greet",
        "Wave",
        "Read",
        "Write",
        "Think",
        "Search",
        "Explain",
        "Congratulate",
        "Pleased",
        "Sad",
        "Surprised",
        "Confused",
        "LookLeft",
        "LookRight",
        "LookUp",
        "LookDown",
        "GestureLeft",
        "GestureRight",
        "Idle",
        "Blink",
        "Show",
        "Hide" };
    for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
        QString error;
        const auto definition = CharacterDefinition::load(shipped(file), &error);
        ASSERT_TRUE(definition) << file << ": " << error.toStdString();
        EXPECT_GE(definition->animations.size(), 20) << file;
        // Looked up in lower case although the list has capitals, so this also checks that the
        // lookup ignores letter case.
        for (const QString &name : required)
            EXPECT_NE(definition->animation(name.toLower()), nullptr) << file << " lacks " << name.toStdString();
        for (const CharacterAnimation &animation : definition->animations) {
            EXPECT_GE(animation.durationMs(), 100) << animation.name.toStdString();
            EXPECT_LE(animation.durationMs(), 6000) << animation.name.toStdString();
        }
    }
    // Both files were asserted to load in the loop above, so the results are used without another
    // check.
    EXPECT_EQ(CharacterDefinition::load(shipped("Benoit.acs"))->name, QStringLiteral("Benoit"));
    EXPECT_EQ(CharacterDefinition::load(shipped("Birdie.acs"))->name, QStringLiteral("Birdie"));
}

TEST(CharacterDefinition, BrokenFilesAreRefusedWithAMessage)
{
    // After the text that is not JSON come a wrong format mark, an empty name, an empty animation
    // list, a negative duration, an unknown pose key, two names that differ only in letter case,
    // and an oversized width.
    const char *broken[] = {
        "not json at all",
        R"({"format":"something-else","name":"X","animations":[{"name":"A","frames":[{"ms":10}]}]})",
        R"({"format":"marvolen-character","name":"","animations":[{"name":"A","frames":[{"ms":10}]}]})",
        R"({"format":"marvolen-character","name":"X","animations":[]})",
        R"({"format":"marvolen-character","name":"X","animations":[{"name":"A","frames":[{"ms":-5}]}]})",
        R"({"format":"marvolen-character","name":"X","animations":[{"name":"A","frames":[{"ms":10,"nose":3}]}]})",
        R"({"format":"marvolen-character","name":"X","animations":[{"name":"A","frames":[]},{"name":"a","frames":[]}]})",
        R"({"format":"marvolen-character","name":"X","width":100000,"animations":[{"name":"A","frames":[]}]})",
        // Pose values that are not finite or absurdly large would overflow the painter's geometry.
        R"({"format":"marvolen-character","name":"X","animations":[{"name":"A","frames":[{"ms":10,"lean":1e308}]}]})",
        R"({"format":"marvolen-character","name":"X","animations":[{"name":"A","frames":[{"ms":10,"armL":-20000}]}]})",
        R"({"format":"marvolen-character","name":"X","rest":{"scale":1e308},"animations":[{"name":"A","frames":[]}]})",
        R"({"format":"marvolen-character","name":"X","animations":[{"name":"A","frames":[{"ms":10,"eyes":1e999}]}]})",
    };
    for (const char *json : broken) {
        QString error;
        EXPECT_FALSE(CharacterDefinition::fromJson(QByteArray(json), &error)) << json;
        // A refusal without a message would leave the caller nothing to show, so both are required
        // for each text.
        EXPECT_FALSE(error.isEmpty()) << json;
    }
}

// Comparing every pair of 80,000 names would take about 3.2 billion comparisons, which is why
// duplicates have to be found by some kind of lookup.
TEST(CharacterDefinition, ManyAnimationsLoadAndDuplicatesAmongThemAreFound)
{
    // A file of 80,000 animations (about 3 MB) loads; the duplicate test must not compare every pair.
    const int count = 80000;
    QByteArray json = R"({"format":"marvolen-character","name":"X","animations":[)";
    QByteArray duplicated;
    for (int i = 0; i < count; ++i) {
        // Taken before the comma for entry 1000 is added, so the copy ends right after Anim999
        // with its array still open. The duplicate appended further down therefore starts with its
        // own comma and closes the array and the object.
        if (i == 1000)
            duplicated = json; // the first thousand, for the duplicate below
        if (i > 0)
            json += ',';
        json += R"({"name":"Anim)" + QByteArray::number(i) + R"(","frames":[{"ms":40,"lean":-12.5,"armL":170}]})";
    }
    json += "]}";
    QString error;
    const auto definition = CharacterDefinition::fromJson(json, &error);
    ASSERT_TRUE(definition) << error.toStdString();
    EXPECT_EQ(definition->animations.size(), count);
    // The order of the file is kept: sorted as text, the last name would be Anim9999.
    EXPECT_EQ(definition->animationNames().last(), QStringLiteral("Anim79999"));
    ASSERT_TRUE(definition->animation(QStringLiteral("anim40000")));

    // One more animation whose name differs from an early one only in letter case.
    duplicated += R"(,{"name":"ANIM7","frames":[]}]})";
    // ANIM7 collides with Anim7, the eighth entry, and the message has to name the offending
    // animation so that it can be found among a thousand.
    EXPECT_FALSE(CharacterDefinition::fromJson(duplicated, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ANIM7")));
}

TEST(CharacterDefinition, KeyframesCarryForwardAndEaseBetweenPoses)
{
    // Each frame's ms is the time taken to reach its pose from the one before. The arm rises from
    // 10 to 110 in the first 100 ms, the mouth opens by 200 ms, and the frame marked "rest" brings
    // everything back by 300 ms.
    const auto definition = CharacterDefinition::fromJson(QByteArray(R"({"format":"marvolen-character","name":"X",
        "rest":{"armR":10},
        "animations":[{"name":"Lift","frames":[{"ms":100,"armR":110,"prop":"book"},{"ms":100,"mouth":1},
                                               {"ms":100,"rest":true}]}]})"));
    ASSERT_TRUE(definition);
    const CharacterAnimation &lift = definition->animations.first();
    EXPECT_EQ(lift.durationMs(), 300);
    EXPECT_DOUBLE_EQ(lift.poseAt(definition->rest, 0)[CharacterPose::ArmR], 10);
    // Halfway through the first frame the arm is halfway between 10 and 110. Linear movement and a
    // symmetric easing both give 60 here, so this value does not fix the shape of the curve.
    EXPECT_DOUBLE_EQ(lift.poseAt(definition->rest, 50)[CharacterPose::ArmR], 60);
    // The second keyframe keeps the raised arm and the book of the first.
    const CharacterPose second = lift.poseAt(definition->rest, 200);
    EXPECT_DOUBLE_EQ(second[CharacterPose::ArmR], 110);
    EXPECT_DOUBLE_EQ(second[CharacterPose::Mouth], 1);
    EXPECT_EQ(second.prop, QStringLiteral("book"));
    // A time past the end, 1000 of 300 ms, holds the last pose instead of starting over; that pose
    // is the rest pose, so the book is gone too.
    const CharacterPose end = lift.poseAt(definition->rest, 1000);
    EXPECT_DOUBLE_EQ(end[CharacterPose::ArmR], 10);
    EXPECT_TRUE(end.prop.isEmpty());
}

TEST(CharacterFigure, EveryPoseOfBothCharactersDrawsInsideItsWindow)
{
    for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
        const auto definition = CharacterDefinition::load(shipped(file));
        ASSERT_TRUE(definition);
        for (const CharacterAnimation &animation : definition->animations) {
            // Two moments of each animation, away from its start and end, stand for the whole of
            // it.
            for (int percent : { 30, 70 }) {
                QImage image(definition->width, definition->height, QImage::Format_ARGB32_Premultiplied);
                // A new QImage has undefined pixels, so without this the count below could include
                // leftover memory.
                image.fill(Qt::transparent);
                QPainter painter(&image);
                CharacterFigure::paint(painter,
                    QRectF(image.rect()),
                    *definition,
                    animation.poseAt(definition->rest, animation.durationMs() * percent / 100));
                // Painting has to be finished before the pixels are read.
                painter.end();
                // Something is drawn (the Show and Hide animations may be nearly invisible at some moments).
                int opaque = 0;
                // Steps of two in both directions visit one pixel in four, so more than 500 hits
                // stand for roughly 2000 pixels that are more than half opaque.
                for (int y = 0; y < image.height(); y += 2) {
                    for (int x = 0; x < image.width(); x += 2)
                        opaque += qAlpha(image.pixel(x, y)) > 128;
                }
                if (animation.name != QLatin1String("Show") && animation.name != QLatin1String("Hide")) {
                    EXPECT_GT(opaque, 500) << file << " " << animation.name.toStdString();
                }
            }
        }
    }
}

// A frame where only the face moves is drawn again over the face alone, and one where a person's head turns or tilts
// (talking) over the head alone: every pixel that differs between the two drawings lies inside the area asked for,
// in every pose of both characters, and that area is a small part of the window. Any other change asks for the
// whole window; no change for nothing.
TEST(CharacterFigure, ChangedAreaHoldsEveryPixelThatDiffers)
{
    using P = CharacterPose;
    // Draws a pose from scratch on a transparent image, so two results differ only where the poses
    // do.
    const auto draw = [](const CharacterDefinition &definition, const CharacterPose &pose) {
        QImage image(definition.width, definition.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CharacterFigure::paint(painter, QRectF(image.rect()), definition, pose);
        return image;
    };
    // Each entry sets one parameter to a single value, in both directions where it can move two
    // ways. The flag chooses which size limit applies below.
    const struct
    {
        P::Param param;
        double value;
        bool head; // a move of a person's head rather than of the face alone
    } faceChanges[] = { { P::Eyes, 0.0, false },
        { P::Eyes, 1.4, false },
        { P::Mouth, 1.0, false },
        { P::Brows, 1.0, false },
        { P::Brows, -1.0, false },
        { P::Smile, -1.0, false },
        { P::Smile, 1.0, false },
        { P::Blush, 1.0, false },
        { P::HeadTilt, 14.0, true },
        { P::HeadTilt, -14.0, true },
        { P::LookX, 1.0, true },
        { P::LookX, -1.0, true },
        { P::LookY, 1.0, true },
        { P::LookY, -1.0, true } };
    for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
        const auto definition = CharacterDefinition::load(shipped(file));
        ASSERT_TRUE(definition);
        const QRectF whole(0, 0, definition->width, definition->height);
        for (const CharacterAnimation &animation : definition->animations) {
            // The middle of each animation is the starting pose, so the changes are tried with
            // arms, props and scale as that animation has them, not only at rest.
            const CharacterPose from = animation.poseAt(definition->rest, animation.durationMs() / 2);
            const QImage before = draw(*definition, from);
            for (const auto &change : faceChanges) {
                // Starts again from the same pose for every entry, so changes do not add up. If
                // the pose already has the value, both poses are equal and the area is empty.
                CharacterPose to = from;
                to[change.param] = change.value;
                // toAlignedRect rounds outwards, so pixels the area covers only in part count as
                // inside.
                const QRect area = CharacterFigure::changedArea(whole, *definition, from, to).toAlignedRect();
                // For a bird, any real move of the head asks for the whole window. The test for a
                // difference is needed because an unchanged pose gives an empty area, which then
                // passes the size limit in the other branch.
                if (change.head && definition->figure == QLatin1String("bird") && from != to) {
                    EXPECT_EQ(area, whole.toAlignedRect());
                } else if (from[P::Scale] > 0.5) {
                    // The face is under half the window; the head in two poses (here tilted far) under two thirds.
                    const double share = change.head ? 2.0 / 3.0 : 0.5;
                    EXPECT_LT(area.width() * area.height(), whole.width() * whole.height() * share)
                        << file << " " << animation.name.toStdString() << " parameter " << change.param;
                }
                const QImage after = draw(*definition, to);
                for (int y = 0; y < after.height(); ++y) {
                    for (int x = 0; x < after.width(); ++x) {
                        // The check goes one way: a changed pixel outside the area is an error,
                        // while unchanged pixels inside it are allowed.
                        if (before.pixel(x, y) != after.pixel(x, y) && !area.contains(x, y)) {
                            ADD_FAILURE() << file << " " << animation.name.toStdString() << ": parameter "
                                          << change.param << " changes pixel " << x << "," << y << " outside the area";
                            // The break leaves only the inner loop; setting y to the height ends
                            // the outer one too, so a bad area is reported once and not for every
                            // pixel.
                            y = after.height();
                            break;
                        }
                    }
                }
            }
        }
        // The three outcomes from the rest pose: an arm moved by 30 or a prop taken up asks for
        // the whole window, and two equal poses ask for nothing.
        const CharacterPose rest = definition->rest;
        CharacterPose raised = rest;
        raised[P::ArmL] += 30;
        CharacterPose held = rest;
        held.prop = QStringLiteral("book");
        EXPECT_EQ(CharacterFigure::changedArea(whole, *definition, rest, raised), whole);
        EXPECT_EQ(CharacterFigure::changedArea(whole, *definition, rest, held), whole);
        EXPECT_TRUE(CharacterFigure::changedArea(whole, *definition, rest, rest).isEmpty());
    }
}

} // namespace
