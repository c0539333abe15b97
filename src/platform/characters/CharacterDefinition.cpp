/*
 * Turns a character's JSON description into a definition with its palette, rest pose and
 * animations, and works out the pose an animation holds at a given moment. Loading goes from the
 * file's bytes through one parse that checks values as it reads them and gives up at the first
 * error, so a caller gets a whole definition or none, with the reason in the optional message.
 * Keyframes are stored as complete poses, each built on the one before it, so playback only has to
 * blend neighbouring poses over time.
 */
#include "platform/characters/CharacterDefinition.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A name's place here is its index into a pose's values, so the order must match the parameter
// constants such as Scale and Eyes.
constexpr std::array<const char *, CharacterPose::Count> kParamNames = {
    "bodyY",
    "lean",
    "scale",
    "headTilt",
    "lookX",
    "lookY",
    "eyes",
    "brows",
    "mouth",
    "smile",
    "blush",
    "armL",
    "armR",
    "elbowL",
    "elbowR",
};

// Slow in, slow out: the figure eases into and out of each pose.
double ease(double t)
{
    // A quarter of the way in gives 0.0625 * 2.5 = 0.156, halfway gives exactly 0.5; the clamp
    // keeps times outside the frame at its ends.
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Returns false in every case, so a bool reader can report and leave in one statement; a null
// errorMessage drops the text.
bool fail(QString *errorMessage, const QString &message)
{
    if (errorMessage)
        *errorMessage = message;
    return false;
}

// The largest pose value a file may hold. Real values stay within a few hundred (degrees, figure units); a larger
// one would overflow the painter's integer geometry.
constexpr double kMaxPoseValue = 10000.0;

// Lays the object's values over pose and leaves unnamed ones alone. On failure pose may be partly
// changed, so callers must discard it.
bool readPose(const QJsonObject &object, CharacterPose &pose, QString *errorMessage)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("prop")) {
            // A value that is not a string reads as empty, which clears the prop carried over from
            // an earlier pose.
            pose.prop = it.value().toString();
            continue;
        }
        // fromJson reads these two keys itself; without the skip they would be refused as unknown
        // parameters.
        if (key == QLatin1String("ms") || key == QLatin1String("rest"))
            continue;
        const int index = CharacterPose::paramIndex(key);
        if (index < 0 || !it.value().isDouble())
            return fail(errorMessage, QStringLiteral("角色文件中的姿势项无效：%1").arg(key));
        const double value = it.value().toDouble();
        // NaN compares false with everything, so the size test alone would let it through.
        if (!std::isfinite(value) || std::abs(value) > kMaxPoseValue)
            return fail(errorMessage, QStringLiteral("角色文件中的姿势值超出范围：%1").arg(key));
        pose.values[static_cast<size_t>(index)] = value;
    }
    return true;
}

} // namespace

// The base for a file's rest pose: these values hold wherever the file names no other.
CharacterPose CharacterPose::neutral()
{
    CharacterPose pose;
    pose[Scale] = 1.0;
    pose[Eyes] = 1.0;
    pose[Smile] = 0.4;
    return pose;
}

int CharacterPose::paramIndex(const QString &name)
{
    for (size_t i = 0; i < kParamNames.size(); ++i) {
        if (name == QLatin1String(kParamNames[i]))
            return static_cast<int>(i);
    }
    return -1;
}

CharacterPose CharacterPose::blend(const CharacterPose &a, const CharacterPose &b, double t)
{
    CharacterPose pose;
    for (size_t i = 0; i < pose.values.size(); ++i)
        pose.values[i] = a.values[i] + (b.values[i] - a.values[i]) * t;
    // A prop cannot be mixed, so it changes over at the halfway point.
    pose.prop = t < 0.5 ? a.prop : b.prop;
    return pose;
}

qint64 CharacterAnimation::durationMs() const
{
    qint64 total = 0;
    for (const CharacterKeyframe &frame : frames)
        total += frame.durationMs;
    return total;
}

// Walks the frames, each starting from the pose the last one ended in. With frames of 200 and 300
// ms, 350 ms falls halfway through the second. Past the end the last pose holds; without frames,
// from is returned.
CharacterPose CharacterAnimation::poseAt(const CharacterPose &from, qint64 elapsedMs) const
{
    CharacterPose previous = from;
    qint64 start = 0;
    for (const CharacterKeyframe &frame : frames) {
        const qint64 end = start + frame.durationMs;
        // A frame of 0 ms is a jump: its pose becomes the start of the next frame. The duration
        // test also prevents a division by zero when elapsedMs is negative.
        if (elapsedMs < end && frame.durationMs > 0)
            return CharacterPose::blend(previous, frame.pose, ease(double(elapsedMs - start) / frame.durationMs));
        previous = frame.pose;
        start = end;
    }
    return previous;
}

QStringList CharacterDefinition::animationNames() const
{
    QStringList names;
    names.reserve(animations.size());
    for (const CharacterAnimation &animation : animations)
        names.append(animation.name);
    return names;
}

// The pointer leads into this definition's own list, so it holds only while that list is
// unchanged.
const CharacterAnimation *CharacterDefinition::animation(const QString &name) const
{
    for (const CharacterAnimation &animation : animations) {
        if (animation.name.compare(name, Qt::CaseInsensitive) == 0)
            return &animation;
    }
    return nullptr;
}

std::optional<CharacterDefinition> CharacterDefinition::fromJson(const QByteArray &json, QString *errorMessage)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull() || !document.isObject()) {
        fail(errorMessage, QStringLiteral("角色文件格式不对：%1").arg(parseError.errorString()));
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String("marvolen-character")) {
        fail(errorMessage, QStringLiteral("这不是Marvolen的角色文件。"));
        return std::nullopt;
    }

    CharacterDefinition definition;
    definition.name = root.value(QLatin1String("name")).toString();
    definition.description = root.value(QLatin1String("description")).toString();
    definition.figure = root.value(QLatin1String("figure")).toString();
    // A missing or non-integer size falls back to 128 and passes the range check below.
    definition.width = root.value(QLatin1String("width")).toInt(128);
    definition.height = root.value(QLatin1String("height")).toInt(128);
    definition.languageId = root.value(QLatin1String("languageId")).toInt(0x804);
    if (definition.name.isEmpty() || definition.width < 16 || definition.height < 16 || definition.width > 2048
        || definition.height > 2048) {
        fail(errorMessage, QStringLiteral("角色文件缺少名字或大小不对。"));
        return std::nullopt;
    }

    const QJsonObject palette = root.value(QLatin1String("palette")).toObject();
    for (auto it = palette.begin(); it != palette.end(); ++it) {
        const QColor colour = QColor::fromString(it.value().toString());
        // An unreadable colour is left out without failing the load, unlike a bad pose value.
        if (colour.isValid())
            definition.palette.insert(it.key(), colour);
    }

    // Must come before the read, which only overwrites; a file without a rest pose keeps neutral
    // as it is.
    definition.rest = CharacterPose::neutral();
    if (!readPose(root.value(QLatin1String("rest")).toObject(), definition.rest, errorMessage))
        return std::nullopt;

    const QJsonArray animations = root.value(QLatin1String("animations")).toArray();
    // Names seen so far, case-folded: a set keeps the duplicate test linear in the number of animations.
    QSet<QString> seen;
    seen.reserve(animations.size());
    definition.animations.reserve(animations.size());
    for (const QJsonValue &value : animations) {
        const QJsonObject object = value.toObject();
        CharacterAnimation animation;
        animation.name = object.value(QLatin1String("name")).toString();
        const QString folded = animation.name.toCaseFolded();
        // Lookup ignores case, so "Wave" and "wave" count as duplicates; the second would never be
        // found.
        if (animation.name.isEmpty() || seen.contains(folded)) {
            fail(errorMessage, QStringLiteral("角色文件中的动作名为空或重复：%1").arg(animation.name));
            return std::nullopt;
        }
        // A keyframe keeps what the one before it set and changes only what it names.
        CharacterPose pose = definition.rest;
        for (const QJsonValue &frameValue : object.value(QLatin1String("frames")).toArray()) {
            const QJsonObject frameObject = frameValue.toObject();
            // The reset precedes the frame's own values, so a frame can return to rest and still
            // change a parameter in the same step.
            if (frameObject.value(QLatin1String("rest")).toBool())
                pose = definition.rest;
            if (!readPose(frameObject, pose, errorMessage))
                return std::nullopt;
            // A missing or fractional duration becomes -1 and is refused, while 0 is accepted as a
            // jump.
            const int ms = frameObject.value(QLatin1String("ms")).toInt(-1);
            if (ms < 0 || ms > 60000) {
                fail(errorMessage, QStringLiteral("动作%1的帧时长不对。").arg(animation.name));
                return std::nullopt;
            }
            animation.frames.append({ ms, pose });
        }
        seen.insert(folded);
        definition.animations.append(std::move(animation));
    }
    // A missing "animations" entry reads as an empty array and ends here too.
    if (definition.animations.isEmpty()) {
        fail(errorMessage, QStringLiteral("角色文件里没有动作。"));
        return std::nullopt;
    }
    return definition;
}

// The size is checked before reading, so an oversized file is never brought into memory; exactly 4
// MiB still passes.
std::optional<CharacterDefinition> CharacterDefinition::load(const QString &path, QString *errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(errorMessage, QStringLiteral("打不开角色文件：%1").arg(path));
        return std::nullopt;
    }
    // Character files are small; anything large is not one of ours.
    if (file.size() > 4 * 1024 * 1024) {
        fail(errorMessage, QStringLiteral("角色文件太大：%1").arg(path));
        return std::nullopt;
    }
    return fromJson(file.readAll(), errorMessage);
}
