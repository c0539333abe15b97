#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// One pose of a figure: the positions of its parts, each a number, and a prop it may hold or show.
struct CharacterPose
{
    enum Param
    {
        BodyY, // figure units, negative lifts the body (hops, bounces)
        Lean, // degrees, the whole body tilts, positive to the right
        Scale, // 1 is the normal size; showing and hiding grow from and shrink to 0
        HeadTilt, // degrees
        LookX, // -1 (left) to 1 (right): eyes and face turn that way
        LookY, // -1 (up) to 1 (down)
        Eyes, // 0 closed to 1 open; above 1 wide open
        Brows, // -1 worried or sad to 1 raised
        Mouth, // 0 closed to 1 wide open (the beak of a bird)
        Smile, // -1 frown to 1 broad smile
        Blush, // 0 to 1
        ArmL, // degrees the left arm (wing) is raised from hanging down, 180 straight up
        ArmR,
        ElbowL, // degrees the forearm bends
        ElbowR,
        Count
    };

    std::array<double, Count> values {};
    QString prop; // "book", "pen", "magnifier", "bulb", "question", "exclaim", "star", "heart", "tear", "note"...

    double operator[](Param p) const { return values[static_cast<size_t>(p)]; }
    double &operator[](Param p) { return values[static_cast<size_t>(p)]; }

    static CharacterPose neutral();
    // -1 when the name is no parameter.
    static int paramIndex(const QString &name);
    // t from 0 (a) to 1 (b); the prop switches half way.
    static CharacterPose blend(const CharacterPose &a, const CharacterPose &b, double t);

    bool operator==(const CharacterPose &) const = default;
};

struct CharacterKeyframe
{
    int durationMs = 0; // time to move from the previous pose to this one
    CharacterPose pose;
};

struct CharacterAnimation
{
    QString name;
    QList<CharacterKeyframe> frames;

    qint64 durationMs() const;
    // The pose at elapsed ms, starting from the pose `from`; the last keyframe's pose once the time is over.
    CharacterPose poseAt(const CharacterPose &from, qint64 elapsedMs) const;
};

// A character file of our own format: a JSON description of a vector-drawn figure and its named animations.
struct CharacterDefinition
{
    QString name;
    QString description;
    QString figure; // "person" or "bird": which drawing the painter makes
    int width = 128;
    int height = 128;
    int languageId = 0x804;
    QHash<QString, QColor> palette;
    CharacterPose rest;
    QList<CharacterAnimation> animations; // in the order of the file

    QStringList animationNames() const;
    // Looks a name up regardless of letter case; nullptr when there is none.
    const CharacterAnimation *animation(const QString &name) const;
    QColor colour(const QString &key, const QColor &fallback) const { return palette.value(key, fallback); }

    static std::optional<CharacterDefinition> fromJson(const QByteArray &json, QString *errorMessage = nullptr);
    static std::optional<CharacterDefinition> load(const QString &path, QString *errorMessage = nullptr);
};
