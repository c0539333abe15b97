#include "platform/characters/Character.h"

#include "platform/Form.h"
#include "platform/SpeechVoice.h"
#include "platform/WindowSystem.h"
#include "platform/characters/CharacterBalloon.h"
#include "platform/characters/CharacterFigure.h"
#include "platform/characters/PoolDrawing.h"
#include "platform/characters/SpeechTags.h"
#include "platform/characters/TranslucentPicture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kFrameMs = 40; // 25 frames a second while anything moves
constexpr qint64 kReturnToRestMs = 260; // after an animation the figure eases back to its rest pose
constexpr qint64 kBalloonLingerMs = 2500;
constexpr int kNormalSpeed = 150;
// The frames a moving character keeps to copy when they come again: an animation's and a speech's worth of its head or
// whole figure.
constexpr qsizetype kDrawnFramesBytes = 3 * 1024 * 1024;

bool isWide(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// When each piece of a text is shown if nobody speaks it: a word (or a Chinese character) at a time, at the
// speaking speed. Returns the end offset of each piece and its time.
QList<QPair<qsizetype, qint64>> paceText(const QString &text, int wordsPerMinute)
{
    QList<QPair<qsizetype, qint64>> steps;
    const double wordMs = 60000.0 / std::max(wordsPerMinute, 30);
    double at = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        if (i >= text.size())
            break;
        if (isWide(text[i])) {
            ++i;
            at += wordMs * 0.45;
        } else {
            while (i < text.size() && !text[i].isSpace() && !isWide(text[i]))
                ++i;
            at += wordMs;
        }
        steps.append({ i, static_cast<qint64>(at) });
    }
    return steps;
}

// value rounded to the nearest whole number of steps (as it is, without a step).
double inSteps(double value, double step)
{
    return step > 0 ? std::round(value / step) * step : value;
}

int mouseButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

struct Character::Action
{
    enum Kind
    {
        Show,
        Hide,
        Move,
        Play,
        Speak,
        Think,
        Wait
    } kind;
    CharacterRequestPtr request;
    bool fast = false;
    QPoint from;
    QPoint target;
    qint64 durationMs = 0;
    const CharacterAnimation *animation = nullptr;
    QString text;
    CharacterRequestPtr waitFor;
    QMetaObject::Connection waitConnection;
    // Speech.
    int speed = kNormalSpeed;
    bool voiced = false;
    QList<QPair<qsizetype, qint64>> pace;
    qsizetype revealed = 0;
};

void CharacterBalloonProperties::setStyle(quint32 style)
{
    m_style = style;
    if (m_changed)
        m_changed();
}

Character::Character(const QString &characterId, CharacterDefinition definition, VoiceChannel &voice, Clock &clock)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint)
    , m_id(characterId)
    , m_definition(std::move(definition))
    , m_voice(voice)
    , m_clock(clock)
    , m_balloon(std::make_unique<CharacterBalloon>())
    , m_languageId(m_definition.languageId)
    , m_drawnFrames(kDrawnFramesBytes)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(m_definition.name);
    resize(m_definition.width, m_definition.height);
    m_balloonProperties.m_changed = [this] {
        if (!(m_balloonProperties.m_style & CharacterBalloon::BalloonOn))
            hideBalloon();
    };
}

Character::~Character()
{
    for (Clock::TaskId *task : { &m_kickTask, &m_frameTask, &m_actionTask, &m_balloonTask, &m_blinkTask }) {
        if (*task)
            m_clock.cancel(*task);
    }
    if (m_voice.owner == this && m_voice.voice)
        m_voice.voice->stop();
    if (m_current)
        interrupt(*m_current);
    for (auto &action : m_queue)
        interrupt(*action);
}

void Character::setLeft(int left)
{
    placeAt({ left, Top() });
}

void Character::setTop(int top)
{
    placeAt({ Left(), top });
}

void Character::placeAt(const QPoint &topLeft)
{
    m_place = topLeft;
    applyPlace();
}

void Character::applyPlace()
{
    // Parked off screen (at -3200, say), the character is hidden rather than moved there: a window manager that
    // keeps windows on screen would let it peek in at the edge.
    const bool reachesAScreen = WindowSystem::reachesAScreen(m_place, size());
    if (reachesAScreen)
        WindowSystem::current().place(this, m_place);
    if (!reachesAScreen && isVisible()) {
        hide();
        m_balloon->hide();
    } else if (reachesAScreen && m_shown && !isVisible()) {
        show();
        raise();
        FrontWindows::raiseOpened();
    }
}

void Character::setWidth(int width)
{
    resize(std::clamp(width, 8, 4096), Height());
}

void Character::setHeight(int height)
{
    resize(Width(), std::clamp(height, 8, 4096));
}

CharacterRequestPtr Character::Show(bool fast)
{
    auto action = std::make_unique<Action>();
    action->kind = Action::Show;
    action->fast = fast;
    return enqueue(std::move(action));
}

CharacterRequestPtr Character::Hide(bool fast)
{
    auto action = std::make_unique<Action>();
    action->kind = Action::Hide;
    action->fast = fast;
    return enqueue(std::move(action));
}

CharacterRequestPtr Character::MoveTo(int x, int y, int speedMs)
{
    auto action = std::make_unique<Action>();
    action->kind = Action::Move;
    action->target = QPoint(x, y);
    action->durationMs = std::clamp(speedMs, 0, 60000);
    return enqueue(std::move(action));
}

CharacterRequestPtr Character::Play(const QString &animation)
{
    auto action = std::make_unique<Action>();
    action->kind = Action::Play;
    action->text = animation;
    action->animation = m_definition.animation(animation);
    return enqueue(std::move(action));
}

CharacterRequestPtr Character::Speak(const QString &text)
{
    auto action = std::make_unique<Action>();
    action->kind = Action::Speak;
    action->text = text;
    return enqueue(std::move(action));
}

CharacterRequestPtr Character::Think(const QString &text)
{
    auto action = std::make_unique<Action>();
    action->kind = Action::Think;
    action->text = text;
    return enqueue(std::move(action));
}

CharacterRequestPtr Character::Wait(const CharacterRequestPtr &request)
{
    auto action = std::make_unique<Action>();
    action->kind = Action::Wait;
    action->waitFor = request;
    return enqueue(std::move(action));
}

CharacterRequestPtr Character::enqueue(std::unique_ptr<Action> action)
{
    action->request = CharacterRequestPtr::create(m_nextRequestId++, m_id);
    CharacterRequestPtr request = action->request;
    m_queue.push_back(std::move(action));
    kick();
    return request;
}

void Character::kick()
{
    // Requests start from the event loop, never inside the call that queued them, so the caller always holds
    // the request before anything about it is reported.
    if (m_current || m_kickTask)
        return;
    m_kickTask = m_clock.callAfter(0, [this] {
        m_kickTask = 0;
        startNext();
    });
}

void Character::startNext()
{
    if (m_current || m_queue.empty()) {
        if (!m_current && m_queue.empty())
            scheduleIdleBlink();
        return;
    }
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    Action &action = *m_current;
    action.request->markStarted();
    emit requestStarted(action.request);
    // The new request starts from where the figure stands between requests, its rest pose: not from currentPose(),
    // which would already read the new request at the last one's start time (a speech then kept a half-open mouth, a
    // tilt or a blink's closed eyes for its whole length).
    m_fromPose = m_definition.rest;
    m_actionStart = m_clock.msecs();

    switch (action.kind) {
    case Action::Show:
        startShow(action);
        return;
    case Action::Hide:
        startHide(action);
        return;
    case Action::Move:
        startMove(action);
        return;
    case Action::Play:
        startPlay(action);
        return;
    case Action::Speak:
        startSpeech(action);
        return;
    case Action::Think:
        startThought(action);
        return;
    case Action::Wait:
        startWait(action);
        return;
    }
}

void Character::startShow(Action &action)
{
    if (m_shown) {
        finishCurrent(CharacterRequest::Complete);
        return;
    }
    setShownNow(true, Cause::Program);
    if (action.fast || !m_definition.animation(QStringLiteral("Show"))) {
        finishCurrent(CharacterRequest::Complete);
        return;
    }
    action.animation = m_definition.animation(QStringLiteral("Show"));
    action.durationMs = action.animation->durationMs();
    m_fromPose = m_definition.rest;
    m_fromPose[CharacterPose::Scale] = 0;
    scheduleFrame();
}

void Character::startHide(Action &action)
{
    if (!m_shown) {
        finishCurrent(CharacterRequest::Complete);
        return;
    }
    hideBalloon();
    if (action.fast || !m_definition.animation(QStringLiteral("Hide"))) {
        setShownNow(false, Cause::Program);
        finishCurrent(CharacterRequest::Complete);
        return;
    }
    action.animation = m_definition.animation(QStringLiteral("Hide"));
    action.durationMs = action.animation->durationMs();
    scheduleFrame();
}

void Character::startMove(Action &action)
{
    action.from = m_place;
    if (action.durationMs == 0 || action.from == action.target) {
        placeAt(action.target);
        emit moved(Left(), Top(), Cause::Program);
        finishCurrent(CharacterRequest::Complete);
        return;
    }
    scheduleFrame();
}

void Character::startPlay(Action &action)
{
    if (!action.animation) {
        finishCurrent(CharacterRequest::Failed, QStringLiteral("没有这个动作：%1").arg(action.text));
        return;
    }
    action.durationMs = action.animation->durationMs() + kReturnToRestMs;
    scheduleFrame();
}

void Character::startThought(Action &action)
{
    showBalloon(CharacterBalloon::Thought, action.text);
    // A thought stays long enough to be read, then the next request runs; the balloon lingers after it.
    const qint64 readMs = std::clamp<qint64>(1400 + 110 * action.text.size(), 1800, 9000);
    m_actionTask = m_clock.callAfter(readMs, [this] {
        m_actionTask = 0;
        finishCurrent(CharacterRequest::Complete);
    });
}

void Character::startWait(Action &action)
{
    if (!action.waitFor || action.waitFor->isDone()) {
        finishCurrent(CharacterRequest::Complete);
        return;
    }
    action.waitConnection = connect(action.waitFor.get(), &CharacterRequest::completed, this, [this] {
        if (m_current && m_current->kind == Action::Wait)
            finishCurrent(CharacterRequest::Complete);
    });
}

void Character::startSpeech(Action &action)
{
    const SpeechTags tags = SpeechTags::parse(action.text);
    action.text = tags.text;
    action.speed = tags.speed.value_or(kNormalSpeed);
    action.pace = paceText(action.text, action.speed);
    showBalloon(CharacterBalloon::Speech, action.text);
    revealSpeech(0);

    SpeechVoice *voice = m_voice.voice;
    if (voice && !tags.isSilent() && !action.text.trimmed().isEmpty()) {
        if (m_voice.owner && m_voice.owner != this)
            m_voice.owner->voiceTakenOver();
        // Pick a voice of the character's language when one is installed.
        const bool chinese = (m_languageId & 0x3FF) == 0x04;
        for (const VoiceInfo &info : voice->voices()) {
            const QString language = info.language.toLower();
            const bool fits = chinese
                ? (language.startsWith(QLatin1String("zh")) || language.startsWith(QLatin1String("cmn")))
                : language.startsWith(QLatin1String("en"));
            if (fits) {
                if (voice->voice() != info.id)
                    voice->setVoice(info.id);
                break;
            }
        }
        voice->setRate(SpeechTags::rateForSpeed(action.speed));
        voice->setVolume(tags.volumePercent.value_or(100));
        m_voice.owner = this;
        action.voiced = voice->speak(action.text);
        if (!action.voiced)
            m_voice.owner = nullptr;
    }
    scheduleFrame();
}

void Character::revealSpeech(qsizetype length)
{
    if (!m_current || m_current->kind != Action::Speak)
        return;
    m_current->revealed = std::clamp<qsizetype>(length, m_current->revealed, m_current->text.size());
    if (m_balloon->kind() == CharacterBalloon::Speech)
        m_balloon->setShownLength(m_current->revealed);
}

void Character::voiceWordReached(int position, int length)
{
    if (m_current && m_current->kind == Action::Speak && m_current->voiced)
        revealSpeech(static_cast<qsizetype>(position) + length);
}

void Character::voiceFinished()
{
    if (m_voice.owner == this)
        m_voice.owner = nullptr;
    if (m_current && m_current->kind == Action::Speak && m_current->voiced) {
        revealSpeech(m_current->text.size());
        finishCurrent(CharacterRequest::Complete);
    }
}

void Character::voiceFailed()
{
    if (m_voice.owner == this)
        m_voice.owner = nullptr;
    // The words still appear, paced from where the voice stopped.
    if (m_current && m_current->kind == Action::Speak && m_current->voiced) {
        m_current->voiced = false;
        const qint64 elapsed = m_clock.msecs() - m_actionStart;
        const qsizetype done = m_current->revealed;
        for (auto &step : m_current->pace) {
            if (step.first > done)
                step.second = std::max(step.second, elapsed);
        }
    }
}

void Character::voiceTakenOver()
{
    // Another character now speaks through the shared voice, which cut this speech short.
    if (m_voice.owner == this)
        m_voice.owner = nullptr;
    if (m_current && m_current->kind == Action::Speak && m_current->voiced) {
        revealSpeech(m_current->text.size());
        finishCurrent(CharacterRequest::Interrupted);
    }
}

void Character::finishCurrent(CharacterRequest::State status, const QString &description)
{
    if (!m_current)
        return;
    std::unique_ptr<Action> action = std::move(m_current);
    if (m_actionTask) {
        m_clock.cancel(m_actionTask);
        m_actionTask = 0;
    }
    disconnect(action->waitConnection);
    if (action->kind == Action::Speak || action->kind == Action::Think)
        armBalloonAutoHide(kBalloonLingerMs);
    if (action->kind == Action::Speak && action->voiced && m_voice.owner == this) {
        m_voice.owner = nullptr;
        if (status != CharacterRequest::Complete && m_voice.voice)
            m_voice.voice->stop();
    }
    updateFigure();
    action->request->finish(status, description);
    emit requestCompleted(action->request);
    kick();
}

void Character::interrupt(Action &action)
{
    disconnect(action.waitConnection);
    if (action.kind == Action::Speak && action.voiced && m_voice.owner == this) {
        m_voice.owner = nullptr;
        if (m_voice.voice)
            m_voice.voice->stop();
    }
    action.request->finish(CharacterRequest::Interrupted);
}

void Character::Stop()
{
    // Showing and hiding are never stopped: a Show waiting in the queue still runs, and one under way completes
    // at once in its end state, so a stopped character is never left half visible.
    std::deque<std::unique_ptr<Action>> dropped;
    std::deque<std::unique_ptr<Action>> kept;
    for (auto &action : m_queue) {
        if (action->kind == Action::Show || action->kind == Action::Hide)
            kept.push_back(std::move(action));
        else
            dropped.push_back(std::move(action));
    }
    m_queue.swap(kept);
    std::unique_ptr<Action> current = std::move(m_current);
    for (Clock::TaskId *task : { &m_kickTask, &m_actionTask, &m_frameTask }) {
        if (*task) {
            m_clock.cancel(*task);
            *task = 0;
        }
    }
    hideBalloon();
    if (current && current->kind == Action::Hide)
        setShownNow(false, Cause::Program);
    if (current && current->kind == Action::Move)
        emit moved(Left(), Top(), Cause::Program);
    updateFigure();
    if (current) {
        if (current->kind == Action::Show || current->kind == Action::Hide)
            current->request->finish(CharacterRequest::Complete);
        else
            interrupt(*current);
        emit requestCompleted(current->request);
    }
    for (auto &action : dropped) {
        interrupt(*action);
        emit requestCompleted(action->request);
    }
    if (!m_queue.empty())
        kick();
    else
        scheduleIdleBlink();
}

void Character::Stop(const CharacterRequestPtr &request)
{
    if (!request)
        return;
    if (m_current && m_current->request == request) {
        if (m_frameTask) {
            m_clock.cancel(m_frameTask);
            m_frameTask = 0;
        }
        if (m_current->kind == Action::Speak || m_current->kind == Action::Think)
            hideBalloon();
        if (m_current->kind == Action::Speak && m_current->voiced && m_voice.owner == this && m_voice.voice)
            m_voice.voice->stop();
        finishCurrent(CharacterRequest::Interrupted);
        return;
    }
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if ((*it)->request == request) {
            std::unique_ptr<Action> action = std::move(*it);
            m_queue.erase(it);
            interrupt(*action);
            emit requestCompleted(action->request);
            return;
        }
    }
}

void Character::scheduleFrame()
{
    if (m_frameTask)
        return;
    // Frames fall every kFrameMs from the start of the action, however late the last one ran: the frame rate holds,
    // and an animation played again shows the same poses.
    // The next frame follows the one this frame shows (framePose's frame time), so that a timer that fires a little
    // early or late asks for no frame that shows the same pose again.
    const qint64 shown = frameElapsed();
    qint64 next = shown + kFrameMs;
    // A pose held for a while (a look held, an arm kept raised) draws nothing new: the next frame is the one that
    // shows a change, or ends the animation.
    if (m_current && m_current->animation && m_blinkUntil <= m_clock.msecs())
        next = nextChangeOfAnimation(shown);
    m_frameTask = m_clock.callAfter(std::max<qint64>(m_actionStart + next - m_clock.msecs(), 0), [this] {
        m_frameTask = 0;
        frame();
    });
}

qint64 Character::frameElapsed() const
{
    const qint64 elapsed = std::max<qint64>(m_clock.msecs() - m_actionStart, 0);
    return (elapsed + kFrameMs / 2) / kFrameMs * kFrameMs;
}

qint64 Character::nextChangeOfAnimation(qint64 elapsed) const
{
    const qint64 durationMs = m_current->durationMs;
    const qint64 now = m_clock.msecs();
    const CharacterPose shown = poseAt(elapsed, now);
    qint64 next = elapsed + kFrameMs;
    while (next < durationMs && poseAt(next, now) == shown)
        next += kFrameMs;
    return next;
}

void Character::frame()
{
    if (!m_current) {
        updateFigure();
        return;
    }
    Action &action = *m_current;
    const qint64 elapsed = m_clock.msecs() - m_actionStart;
    switch (action.kind) {
    case Action::Show:
    case Action::Hide:
    case Action::Play:
        if (frameElapsed() >= action.durationMs) {
            if (action.kind == Action::Hide)
                setShownNow(false, Cause::Program);
            finishCurrent(CharacterRequest::Complete);
            return;
        }
        break;
    case Action::Move: {
        const double t = std::clamp(double(elapsed) / action.durationMs, 0.0, 1.0);
        const double eased = t * t * (3 - 2 * t);
        placeAt(action.from + (action.target - action.from) * eased);
        if (t >= 1.0) {
            emit moved(Left(), Top(), Cause::Program);
            finishCurrent(CharacterRequest::Complete);
            return;
        }
        break;
    }
    case Action::Speak:
        if (!action.voiced) {
            qsizetype shown = 0;
            qint64 total = 0;
            for (const auto &step : std::as_const(action.pace)) {
                if (step.second <= elapsed)
                    shown = step.first;
                total = std::max(total, step.second);
            }
            revealSpeech(shown);
            if (elapsed >= total + 300) {
                revealSpeech(action.text.size());
                finishCurrent(CharacterRequest::Complete);
                return;
            }
        } else if (elapsed > 30000 + 3 * (action.pace.isEmpty() ? 0 : action.pace.last().second)) {
            // A voice that never reports its end must not hold the queue for ever.
            voiceTakenOver();
            return;
        }
        break;
    default:
        return;
    }
    updateFigure();
    scheduleFrame();
}

CharacterPose Character::currentPose() const
{
    const qint64 now = m_clock.msecs();
    return poseAt(now - m_actionStart, now);
}

CharacterPose Character::framePose() const
{
    return poseAt(frameElapsed(), m_clock.msecs());
}

CharacterPose Character::poseAt(qint64 elapsed, qint64 now) const
{
    CharacterPose pose = m_definition.rest;
    if (m_current) {
        const Action &action = *m_current;
        if (action.animation) {
            const qint64 animationMs = action.animation->durationMs();
            pose = action.animation->poseAt(m_fromPose, elapsed);
            if (action.kind == Action::Play && elapsed > animationMs) {
                const double t = std::clamp(double(elapsed - animationMs) / kReturnToRestMs, 0.0, 1.0);
                pose = CharacterPose::blend(pose, m_definition.rest, t * t * (3 - 2 * t));
            }
        } else if (action.kind == Action::Move) {
            // Travelling: a light bounce, and a bird flaps its wings.
            const double phase = elapsed / 90.0;
            pose[CharacterPose::BodyY] -= std::abs(std::sin(phase * 0.5)) * 3;
            if (m_definition.figure == QLatin1String("bird")) {
                pose[CharacterPose::ArmL] = 70 + 45 * std::sin(phase);
                pose[CharacterPose::ArmR] = pose[CharacterPose::ArmL];
            } else {
                pose[CharacterPose::ArmL] = 15 + 10 * std::sin(phase * 0.5);
                pose[CharacterPose::ArmR] = 15 - 10 * std::sin(phase * 0.5);
            }
        } else if (action.kind == Action::Speak) {
            // The mouth (or beak) moves while the words come, the brows and the head with it. The brows and the
            // tilt move by a fraction of a pixel a frame: they go in steps of at most half a pixel, so that most
            // frames change the mouth alone and only the mouth is drawn again.
            const bool talking = action.revealed < action.text.size();
            if (talking) {
                const double phase = elapsed / 75.0;
                pose[CharacterPose::Mouth] = std::max(
                    pose[CharacterPose::Mouth], 0.15 + 0.55 * std::abs(std::sin(phase) * std::cos(phase * 0.37)));
                const CharacterFigure::TalkingSteps steps =
                    CharacterFigure::talkingSteps(QRectF(rect()), m_definition, devicePixelRatioF());
                const CharacterFigure::TalkingSway sway = CharacterFigure::talkingSway(elapsed);
                pose[CharacterPose::Brows] += inSteps(sway.brows, steps.brows);
                pose[CharacterPose::HeadTilt] += inSteps(sway.headTilt, steps.headTilt);
            }
        }
    }
    if (m_blinkUntil > now)
        pose[CharacterPose::Eyes] = 0;
    return pose;
}

void Character::showBalloon(int kind, const QString &text)
{
    if (m_balloonTask) {
        m_clock.cancel(m_balloonTask);
        m_balloonTask = 0;
    }
    const quint32 style = m_balloonProperties.Style();
    if (!(style & CharacterBalloon::BalloonOn)) {
        hideBalloon();
        return;
    }
    m_balloon->setContent(static_cast<CharacterBalloon::Kind>(kind), text, style);
    updateBalloonPlacement();
}

void Character::hideBalloon()
{
    if (m_balloonTask) {
        m_clock.cancel(m_balloonTask);
        m_balloonTask = 0;
    }
    // Hidden first, so that emptying it draws nothing.
    m_balloon->hide();
    m_balloon->setContent(CharacterBalloon::Speech, QString(), m_balloonProperties.Style());
}

void Character::armBalloonAutoHide(qint64 delayMs)
{
    if (!(m_balloonProperties.Style() & CharacterBalloon::AutoHide) || !m_balloon->isVisible())
        return;
    if (m_balloonTask)
        m_clock.cancel(m_balloonTask);
    m_balloonTask = m_clock.callAfter(delayMs, [this] {
        m_balloonTask = 0;
        // A new balloon may be coming from the queue; only an idle character lets its balloon go.
        if (!m_current || (m_current->kind != Action::Speak && m_current->kind != Action::Think))
            hideBalloon();
    });
}

void Character::updateBalloonPlacement()
{
    if (m_balloon->text().isEmpty())
        return;
    // A hidden or parked character keeps its balloon out of sight too: its words are heard, not seen.
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->geometry().intersects(placedRect());
    if (!m_shown || !onScreen) {
        m_balloon->hide();
        return;
    }
    m_balloon->placeBeside(placedRect());
    if (!m_balloon->isVisible())
        m_balloon->show();
    m_balloon->raise();
    FrontWindows::raiseOpened();
}

bool Character::isBalloonShown() const
{
    return m_balloon->isVisible();
}

QString Character::balloonText() const
{
    return m_balloon->isVisible() ? m_balloon->shownText() : QString();
}

void Character::setIdleBlinking(bool on)
{
    m_idleBlinking = on;
    if (!on && m_blinkTask) {
        m_clock.cancel(m_blinkTask);
        m_blinkTask = 0;
    }
    if (on)
        scheduleIdleBlink();
}

void Character::scheduleIdleBlink()
{
    // A blink every few seconds keeps an idle character alive at the cost of two repaints, no running timer.
    if (!m_idleBlinking || m_blinkTask || !m_shown)
        return;
    const qint64 delay = 3500 + QRandomGenerator::global()->bounded(5000);
    m_blinkTask = m_clock.callAfter(delay, [this] {
        m_blinkTask = 0;
        if (m_current || !m_shown)
            return;
        m_blinkUntil = m_clock.msecs() + 150;
        updateFigure();
        m_blinkTask = m_clock.callAfter(160, [this] {
            m_blinkTask = 0;
            updateFigure();
            scheduleIdleBlink();
        });
    });
}

void Character::setShownNow(bool shown, Cause cause)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (shown) {
        applyPlace();
        scheduleIdleBlink();
        emit shownBy(cause);
    } else {
        hide();
        m_balloon->hide();
        emit hiddenBy(cause);
    }
}

void Character::updateFigure()
{
    // Frames where nothing moves (a held pose, a stop at rest) cost no drawing, and a frame where only the face
    // moves (a blink, talking) draws the face alone. The pose to draw is the one of the last request: every change
    // since the last drawing lies in the area asked for, so the figure is never drawn half in one pose.
    const CharacterPose pose = framePose();
    if (!m_repaintPending && m_paintedPose && *m_paintedPose == pose)
        return;
    const QRect area = m_paintedPose
        ? CharacterFigure::changedArea(QRectF(rect()), m_definition, *m_paintedPose, pose).toAlignedRect()
        : rect();
    m_targetPose = pose;
    m_repaintPending = true;
    if (!QRegion(area).subtracted(m_pendingArea).isEmpty()) {
        m_pendingArea |= area;
        update(area);
    }
}

void Character::paintEvent(QPaintEvent *event)
{
    // A paint nobody asked for (an expose) draws the pose on screen, not a newer one over part of the window only.
    const CharacterPose pose = m_repaintPending && m_targetPose ? *m_targetPose : m_paintedPose.value_or(framePose());
    QPainter painter(this);
    // The picture of the figure is copied over the area to draw. Qt hands a translucent window that area cleared
    // to transparent, and over transparent pixels blending a picture gives the picture itself: copied as it
    // stands, it costs a plain copy of each row instead of a blend of each pixel. Over a window without an alpha
    // channel (no compositing) it is blended as before.
    const bool copyOver = TranslucentPicture::paintsOverTransparent(painter);
    if (CharacterFigure::showsNothing(pose)) {
        // Grown from nothing (the Show's first frame): there is nothing to draw over what is there.
    } else if (m_current) {
        // A frame drawn before in this pose over this area (an animation played again, the start of a speech) is
        // copied as it was drawn.
        const QRegion region = event->region();
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (const DrawnFrames::Frame *kept = m_drawnFrames.find(pose, region, pixels, ratio))
            DrawnFrames::drawOver(painter, region, *kept, copyOver);
        else
            drawMovingFrame(painter, region, pose, copyOver);
    } else {
        TranslucentPicture::drawOver(painter, event->region(), idlePicture(pose), copyOver);
    }
    if (m_repaintPending && !m_pendingArea.subtracted(event->region()).isEmpty()) {
        // Drawn for another reason (exposed): the asked-for area still waits for its own drawing.
        return;
    }
    m_paintedPose = pose;
    m_repaintPending = false;
    m_pendingArea = QRegion();
}

void Character::drawMovingFrame(QPainter &painter, const QRegion &region, const CharacterPose &pose, bool copyOver)
{
    // Moving, the figure is drawn on the pool's thread into a picture and copied: drawn on the window's thread, every
    // larger shape would be split across the pool and waited for, a thread switch for each shape. Should the pool be
    // busy, the figure is drawn here. The parts that stand still while the arms or the head move are copied from the
    // layer kept for them.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_frameImage.size() != pixels || m_frameImage.devicePixelRatio() != ratio) {
        m_frameImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frameImage.setDevicePixelRatio(ratio);
    }
    const QRectF target(rect());
    const bool started = PoolDrawing::drawAndWait([&] {
        QPainter offscreen(&m_frameImage);
        offscreen.setClipRegion(region);
        offscreen.setCompositionMode(QPainter::CompositionMode_Source);
        offscreen.fillRect(target, Qt::transparent);
        offscreen.setCompositionMode(QPainter::CompositionMode_SourceOver);
        CharacterFigure::paintLayered(offscreen, target, m_definition, pose, m_stillLayer);
        offscreen.end();
    });
    if (started) {
        TranslucentPicture::drawOver(painter, region, m_frameImage, copyOver);
        m_drawnFrames.offer(pose, region, m_frameImage);
    } else {
        CharacterFigure::paint(painter, target, m_definition, pose);
    }
}

const QImage &Character::idlePicture(const CharacterPose &pose)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    for (const IdlePicture &entry : m_idlePictures) {
        if (entry.pose == pose && entry.image.size() == pixels && entry.image.devicePixelRatio() == ratio)
            return entry.image;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const auto draw = [&] {
        QPainter painter(&image);
        CharacterFigure::paint(painter, QRectF(rect()), m_definition, pose);
    };
    // Drawn on the pool's thread as a moving frame is, the same pixels for less work; here when the pool is busy.
    if (!PoolDrawing::drawAndWait(draw))
        draw();
    if (m_idlePictures.size() >= 2)
        m_idlePictures.pop_front();
    m_idlePictures.push_back({ pose, std::move(image) });
    return m_idlePictures.back().image;
}

void Character::mousePressEvent(QMouseEvent *event)
{
    m_pressButton = event->button();
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressOrigin = m_place;
    m_dragging = false;
}

void Character::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressButton != Qt::LeftButton || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging && (global - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        emit dragStarted(1, shiftCode(event->modifiers()), m_pressGlobal.x(), m_pressGlobal.y());
    }
    if (m_dragging)
        placeAt(m_pressOrigin + (global - m_pressGlobal));
}

void Character::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    const int button = mouseButtonCode(event->button());
    const int shift = shiftCode(event->modifiers());
    const bool wasDragging = m_dragging;
    m_dragging = false;
    m_pressButton = Qt::NoButton;
    if (wasDragging) {
        emit dragCompleted(button, shift, global.x(), global.y());
        emit moved(Left(), Top(), Cause::User);
        return;
    }
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    if (button != 0)
        emit clicked(button, shift, global.x(), global.y());
}

void Character::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    m_swallowRelease = true;
    const int button = mouseButtonCode(event->button());
    if (button != 0)
        emit doubleClicked(button, shiftCode(event->modifiers()), global.x(), global.y());
}

void Character::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_balloon->isVisible() || !m_balloon->text().isEmpty())
        updateBalloonPlacement();
}

void Character::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_balloon->isVisible())
        updateBalloonPlacement();
}
