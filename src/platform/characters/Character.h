#pragma once

#include "platform/Clock.h"
#include "platform/characters/CharacterDefinition.h"
#include "platform/characters/CharacterFigure.h"
#include "platform/characters/CharacterRequest.h"
#include "platform/characters/DrawnFrames.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class CharacterBalloon;
class SpeechVoice;
struct VoiceChannel;

// The balloon settings of a character, reached as Balloon().
class CharacterBalloonProperties
{
public:
    // The balloon the characters speak in on screen: on, hiding by itself and paced with the speech.
    static constexpr quint32 ShownStyle = 0x0220000D;
    // The same with the balloon off, for a character that speaks without showing the text.
    static constexpr quint32 OffStyle = 0x021C000C;

    quint32 Style() const { return m_style; }
    void setStyle(quint32 style);

private:
    friend class Character;
    quint32 m_style = ShownStyle;
    std::function<void()> m_changed;
};

// One animated character: a frameless, translucent, always-on-top window that the learner can drag. Speech,
// thoughts, animations, moves, showing and hiding are requests queued per character and carried out one after
// the other; properties (position, size, balloon style) take effect at once.
class Character : public QWidget
{
    Q_OBJECT

public:
    enum class Cause
    {
        User,
        Program
    };

    Character(const QString &characterId, CharacterDefinition definition, VoiceChannel &voice, Clock &clock);
    ~Character() override;

    QString characterId() const { return m_id; }
    QString Name() const { return m_definition.name; }
    QString Description() const { return m_definition.description; }
    QStringList AnimationNames() const { return m_definition.animationNames(); }
    const CharacterDefinition &definition() const { return m_definition; }

    // Screen pixels. Setting them moves or resizes the character at once; a negative Left parks it off screen.
    // Left and Top are the place the program gave, whatever the window manager made of it; a character placed
    // wholly off screen is hidden there instead (it stays Visible for the program).
    int Left() const { return m_place.x(); }
    void setLeft(int left);
    int Top() const { return m_place.y(); }
    void setTop(int top);
    int Width() const { return geometry().width(); }
    void setWidth(int width);
    int Height() const { return geometry().height(); }
    void setHeight(int height);

    // 0x409 English, 0x804 Chinese: picks the voice the character speaks with.
    int LanguageID() const { return m_languageId; }
    void setLanguageID(int languageId) { m_languageId = languageId; }
    CharacterBalloonProperties &Balloon() { return m_balloonProperties; }
    bool SoundEffectsOn() const { return m_soundEffectsOn; }
    void setSoundEffectsOn(bool on) { m_soundEffectsOn = on; }
    bool AutoPopupMenu() const { return m_autoPopupMenu; }
    void setAutoPopupMenu(bool on) { m_autoPopupMenu = on; }
    // True once a Show has run and until a Hide runs (also while parked off screen).
    bool Visible() const { return m_shown; }

    // Queued requests; each returns its request object at once.
    CharacterRequestPtr Show(bool fast = false);
    CharacterRequestPtr Hide(bool fast = false);
    // Glides to (x, y) in speedMs milliseconds; 0 jumps.
    CharacterRequestPtr MoveTo(int x, int y, int speedMs = 1000);
    // Plays the named animation (any letter case); an unknown name fails the request.
    CharacterRequestPtr Play(const QString &animation);
    // Speaks text in a speech balloon; leading speed and volume tags steer the voice and are not spoken.
    CharacterRequestPtr Speak(const QString &text);
    // Shows text in a thought balloon, silently.
    CharacterRequestPtr Think(const QString &text);
    // Later requests of this character wait until request (of another character) has finished.
    CharacterRequestPtr Wait(const CharacterRequestPtr &request);
    // Ends what the character is doing and drops everything queued; showing and hiding are not dropped.
    void Stop();
    // Ends or drops one request.
    void Stop(const CharacterRequestPtr &request);
    void StopAll() { Stop(); }

    // State for the preview and tests.
    CharacterPose currentPose() const;
    // The pose a frame shows now: the pose at the frame time nearest to now. A moving character's frames fall every
    // 40 ms from the start of what it does, so an animation played again from the same pose shows the same poses.
    CharacterPose framePose() const;
    // The frames kept to be copied instead of drawn again (for tests).
    const DrawnFrames &drawnFrames() const { return m_drawnFrames; }
    // Whether the figure will be drawn afresh: a change of pose asks for a drawing, the same pose again does not.
    bool isRepaintPending() const { return m_repaintPending; }
    bool isBusy() const { return m_current != nullptr || !m_queue.empty(); }
    bool isAnimating() const { return m_frameTask != 0; }
    bool isBalloonShown() const;
    QString balloonText() const;
    CharacterBalloon *balloonWindow() const { return m_balloon.get(); }
    void setIdleBlinking(bool on);

    // Called by the voice channel.
    void voiceWordReached(int position, int length);
    void voiceFinished();
    void voiceFailed();
    void voiceTakenOver();

signals:
    // Buttons: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in screen pixels.
    void clicked(int button, int shift, int x, int y);
    void doubleClicked(int button, int shift, int x, int y);
    void dragStarted(int button, int shift, int x, int y);
    void dragCompleted(int button, int shift, int x, int y);
    void moved(int x, int y, Character::Cause cause);
    void shownBy(Character::Cause cause);
    void hiddenBy(Character::Cause cause);
    void requestStarted(const CharacterRequestPtr &request);
    void requestCompleted(const CharacterRequestPtr &request);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Asks for the figure to be drawn again when its pose is no longer the one on screen.
    void updateFigure();
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Action;

    CharacterRequestPtr enqueue(std::unique_ptr<Action> action);
    void kick();
    // Takes the next queued request, if none is running, and starts it by its kind.
    void startNext();
    void startShow(Action &action);
    void startHide(Action &action);
    void startMove(Action &action);
    void startPlay(Action &action);
    void startThought(Action &action);
    void startWait(Action &action);
    void finishCurrent(CharacterRequest::State status, const QString &description = {});
    void interrupt(Action &action);
    void scheduleFrame();
    void frame();
    // Milliseconds since the current action started, rounded to the nearest frame time.
    qint64 frameElapsed() const;
    // The pose elapsed milliseconds into the current action, with the eyes shut while a blink lasts at now.
    CharacterPose poseAt(qint64 elapsed, qint64 now) const;
    // The frame time, in milliseconds into the current animation, at which its pose next differs from the one at
    // elapsed, or the first frame time at or after its end.
    qint64 nextChangeOfAnimation(qint64 elapsed) const;
    void startSpeech(Action &action);
    void showBalloon(int kind, const QString &text);
    void hideBalloon();
    void armBalloonAutoHide(qint64 delayMs);
    void updateBalloonPlacement();
    void revealSpeech(qsizetype length);
    void scheduleIdleBlink();
    void setShownNow(bool shown, Cause cause);
    // The figure in a pose it holds while idle, drawn once and then copied: an idle character only blinks, so its
    // open-eyed and blinking poses are not drawn shape by shape each time.
    const QImage &idlePicture(const CharacterPose &pose);
    // Draws a moving frame over region: on the pool's thread into m_frameImage, then copied.
    void drawMovingFrame(QPainter &painter, const QRegion &region, const CharacterPose &pose, bool copyOver);
    void placeAt(const QPoint &topLeft);
    // Puts the window at the given place, or hides it while that place is off every screen.
    void applyPlace();
    QRect placedRect() const { return { m_place, size() }; }

    QString m_id;
    CharacterDefinition m_definition;
    VoiceChannel &m_voice;
    Clock &m_clock;
    std::unique_ptr<CharacterBalloon> m_balloon;
    CharacterBalloonProperties m_balloonProperties;

    int m_languageId;
    bool m_soundEffectsOn = false;
    bool m_autoPopupMenu = true;
    bool m_shown = false;
    QPoint m_place;

    std::deque<std::unique_ptr<Action>> m_queue;
    std::unique_ptr<Action> m_current;
    quint64 m_nextRequestId = 1;
    std::optional<CharacterPose> m_paintedPose; // the pose last drawn
    std::optional<CharacterPose> m_targetPose; // the pose the pending drawing shows
    QRegion m_pendingArea; // what the pending drawing must cover
    bool m_repaintPending = false;
    struct IdlePicture
    {
        CharacterPose pose;
        QImage image;
    };
    std::deque<IdlePicture> m_idlePictures; // the last two idle poses drawn
    QImage m_frameImage; // a moving figure, drawn off the window's thread
    CharacterFigure::StillLayer m_stillLayer; // the moving figure's parts that stand still, copied frame to frame
    DrawnFrames m_drawnFrames; // moving frames kept to be copied when they come again

    CharacterPose m_fromPose; // where the current action started
    qint64 m_actionStart = 0;
    Clock::TaskId m_kickTask = 0;
    Clock::TaskId m_frameTask = 0;
    Clock::TaskId m_actionTask = 0;
    Clock::TaskId m_balloonTask = 0;
    Clock::TaskId m_blinkTask = 0;
    qint64 m_blinkUntil = -1;
    bool m_idleBlinking = true;

    // Mouse state: the press, whether it turned into a drag, and a click a double click already answered.
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QPoint m_pressGlobal;
    QPoint m_pressOrigin;
    bool m_dragging = false;
    bool m_swallowRelease = false;
};

// The speech voice the characters share: one speaks at a time, and the one that speaks gets its events.
struct VoiceChannel
{
    SpeechVoice *voice = nullptr;
    QPointer<Character> owner;
};
