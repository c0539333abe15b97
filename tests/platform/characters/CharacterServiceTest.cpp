#include "platform/characters/CharacterService.h"

#include "platform/Clock.h"
#include "platform/characters/CharacterBalloon.h"
#include "platform/characters/CharacterFigure.h"
#include "platform/characters/SpeechTags.h"
#include "support/FakeSpeechVoice.h"
#include "support/PaintedAreas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const QString kC1 = QStringLiteral("Character1");
const QString kC2 = QStringLiteral("Character2");

class CharacterServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setCurrent(&clock);
        folder = dir.filePath(QStringLiteral("characters"));
        QDir().mkpath(folder);
        for (const char *file : { "Benoit.acs", "Birdie.acs" }) {
            const QString name = QString::fromLatin1(file);
            ASSERT_TRUE(QFile::copy(
                QDir(QStringLiteral(MARVOLEN_CHARACTER_SOURCE_DIR)).filePath(name), QDir(folder).filePath(name)));
        }
        service = std::make_unique<CharacterService>(folder, &voice, &clock);
        service->setIdleBlinking(false);
    }

    void TearDown() override
    {
        service.reset();
        Clock::setCurrent(nullptr);
    }

    Character *loadBoth()
    {
        QString error;
        EXPECT_TRUE(service->Load(kC1, QStringLiteral("Benoit.acs"), &error)) << error.toStdString();
        EXPECT_TRUE(service->Load(kC2, QStringLiteral("Birdie.acs"), &error)) << error.toStdString();
        return service->character(kC1);
    }

    // Runs the clock until the request is done, a frame at a time, at most limitMs.
    bool runUntilDone(const CharacterRequestPtr &request, qint64 limitMs = 20000)
    {
        for (qint64 t = 0; t <= limitMs && !request->isDone(); t += 20)
            clock.advance(20);
        return request->isDone();
    }

    // The character, shown at once and drawn on screen; null when it is missing or does not show.
    Character *shownOnScreen(const QString &id)
    {
        Character *c = service->character(id);
        if (!c || !runUntilDone(c->Show(true)))
            return nullptr;
        QCoreApplication::processEvents();
        return c;
    }

    void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }

    VirtualClock clock;
    QTemporaryDir dir;
    QString folder;
    FakeSpeechVoice voice;
    std::unique_ptr<CharacterService> service;
};

TEST_F(CharacterServiceTest, LoadsByBareNameAndListsTheFolder)
{
    Character *benoit = loadBoth();
    ASSERT_NE(benoit, nullptr);
    EXPECT_EQ(benoit->Name(), QStringLiteral("Benoit"));
    EXPECT_EQ(service->character(kC2)->Name(), QStringLiteral("Birdie"));
    EXPECT_GE(benoit->AnimationNames().size(), 20);
    EXPECT_EQ(service->characterFiles(), (QStringList { "Benoit.acs", "Birdie.acs" }));
    EXPECT_EQ(service->fileOf(kC2), QStringLiteral("Birdie.acs"));
    EXPECT_FALSE(benoit->Visible());
}

TEST_F(CharacterServiceTest, RefusesNamesThatLeaveTheFolderAndFilesThatAreNotCharacters)
{
    QFile outside(dir.filePath(QStringLiteral("outside.acs")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(QFile(QDir(folder).filePath(QStringLiteral("Benoit.acs"))).fileName().toUtf8());
    outside.close();
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath(QStringLiteral("Benoit.acs")), outside.fileName() + ".real"));
    ASSERT_TRUE(QFile::link(outside.fileName() + ".real", QDir(folder).filePath(QStringLiteral("link.acs"))));
    QFile broken(QDir(folder).filePath(QStringLiteral("broken.acs")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("MZ\x90\x00 not a character");
    broken.close();

    const char *names[] = { "../outside.acs",
        "sub/Benoit.acs",
        "..\\outside.acs",
        "..",
        "",
        ".",
        "/etc/passwd",
        "C:Benoit.acs",
        "missing.acs",
        "link.acs",
        "broken.acs" };
    for (const char *name : names) {
        QString error;
        EXPECT_FALSE(service->Load(kC1, QString::fromLatin1(name), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_EQ(service->character(kC1), nullptr) << name;
    }
}

TEST_F(CharacterServiceTest, AFileReadAheadIsReadAgainWhenItChangedOrWentSince)
{
    const QString benoit = QDir(folder).filePath(QStringLiteral("Benoit.acs"));
    const QString birdie = QDir(folder).filePath(QStringLiteral("Birdie.acs"));
    // Names that are not bare or missing files are skipped here; Load reports them.
    service->preload({ QStringLiteral("Benoit.acs"), QStringLiteral("../Benoit.acs"), QStringLiteral("None.acs") });

    // The file now holds another character: Load shows the file as it is, not as it was read ahead.
    QFile source(birdie);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray other = source.readAll();
    QFile target(benoit);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    target.write(other);
    target.close();
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    ASSERT_TRUE(target.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    target.close();
    QString error;
    ASSERT_TRUE(service->Load(kC1, QStringLiteral("Benoit.acs"), &error)) << error.toStdString();
    EXPECT_EQ(service->character(kC1)->Name(), QStringLiteral("Birdie"));
    service->Unload(kC1);

    // Read ahead, then removed: Load fails as for any missing file.
    service->preload({ QStringLiteral("Birdie.acs") });
    ASSERT_TRUE(QFile::remove(birdie));
    EXPECT_FALSE(service->Load(kC2, QStringLiteral("Birdie.acs"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("找不到角色文件"))) << error.toStdString();
}

// The files of a folder opened while it looks on, as the system reports each opening.
class OpenedFiles
{
public:
    explicit OpenedFiles(const QString &folder)
        : m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_watch >= 0 && inotify_add_watch(m_watch, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            close(m_watch);
            m_watch = -1;
        }
    }
    ~OpenedFiles()
    {
        if (m_watch >= 0)
            close(m_watch);
    }
    OpenedFiles(const OpenedFiles &) = delete;
    OpenedFiles &operator=(const OpenedFiles &) = delete;

    bool looking() const { return m_watch >= 0; }

    // The names of the files opened since the last call, a name for every opening, sorted.
    QStringList take()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(m_watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names.append(QFile::decodeName(event->name));
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        names.sort();
        return names;
    }

private:
    int m_watch = -1;
};

// At start-up the learner's two characters and the two default ones are read ahead; when the learner keeps a default
// one, its file is read once, and loading the characters reads nothing more.
TEST_F(CharacterServiceTest, AFileNamedTwiceIsReadAheadOnceAndLoadReadsItNoMore)
{
    OpenedFiles opened(folder);
    ASSERT_TRUE(opened.looking());
    service->preload({ QStringLiteral("Benoit.acs"),
        QStringLiteral("Birdie.acs"),
        QStringLiteral("Benoit.acs"),
        QStringLiteral("Birdie.acs") });
    EXPECT_EQ(opened.take().join(QLatin1Char(' ')).toStdString(), "Benoit.acs Birdie.acs");
    loadBoth();
    EXPECT_EQ(opened.take().join(QLatin1Char(' ')).toStdString(), "");
}

TEST_F(CharacterServiceTest, AnIdentifierOrAFileIsNeverTakenTwice)
{
    QString error;
    ASSERT_TRUE(service->Load(kC1, QStringLiteral("Benoit.acs")));
    EXPECT_FALSE(service->Load(kC1, QStringLiteral("Birdie.acs"), &error));
    EXPECT_FALSE(service->Load(kC2, QStringLiteral("Benoit.acs"), &error));
    EXPECT_FALSE(error.isEmpty());
    service->Unload(kC1);
    EXPECT_EQ(service->character(kC1), nullptr);
    EXPECT_TRUE(service->Load(kC2, QStringLiteral("Benoit.acs"), &error)) << error.toStdString();
}

TEST_F(CharacterServiceTest, ShowMoveAndPlayRunAsQueuedRequestsThatComplete)
{
    Character *c = loadBoth();
    QSignalSpy completed(service.get(), &CharacterService::requestCompleted);
    QSignalSpy shown(service.get(), &CharacterService::shown);
    QSignalSpy moved(service.get(), &CharacterService::moved);

    c->setLeft(100);
    c->setTop(200);
    EXPECT_EQ(c->Left(), 100);
    EXPECT_EQ(c->Top(), 200);
    const CharacterRequestPtr show = c->Show(true);
    // Nothing runs inside the call: the caller holds the request before anything about it is reported.
    EXPECT_EQ(show->Status(), CharacterRequest::Pending);
    clock.advance(0);
    EXPECT_EQ(show->Status(), CharacterRequest::Complete);
    EXPECT_TRUE(c->Visible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(shown.count(), 1);

    const CharacterRequestPtr glide = c->MoveTo(300, 240, 1000);
    const CharacterRequestPtr wave = c->Play(QStringLiteral("wave"));
    const CharacterRequestPtr unknown = c->Play(QStringLiteral("NoSuchAnimation"));
    clock.advance(500);
    EXPECT_EQ(glide->Status(), CharacterRequest::InProgress);
    EXPECT_GT(c->Left(), 100);
    EXPECT_LT(c->Left(), 300);
    EXPECT_EQ(wave->Status(), CharacterRequest::Pending);
    ASSERT_TRUE(runUntilDone(glide));
    EXPECT_EQ(c->Left(), 300);
    EXPECT_EQ(c->Top(), 240);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.first().at(0).toString(), kC1);
    ASSERT_TRUE(runUntilDone(wave));
    EXPECT_EQ(wave->Status(), CharacterRequest::Complete);
    ASSERT_TRUE(runUntilDone(unknown));
    EXPECT_EQ(unknown->Status(), CharacterRequest::Failed);
    EXPECT_FALSE(unknown->Description().isEmpty());
    EXPECT_EQ(completed.count(), 4);

    const CharacterRequestPtr hide = c->Hide();
    ASSERT_TRUE(runUntilDone(hide));
    EXPECT_FALSE(c->Visible());
    EXPECT_FALSE(c->isVisible());
}

TEST_F(CharacterServiceTest, RequestsOfOneCharacterRunOneAfterTheOther)
{
    Character *c = loadBoth();
    c->Show(true);
    clock.advance(0);
    QStringList order;
    QObject::connect(
        service.get(), &CharacterService::requestStarted, service.get(), [&](const CharacterRequestPtr &r) {
            order << QStringLiteral("start %1").arg(r->ID());
        });
    QObject::connect(
        service.get(), &CharacterService::requestCompleted, service.get(), [&](const CharacterRequestPtr &r) {
            order << QStringLiteral("end %1").arg(r->ID());
        });
    const CharacterRequestPtr think = c->Think(QStringLiteral("我在想..."));
    const CharacterRequestPtr play = c->Play(QStringLiteral("Think"));
    const CharacterRequestPtr speak = c->Speak(QStringLiteral("\\Spd=140\\One two three"));
    clock.advance(0);
    EXPECT_EQ(c->balloonText(), QStringLiteral("我在想..."));
    EXPECT_EQ(c->balloonWindow()->kind(), CharacterBalloon::Thought);
    EXPECT_TRUE(voice.spoken().isEmpty());
    ASSERT_TRUE(runUntilDone(play));
    EXPECT_TRUE(think->isDone());
    clock.advance(0);
    EXPECT_EQ(speak->Status(), CharacterRequest::InProgress);
    voice.finishSpeaking();
    EXPECT_EQ(speak->Status(), CharacterRequest::Complete);
    auto ids = [](const CharacterRequestPtr &r) {
        return QStringList { QStringLiteral("start %1").arg(r->ID()), QStringLiteral("end %1").arg(r->ID()) };
    };
    EXPECT_EQ(order, ids(think) + ids(play) + ids(speak));
}

// A request starts from the figure as it stands between requests: a speech that follows a look keeps no half-open
// mouth, sway or tilt of its own start, so once its words are all out the figure stands at rest.
TEST_F(CharacterServiceTest, ASpeechAfterALookStartsFromTheFigureAtRest)
{
    Character *c = loadBoth();
    c->Show(true);
    c->setLanguageID(0x409);
    const CharacterRequestPtr look = c->Play(QStringLiteral("LookLeft"));
    const CharacterRequestPtr speak = c->Speak(QStringLiteral("Nice to meet you."));
    ASSERT_TRUE(runUntilDone(look));
    clock.advance(0);
    ASSERT_EQ(speak->Status(), CharacterRequest::InProgress);
    clock.advance(400);
    emit voice.wordReached(0, 17);
    ASSERT_EQ(c->balloonText(), QStringLiteral("Nice to meet you."));
    ASSERT_EQ(speak->Status(), CharacterRequest::InProgress);
    const CharacterPose rest = c->definition().rest;
    const CharacterPose pose = c->currentPose();
    for (const CharacterPose::Param part :
        { CharacterPose::Mouth, CharacterPose::Brows, CharacterPose::HeadTilt, CharacterPose::LookX }) {
        EXPECT_DOUBLE_EQ(pose[part], rest[part]) << "part " << int(part);
    }
    voice.finishSpeaking();
    EXPECT_EQ(speak->Status(), CharacterRequest::Complete);
}

TEST_F(CharacterServiceTest, SpeechPrefixesSteerTheVoiceAndAreNeverSpoken)
{
    Character *c = loadBoth();
    c->Show(true);
    c->setLanguageID(0x409);
    const CharacterRequestPtr speak = c->Speak(QStringLiteral("\\Spd=220\\Nice to meet you."));
    clock.advance(0);
    ASSERT_EQ(voice.spoken(), QStringList { QStringLiteral("Nice to meet you.") });
    EXPECT_EQ(voice.rate(), SpeechTags::rateForSpeed(220));
    EXPECT_EQ(voice.volume(), 100);
    EXPECT_EQ(voice.voice(), QStringLiteral("en"));
    // The words appear as they are heard.
    EXPECT_TRUE(c->isBalloonShown());
    EXPECT_EQ(c->balloonText(), QString());
    emit voice.wordReached(0, 4);
    EXPECT_EQ(c->balloonText(), QStringLiteral("Nice"));
    voice.finishSpeaking();
    EXPECT_EQ(speak->Status(), CharacterRequest::Complete);
    EXPECT_EQ(c->balloonText(), QStringLiteral("Nice to meet you."));

    // Silent forms: the balloon shows the text at the speaking pace, the voice says nothing.
    for (const QString &text : { QStringLiteral("\\Spd=140\\\\Vol=1\\Quiet please"),
             QStringLiteral("\\Spd=140\\\\<volume level='0'>\\Quiet please") }) {
        const qsizetype before = voice.spoken().size();
        const CharacterRequestPtr silent = c->Speak(text);
        clock.advance(0);
        EXPECT_EQ(voice.spoken().size(), before) << text.toStdString();
        EXPECT_EQ(silent->Status(), CharacterRequest::InProgress);
        ASSERT_TRUE(runUntilDone(silent));
        EXPECT_EQ(silent->Status(), CharacterRequest::Complete);
        EXPECT_EQ(c->balloonText(), QStringLiteral("Quiet please"));
    }

    // A Chinese character speaks with a Chinese voice when one is installed.
    c->setLanguageID(0x804);
    c->Speak(QStringLiteral("你好"));
    clock.advance(0);
    EXPECT_EQ(voice.voice(), QStringLiteral("cmn"));
    EXPECT_EQ(voice.spoken().last(), QStringLiteral("你好"));
}

TEST_F(CharacterServiceTest, WithTheBalloonOffTheWordsAreOnlyHeard)
{
    Character *c = loadBoth();
    c->Show(true);
    c->Balloon().setStyle(0x021C000A);
    const CharacterRequestPtr speak = c->Speak(QStringLiteral("Hello"));
    clock.advance(0);
    EXPECT_FALSE(c->isBalloonShown());
    EXPECT_EQ(voice.spoken().last(), QStringLiteral("Hello"));
    voice.finishSpeaking();
    EXPECT_EQ(speak->Status(), CharacterRequest::Complete);
}

TEST_F(CharacterServiceTest, AParkedCharacterIsHeardButItsBalloonStaysOutOfSight)
{
    Character *c = loadBoth();
    c->setLeft(-320);
    c->setTop(-320);
    c->Show(true);
    const CharacterRequestPtr speak = c->Speak(QStringLiteral("\\Spd=140\\Where am I?"));
    clock.advance(0);
    EXPECT_TRUE(c->Visible());
    EXPECT_FALSE(c->isBalloonShown());
    EXPECT_EQ(voice.spoken().last(), QStringLiteral("Where am I?"));
    // Brought back on screen, its balloon comes along.
    c->setLeft(100);
    c->setTop(300);
    EXPECT_TRUE(c->isBalloonShown());
    voice.finishSpeaking();
    EXPECT_EQ(speak->Status(), CharacterRequest::Complete);
}

TEST_F(CharacterServiceTest, StopEndsTheCurrentRequestAndDropsTheQueue)
{
    Character *c = loadBoth();
    c->Show(true);
    const CharacterRequestPtr speak = c->Speak(QStringLiteral("A long sentence"));
    const CharacterRequestPtr play = c->Play(QStringLiteral("Wave"));
    const CharacterRequestPtr think = c->Think(QStringLiteral("..."));
    clock.advance(0);
    ASSERT_EQ(speak->Status(), CharacterRequest::InProgress);
    QSignalSpy completed(service.get(), &CharacterService::requestCompleted);
    const int stopsBefore = voice.stopCount();
    c->Stop();
    for (const auto &r : { speak, play, think })
        EXPECT_EQ(r->Status(), CharacterRequest::Interrupted);
    EXPECT_EQ(completed.count(), 3);
    EXPECT_GT(voice.stopCount(), stopsBefore);
    EXPECT_FALSE(c->isBusy());
    EXPECT_FALSE(c->isBalloonShown());
    // A late end of the cut speech changes nothing.
    voice.finishSpeaking();
    EXPECT_EQ(speak->Status(), CharacterRequest::Interrupted);

    // Showing and hiding are never dropped: a character stopped before it appeared still appears.
    Character *c2 = service->character(kC2);
    const CharacterRequestPtr appear = c2->Show();
    const CharacterRequestPtr chatter = c2->Play(QStringLiteral("Wave"));
    c2->Stop();
    EXPECT_EQ(chatter->Status(), CharacterRequest::Interrupted);
    ASSERT_TRUE(runUntilDone(appear));
    EXPECT_EQ(appear->Status(), CharacterRequest::Complete);
    EXPECT_TRUE(c2->Visible());

    // Stopping one queued request leaves the others.
    const CharacterRequestPtr first = c->Play(QStringLiteral("Blink"));
    const CharacterRequestPtr second = c->Play(QStringLiteral("Wave"));
    c->Stop(second);
    EXPECT_EQ(second->Status(), CharacterRequest::Interrupted);
    ASSERT_TRUE(runUntilDone(first));
    EXPECT_EQ(first->Status(), CharacterRequest::Complete);
}

TEST_F(CharacterServiceTest, ACharacterWaitsForTheOthersRequest)
{
    Character *c1 = loadBoth();
    Character *c2 = service->character(kC2);
    c1->Show(true);
    c2->Show(true);
    const CharacterRequestPtr first = c1->Speak(QStringLiteral("\\Spd=140\\\\Vol=1\\Hello, Birdie."));
    c2->Wait(first);
    const CharacterRequestPtr reply = c2->Play(QStringLiteral("Wave"));
    clock.advance(500);
    EXPECT_EQ(first->Status(), CharacterRequest::InProgress);
    EXPECT_EQ(reply->Status(), CharacterRequest::Pending);
    ASSERT_TRUE(runUntilDone(first));
    clock.advance(0);
    EXPECT_EQ(reply->Status(), CharacterRequest::InProgress);
    ASSERT_TRUE(runUntilDone(reply));

    // Waiting for a request that is already over does not hold anything up.
    const CharacterRequestPtr done = c2->Wait(first);
    clock.advance(0);
    EXPECT_EQ(done->Status(), CharacterRequest::Complete);
}

TEST_F(CharacterServiceTest, OneSharedVoiceCutsTheEarlierSpeaker)
{
    Character *c1 = loadBoth();
    Character *c2 = service->character(kC2);
    const CharacterRequestPtr a = c1->Speak(QStringLiteral("First"));
    clock.advance(0);
    const CharacterRequestPtr b = c2->Speak(QStringLiteral("Second"));
    clock.advance(0);
    EXPECT_EQ(a->Status(), CharacterRequest::Interrupted);
    EXPECT_EQ(b->Status(), CharacterRequest::InProgress);
    voice.finishSpeaking();
    EXPECT_EQ(b->Status(), CharacterRequest::Complete);
}

TEST_F(CharacterServiceTest, MouseEventsArriveWithTheIdentifierButtonAndScreenPosition)
{
    Character *c = loadBoth();
    c->setLeft(200);
    c->setTop(150);
    c->Show(true);
    clock.advance(0);
    QSignalSpy clicked(service.get(), &CharacterService::clicked);
    QSignalSpy doubleClicked(service.get(), &CharacterService::doubleClicked);
    QSignalSpy dragStarted(service.get(), &CharacterService::dragStarted);
    QSignalSpy dragCompleted(service.get(), &CharacterService::dragCompleted);

    const QPoint at(40, 60);
    sendMouse(c, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    sendMouse(c, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), kC1);
    EXPECT_EQ(clicked.at(0).at(1).toInt(), 2);
    EXPECT_EQ(clicked.at(0).at(3).toInt(), c->mapToGlobal(at).x());
    EXPECT_EQ(clicked.at(0).at(4).toInt(), c->mapToGlobal(at).y());

    // A double click reports the click of its first press, then the double click, and no second click.
    sendMouse(c, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(c, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    sendMouse(c, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(c, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(1).toInt(), 1);
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(1).toInt(), 1);

    // Dragging moves the window and is no click.
    const QPoint origin = c->pos();
    sendMouse(c, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(c, QEvent::MouseMove, at + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dragStarted.count(), 1);
    sendMouse(c, QEvent::MouseButtonRelease, at + QPoint(30, 20) - QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dragCompleted.count(), 1);
    EXPECT_EQ(c->pos(), origin + QPoint(30, 20));
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(CharacterServiceTest, AnIdleCharacterRunsNoTimer)
{
    Character *c1 = loadBoth();
    Character *c2 = service->character(kC2);
    c1->Show();
    c2->Show();
    c1->Speak(QStringLiteral("\\Vol=1\\Hi"));
    const CharacterRequestPtr last = c2->Play(QStringLiteral("Congratulate"));
    ASSERT_TRUE(runUntilDone(last));
    clock.advance(10000);
    EXPECT_FALSE(c1->isBusy());
    EXPECT_FALSE(c1->isAnimating());
    EXPECT_FALSE(c2->isAnimating());
    // Balloons have gone by themselves and nothing is left to run.
    EXPECT_FALSE(c1->isBalloonShown());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(CharacterServiceTest, UnloadingInterruptsWhatWasQueued)
{
    Character *c = loadBoth();
    const CharacterRequestPtr play = c->Play(QStringLiteral("Wave"));
    service->Unload(kC1);
    EXPECT_EQ(play->Status(), CharacterRequest::Interrupted);
    EXPECT_EQ(service->character(kC1), nullptr);
    clock.advance(5000);
}

// A character is drawn again only when its figure changes: a stop at rest or a frame of a held pose costs no drawing.
TEST_F(CharacterServiceTest, TheFigureIsDrawnAgainOnlyWhenItsPoseChanges)
{
    Character *c = loadBoth();
    ASSERT_TRUE(runUntilDone(c->Show(true)));
    QCoreApplication::processEvents(); // shown on screen and drawn
    c->repaint();
    ASSERT_FALSE(c->isRepaintPending());

    c->Stop();
    EXPECT_FALSE(c->isRepaintPending()) << "stopped at rest";

    const CharacterRequestPtr wave = c->Play(QStringLiteral("Wave"));
    clock.advance(0);
    clock.advance(200);
    EXPECT_TRUE(c->isRepaintPending()) << "the arm moves";
    c->repaint();
    EXPECT_FALSE(c->isRepaintPending());

    // Cut half way, the figure goes back to rest: that is a change.
    c->Stop();
    EXPECT_TRUE(c->isRepaintPending());
    c->repaint();
    ASSERT_TRUE(runUntilDone(c->Play(QStringLiteral("Wave"))));
    c->repaint();
    clock.advance(1000);
    EXPECT_FALSE(c->isRepaintPending()) << "nothing moved since the last drawing";
}

// What a character's window shows, drawn into a transparent picture of its size.
QImage shownWindow(Character &c)
{
    QImage window(c.size(), QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    c.render(&window, QPoint(), QRegion(), QWidget::DrawChildren);
    return window;
}

// The character's figure drawn whole in the pose of the moment, as its window should show it.
QImage figureInPose(const Character &c)
{
    QImage expected(c.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    CharacterFigure::paint(painter, QRectF(c.rect()), c.definition(), c.currentPose());
    painter.end();
    return expected;
}

// What a character's window shows, at rest and moving, is its figure in the pose of the moment, pixel for pixel:
// the picture is copied into a translucent window's area as it stands, never blended over what was there.
TEST_F(CharacterServiceTest, TheWindowShowsTheFigureInItsPosePixelForPixel)
{
    loadBoth();
    for (const QString &id : { kC1, kC2 }) {
        Character *c = shownOnScreen(id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(shownWindow(*c), figureInPose(*c)) << id.toStdString() << " at rest";

        const CharacterRequestPtr wave = c->Play(QStringLiteral("Wave"));
        clock.advance(0);
        for (int step = 0; step < 6; ++step) {
            clock.advance(120);
            ASSERT_TRUE(c->isAnimating());
            EXPECT_EQ(shownWindow(*c), figureInPose(*c)) << id.toStdString() << " waving, step " << step;
        }
        c->Stop();
        EXPECT_EQ(shownWindow(*c), figureInPose(*c)) << id.toStdString() << " stopped";
    }
}

// While a character talks, its brows and head move in steps too small to see and most frames change the mouth
// alone: the window is asked to paint only the areas that changed, and what it then shows, frame after frame, is the
// figure drawn whole in the pose of the moment, pixel for pixel.
TEST_F(CharacterServiceTest, WhileACharacterTalksTheRepaintedAreasCoverEveryChangeAndAreMostlyTheMouth)
{
    loadBoth();
    for (const QString &id : { kC1, kC2 }) {
        Character *c = shownOnScreen(id);
        ASSERT_NE(c, nullptr);
        QImage accumulated = shownWindow(*c);
        const CharacterFigure::TalkingSteps steps =
            CharacterFigure::talkingSteps(QRectF(c->rect()), c->definition(), c->devicePixelRatioF());
        ASSERT_GT(steps.headTilt, 0);
        ASSERT_GT(steps.brows, 0);

        PaintedAreas painted;
        c->installEventFilter(&painted);
        const CharacterRequestPtr speech = c->Speak(QStringLiteral("Hello, how are you today?"));
        clock.advance(0);
        ASSERT_FALSE(speech->isDone());
        QSet<double> tilts;
        QSet<double> brows;
        CharacterPose previous = c->currentPose();
        int frames = 0;
        int mouthAlone = 0;
        for (int frame = 0; frame < 100; ++frame) {
            painted.areas = QRegion();
            clock.advance(40);
            QCoreApplication::processEvents();
            const CharacterPose pose = c->currentPose();
            tilts.insert(pose[CharacterPose::HeadTilt]);
            brows.insert(pose[CharacterPose::Brows]);
            EXPECT_LE(
                std::abs(pose[CharacterPose::HeadTilt] - previous[CharacterPose::HeadTilt]), steps.headTilt * 1.001);
            EXPECT_LE(std::abs(pose[CharacterPose::Brows] - previous[CharacterPose::Brows]), steps.brows * 1.001);
            previous = pose;
            if (painted.areas.isEmpty())
                continue; // the same picture as the last frame's: nothing is drawn
            ++frames;
            const QRect area = painted.areas.boundingRect();
            mouthAlone += area.width() * area.height() * 12 < c->width() * c->height() ? 1 : 0;
            // The window keeps what it showed outside the areas painted again.
            c->render(&accumulated, area.topLeft(), painted.areas, QWidget::DrawChildren);
            ASSERT_EQ(accumulated, figureInPose(*c)) << id.toStdString() << ", frame " << frame;
        }
        c->removeEventFilter(&painted);
        // Four seconds of talking: the head and brows still move, through several steps each way.
        EXPECT_GE(tilts.size(), 5) << id.toStdString();
        EXPECT_GE(brows.size(), 3) << id.toStdString();
        EXPECT_GE(frames, 60) << id.toStdString();
        EXPECT_GT(mouthAlone, frames / 2) << id.toStdString();
        voice.finishSpeaking();
        ASSERT_TRUE(speech->isDone());
        QCoreApplication::processEvents();
    }
}

// A character that plays an animation again from the same pose shows the same poses at the same frame times: from
// the third time on (a frame is kept the second time it is drawn), every frame is copied from the frames kept and none
// is drawn anew, and what the window shows, frame after frame, is the figure drawn whole in the pose of the moment,
// pixel for pixel.
TEST_F(CharacterServiceTest, AnAnimationPlayedAgainCopiesTheFramesItDrewWithTheSamePixels)
{
    loadBoth();
    for (const QString &id : { kC1, kC2 }) {
        Character *c = shownOnScreen(id);
        ASSERT_NE(c, nullptr);
        QImage accumulated = shownWindow(*c);
        PaintedAreas painted;
        c->installEventFilter(&painted);
        for (int play = 0; play < 3; ++play) {
            const qsizetype keptBefore = c->drawnFrames().count();
            int frames = 0;
            qsizetype copied = 0;
            const CharacterRequestPtr look = c->Play(QStringLiteral("LookLeft"));
            clock.advance(0);
            while (!look->isDone()) {
                painted.areas = QRegion();
                clock.advance(40);
                // The last frame, back at rest, is the idle figure's picture.
                const bool moving = !look->isDone();
                const qsizetype foundBefore = c->drawnFrames().found();
                QCoreApplication::processEvents();
                if (painted.areas.isEmpty())
                    continue;
                frames += moving ? 1 : 0;
                copied += c->drawnFrames().found() - foundBefore;
                c->render(&accumulated, painted.areas.boundingRect().topLeft(), painted.areas, QWidget::DrawChildren);
                ASSERT_EQ(accumulated, figureInPose(*c))
                    << id.toStdString() << ", play " << play << ", frame " << frames;
            }
            QCoreApplication::processEvents();
            EXPECT_GE(frames, 10) << id.toStdString();
            if (play == 2) {
                EXPECT_EQ(copied, frames) << id.toStdString() << ": every frame copied";
                EXPECT_EQ(c->drawnFrames().count(), keptBefore) << id.toStdString() << ": nothing new kept";
            }
        }
        c->removeEventFilter(&painted);
        EXPECT_LE(c->drawnFrames().bytes(), 3 * 1024 * 1024);
    }
}

// A paint nobody asked for between two frames (part of the window exposed) draws the pose on screen, not the next
// frame's: the next frame still finds its pose new and draws it over its whole area, so the figure is never left
// half in one pose and half in the other.
TEST_F(CharacterServiceTest, AnExposeBetweenFramesLeavesTheNextFrameToDrawItsPose)
{
    loadBoth();
    Character *c = shownOnScreen(kC1);
    ASSERT_NE(c, nullptr);
    PaintedAreas painted;
    c->installEventFilter(&painted);
    const CharacterRequestPtr look = c->Play(QStringLiteral("LookLeft"));
    clock.advance(0);
    for (int frame = 0; frame < 2; ++frame) {
        clock.advance(40);
        QCoreApplication::processEvents();
    }
    clock.advance(25);
    c->repaint(QRect(0, 0, c->width() / 2, c->height()));
    painted.areas = QRegion();
    clock.advance(15);
    QCoreApplication::processEvents();
    ASSERT_FALSE(look->isDone());
    EXPECT_FALSE(painted.areas.isEmpty()) << "the next frame was drawn";
    EXPECT_FALSE(c->isRepaintPending());
    c->removeEventFilter(&painted);
}

// Frames fall every 40 ms from the start of an animation, and a held pose runs no frame: while a look is held, nothing
// runs until the figure turns back, the window keeps showing the held pose, and the look ends on the same frame as it
// would with a frame every 40 ms.
TEST_F(CharacterServiceTest, AHeldPoseRunsNoFrameUntilTheFigureMovesAgain)
{
    loadBoth();
    Character *c = shownOnScreen(kC1);
    ASSERT_NE(c, nullptr);
    const qint64 durationMs = c->definition().animation(QStringLiteral("LookLeft"))->durationMs() + 260;

    // The times the look's frames run, one task after the other.
    CharacterRequestPtr look = c->Play(QStringLiteral("LookLeft"));
    clock.advance(0);
    qint64 start = clock.msecs();
    QList<qint64> frames;
    while (!look->isDone()) {
        ASSERT_TRUE(clock.runNext());
        frames.append(clock.msecs() - start);
        EXPECT_EQ(frames.last() % 40, 0) << frames.last();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownWindow(*c), figureInPose(*c)) << frames.last();
    }
    qint64 gapStart = 0;
    qint64 gapEnd = 0;
    for (qsizetype i = 1; i < frames.size(); ++i) {
        if (frames[i] - frames[i - 1] > gapEnd - gapStart) {
            gapStart = frames[i - 1];
            gapEnd = frames[i];
        }
    }
    // The look turns in 300 ms, is held for 1100 ms and turns back in 260 ms.
    EXPECT_GE(gapEnd - gapStart, 1000);
    EXPECT_EQ(frames.last(), (durationMs + 39) / 40 * 40);
    EXPECT_LT(frames.size(), durationMs / 40 / 2);

    // Played again, half way through the hold the window still shows the pose the hold began with.
    look = c->Play(QStringLiteral("LookLeft"));
    clock.advance(0);
    start = clock.msecs();
    clock.advance(gapStart);
    QCoreApplication::processEvents();
    const CharacterPose held = c->currentPose();
    clock.advance((gapEnd - gapStart) / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->currentPose(), held);
    EXPECT_FALSE(c->isRepaintPending());
    EXPECT_EQ(shownWindow(*c), figureInPose(*c));
    ASSERT_TRUE(runUntilDone(look));
}

} // namespace
