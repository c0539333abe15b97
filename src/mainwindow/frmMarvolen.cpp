#include "mainwindow/frmMarvolen.h"

#include "library/LibraryConnections.h"
#include "mainwindow/BackgroundMusic.h"
#include "mainwindow/CommandMenu.h"
#include "mainwindow/CycleNumbers.h"
#include "mainwindow/FloatingWindowHolds.h"
#include "mainwindow/KeyCommands.h"
#include "mainwindow/LibraryMessages.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/PhoneticLine.h"
#include "mainwindow/SceneSets.h"
#include "mainwindow/ShellHost.h"
#include "mainwindow/WordAtCursor.h"
#include "mainwindow/frmDictionary.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterService.h"
#include "platform/database/Connection.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/MusicPlayer.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QAction>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>

using Runtime::pixelsToTwipsX;
using Runtime::pixelsToTwipsY;
using Runtime::twipsRect;
using Runtime::twipsToPixelsX;
using Runtime::twipsToPixelsY;

Q_LOGGING_CATEGORY(lcWords, "marvolen.words")

frmMarvolen::frmMarvolen(QWidget *parent)
    : Form(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_session(new StudySession(
          *this,
          [services = &MainServices::current()]() -> SceneLists * {
              return services->shell ? services->shell->loadedSceneLists() : nullptr;
          },
          this))
    , m_services(&MainServices::current())
    , m_music(new BackgroundMusic(
          m_services->music,
          [this]() -> CommandMenu & {
              return commandMenu();
          },
          this))
    , m_characters(new FloatingCharacters(
          *m_services,
          *m_session,
          *this,
          [this]() -> CommandMenu & {
              return commandMenu();
          },
          this))
{
    stayBehindOpenedWindows();
    setObjectName(QStringLiteral("frmMarvolen"));
    setWindowTitle(QStringLiteral("Marvolen"));
    createControls();
    setUpCycle();
}

frmMarvolen::~frmMarvolen() = default;

void frmMarvolen::trace(const QString &step)
{
    if (m_services->trace)
        m_services->trace(step);
}

void frmMarvolen::createControls()
{
    m_backColor = colorFromBgr(0xC00000);
    setAutoFillBackground(true);
    setBackColor(m_backColor);
    resize(twipsToPixelsX(5985), twipsToPixelsY(345));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);

    // Made in stacking order: a control made later lies above the ones before it.
    createToolbar(this);
    connect(cmdExpand, &QPushButton::clicked, this, &frmMarvolen::cmdExpand_Click);
    createSymbolAndBorder(this);
    createSentenceLabels(this);
    watchControls();
    createTimers();
}

void frmMarvolen::watchControls()
{
    // The window sees the keys and the mouse of all its controls first.
    installEventFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *> { cmdExpand,
             fraTools,
             Label2,
             imgPause,
             imgPreviousScene,
             imgNextScene,
             imgPreviousSentence,
             imgNextSentence,
             imgPlay,
             PicSymbol,
             lblsentence[0],
             lblsentence[1],
             lblsentence[2],
             lblDispPause,
             Label1 })
        w->installEventFilter(this);
}

// The auto-hide and flash timers, and the update check's.
void frmMarvolen::createTimers()
{
    tmrAutoHide = new Timer(this);
    tmrFlash = new Timer(this);
    for (Timer *timer : { tmrAutoHide, tmrFlash })
        timer->setEnabled(false);
    tmrAutoHide->setInterval(10000);
    tmrFlash->setInterval(2000);
    connect(tmrAutoHide, &Timer::timeout, this, &frmMarvolen::tmrAutoHide_Timer);
    connect(tmrFlash, &Timer::timeout, this, &frmMarvolen::tmrFlash_Timer);
    m_updateCheck = shell().newUpdateCheck(this);
}

void frmMarvolen::paintEvent(QPaintEvent *event)
{
    Form::paintEvent(event);
    QPainter painter(this);
    for (const LineShape *line : { &LineLeft, &LineRight, &LineTop, &LineBottom }) {
        painter.setPen(QPen(line->BorderColor, 1));
        painter.drawLine(
            twipsToPixelsX(line->X1), twipsToPixelsY(line->Y1), twipsToPixelsX(line->X2), twipsToPixelsY(line->Y2));
    }
}

double frmMarvolen::Left() const
{
    return Runtime::pixelsToTwipsX(place().x());
}

double frmMarvolen::Top() const
{
    return Runtime::pixelsToTwipsY(place().y());
}

double frmMarvolen::Width() const
{
    return Runtime::pixelsToTwipsX(width());
}

double frmMarvolen::Height() const
{
    return Runtime::pixelsToTwipsY(height());
}

void frmMarvolen::setLeft(double twips)
{
    setPlace({ twipsToPixelsX(twips), place().y() });
}

void frmMarvolen::setTop(double twips)
{
    setPlace({ place().x(), twipsToPixelsY(twips) });
}

void frmMarvolen::setWidth(double twips)
{
    resize(twipsToPixelsX(twips), height());
}

double frmMarvolen::controlLeft(const QWidget *control)
{
    return Runtime::pixelsToTwipsX(control->x());
}

void frmMarvolen::setControlLeft(QWidget *control, double twips)
{
    control->move(twipsToPixelsX(twips), control->y());
}

void frmMarvolen::setBackColor(const QColor &color)
{
    m_backColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    if (PicSymbol) {
        QPalette ps = PicSymbol->palette();
        ps.setColor(QPalette::Window, color);
        PicSymbol->setPalette(ps);
    }
}

void frmMarvolen::Form_Load()
{
    // The character names whose speech the English voice also reads aloud.
    m_characters->setEnglishVoiceCharacters(QStringLiteral(",monkey king,saeko sensei,f1,rover,clippit,"));
    m_readerOpen = false;

    // Topmost (a window flag here), at a fifth of the screen's width on the top edge.
    trace(QStringLiteral("topmost"));
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    setPlace({ screen.left() + static_cast<int>(Runtime::roundHalfEven(screen.width() * 0.2)), screen.top() });

    makeRoomForExpandButton();

    // The version caption.
    Label1->setText(QStringLiteral("Marvolen Marvolen  %1版本").arg(shell().versionText()));

    // The music list, and the grammar command only when its page is there.
    trace(QStringLiteral("LoadMusicList"));
    m_music->LoadMusicList();
    commandMenu().setGrammarAvailable(QFile::exists(DataFolder::filePath(QStringLiteral("engGrammar.html"))));

    showSplashAndWindow();

    // The three libraries.
    trace(QStringLiteral("Connect2Mdb"));
    if (!Connect2Mdb()) {
        // The main library is the program's material: without it the program ends after its message.
        m_ending = true;
        return;
    }
    trace(QStringLiteral("Connect2Mvl2"));
    Connect2Mvl2();
    trace(QStringLiteral("Connect2MyText"));
    Connect2MyText();

    // The music device starts closed.
    if (m_services->music)
        m_services->music->stop();

    // The settings and the stored volumes.
    trace(QStringLiteral("ReadConfig"));
    ReadConfig();
    shell().applyStoredVolumes(m_services->mixer);

    // No sentence set until a scene is opened.
    m_session->sentences() = RecordSet();

    startPlaying();
}

void frmMarvolen::makeRoomForExpandButton()
{
    const double w = Runtime::pixelsToTwipsX(cmdExpand->width());
    for (LineShape *line : { &LineLeft, &LineRight, &LineTop, &LineBottom }) {
        line->X1 += w;
        line->X2 += w;
    }
    setControlLeft(PicSymbol, controlLeft(PicSymbol) + w);
    setControlLeft(lblDispPause, controlLeft(lblDispPause) + w);
    setWidth(Width() + w);
}

// The splash for two to three seconds, then the window in its stored colour and the tips when asked for.
void frmMarvolen::showSplashAndWindow()
{
    // The splash, for two to three seconds; timers and events keep running meanwhile.
    trace(QStringLiteral("splash"));
    shell().showSplash();
    m_splashShowing = true;
    Clock::current().callAfter(0, [self = QPointer<frmMarvolen>(this)] {
        if (self)
            self->prepareWhileSplashShows();
    });
    ModPublic::WaitSeconds(2);
    m_splashShowing = false;
    shell().closeSplash();
    createSentenceMirror(this);

    // The stored background colour.
    bool ok = false;
    const quint32 back = Settings::read(Settings::SmallWinBackColor).toUInt(&ok);
    if (ok)
        setBackColor(colorFromBgr(back));
    else
        setBackColor(m_backColor);

    trace(QStringLiteral("show"));
    show();
    // Start-up, not the cycle: the window is drawn before the tips window comes up over it.
    Runtime::DoEvents();

    // The tips window when the learner asked for it.
    if (Settings::countsAsOn(Settings::DispTips)) {
        trace(QStringLiteral("tips"));
        shell().showTips();
        Runtime::DoEvents();
    }
}

// The characters, the voices and the current scene; the window ready for input.
void frmMarvolen::startPlaying()
{
    // The characters, and the window ready for input.
    trace(QStringLiteral("characters"));
    m_characters->loadCharacters();
    m_characters->placeCharacters();
    Label1->clear();
    Label1->resize(0, Label1->height());
    PicSymbol->setEnabled(true);
    txtlblSentence0->setGeometry(0, lblsentence[0]->y(), txtlblSentence0->width(), lblsentence[0]->height());

    // The Chinese and the English voice.
    trace(QStringLiteral("voices"));
    m_characters->createVoices();

    trace(QStringLiteral("OpenCurrentScene"));
    m_session->OpenCurrentScene();

    // The day's text on the wallpaper, unless the learner turned it off; silent when the desktop refuses.
    if (Settings::countsAsOn(Settings::AutoShowDesktopEnglish))
        shell().writeDesktopEnglish();

    // The deferred-work timer and the first attempt of the update check (it asks AutoVer itself).
    trace(QStringLiteral("update check"));
    m_updateCheck->start();

    PicSymbol->setEnabled(true);
    setEnabled(true);
    trace(QStringLiteral("enabled"));
}

// The splash stands for a fixed time: the windows that follow it are laid out and drawn once off screen
// meanwhile, so that fonts, styles and layouts are ready and they appear at once when the wait ends.
void frmMarvolen::prepareWhileSplashShows()
{
    if (!m_splashShowing)
        return;
    if (m_services->warmUp)
        m_services->warmUp();
    createSentenceMirror(this);
    // The lines' fonts with text of the kind each shows: the first use of a font looks through the system's fonts,
    // for Chinese and phonetic characters also for a font that has them.
    for (const FontSample &sample : fontSamples())
        QFontMetrics(sample.font).horizontalAdvance(sample.text);
    prepareOffScreen();
    // The first database opened starts the database engine; the libraries themselves open at their step.
    Connection::warmUp();
    // The first text in the old code page (the settings, the library's texts) loads the system's converters.
    CodePage::fromAnsi(CodePage::toAnsi(QStringLiteral("英语")));
    if (m_services->characters) {
        m_services->characters->preload({ Settings::read(Settings::Character1),
            Settings::read(Settings::Character2),
            DefaultCharacter1,
            DefaultCharacter2 });
    }
    if (Settings::countsAsOn(Settings::DispTips)) {
        shell().prepareTipsOffScreen();
    }
}

ShellHost &frmMarvolen::shell() const
{
    Q_ASSERT(m_services->shell);
    return *m_services->shell;
}

CommandMenu &frmMarvolen::commandMenu() const
{
    return shell().commandMenu();
}

bool frmMarvolen::isPicSymbolEnabled() const
{
    return PicSymbol->isEnabled();
}

void frmMarvolen::popUpCommandMenu(double xTwips, double yTwips)
{
    commandMenu().popUp(mapToGlobal(QPoint(twipsToPixelsX(xTwips), twipsToPixelsY(yTwips))));
}

FloatingWindowServices frmMarvolen::windowServices()
{
    return { m_session, this, m_characters, this, this };
}

FloatingWindowServices frmMarvolen::loadedWindowServices()
{
    return isFormLoaded<frmMarvolen>() ? form<frmMarvolen>().windowServices() : FloatingWindowServices {};
}

void frmMarvolen::setSymbolEnabled(bool enabled)
{
    PicSymbol->setEnabled(enabled);
}

QString frmMarvolen::shownEnglish() const
{
    return lblsentence[0]->text();
}

QString frmMarvolen::shownChinese() const
{
    return lblsentence[1]->text();
}

void frmMarvolen::setSentenceHint(const QString &hint)
{
    lblsentence[0]->setToolTip(hint);
    lblsentence[1]->setToolTip(hint);
}

void frmMarvolen::Form_Unload(bool &)
{
    // The cycle stops first: the waits below run events, and no tick may meet a window half closed.
    m_session->stopCycle();
    trace(QStringLiteral("unload characters"));
    m_characters->unloadCharacters();
    if (Settings::countsAsOn(Settings::AutoSave)) {
        trace(QStringLiteral("SaveConfig"));
        SaveConfig();
        const int position = m_session->sentences().AbsolutePosition();
        if (position > 0)
            Settings::write(Settings::Current, QString::number(position));
    } else {
        Settings::write(Settings::Current, QStringLiteral("1"));
    }
    trace(QStringLiteral("close"));
    m_session->sentences() = RecordSet();
    m_session->library().closeAll();
    m_characters->closeVoices();
    if (m_services->music)
        m_services->music->stop();
    if (m_services->clips)
        m_services->clips->stop();
    m_session->stopCycle();
    for (Timer *timer : { tmrAutoHide, tmrFlash })
        timer->setEnabled(false);
    m_updateCheck->tmrEnglish_Read().setEnabled(false);
    trace(QStringLiteral("end"));
}

bool frmMarvolen::Connect2Mdb()
{
    LibraryError error;
    const bool ok = m_session->library().Connect2Mdb(&error);
    LibraryMessages::show(error, m_services->shell);
    return ok;
}

void frmMarvolen::Connect2Mvl2()
{
    LibraryError error;
    m_session->library().Connect2Mvl2(&error);
    LibraryMessages::show(error, m_services->shell);
    if (VoiceTextDataOld()) {
        commandMenu().disableWordListItems();
        m_session->switches().set(StudySwitches::ShowPhonetics, false);
    }
}

bool frmMarvolen::Connect2MyText()
{
    LibraryError error;
    const bool ok = m_session->library().Connect2MyText(&error);
    LibraryMessages::show(error, m_services->shell);
    return ok;
}

// ==== Settings and recorded-voice playback ====

namespace {

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

// The settings the session has read, shown: the menu's check marks, the music, the auto-hide, the scene's name
// and the colours.
void frmMarvolen::settingsRead()
{
    commandMenu(); // loaded with the settings, as it always was; its check marks follow the switches

    // The switches the menu shows (reading aloud and the translation the session has read itself).
    StudySwitches &on = m_session->switches();
    on.readStored(StudySwitches::SequenceMusic);
    if (!VoiceTextDataOld())
        on.readStored(StudySwitches::ShowPhonetics);

    // Background music; music already playing the chosen file goes on undisturbed.
    if (!Settings::isOn(Settings::MusicEnabled)) {
        on.set(StudySwitches::MusicOff, true);
    } else if (!m_music->isPlaying(
                   BackgroundMusic::musicFolder() + QLatin1Char('/') + Settings::read(Settings::Music))) {
        m_music->PlayMusic();
    }

    // Auto-hide hides the window and the characters; characters switched off stay hidden.
    const bool autoHide = Settings::isOn(Settings::AutoHide);
    tmrAutoHide->setEnabled(autoHide);
    on.set(StudySwitches::HideWindow, autoHide);
    on.set(StudySwitches::HideCharacters, autoHide);
    if (!m_session->charactersShown())
        on.set(StudySwitches::HideCharacters, true);

    lblsentence[0]->setText(m_session->bigScene() + QLatin1Char('-') + m_session->smallScene());
    lblsentence[1]->setText(m_session->bigScene() + QLatin1Char('-') + m_session->smallScene());

    // The colours; a stored value that is no colour gives the default colour, as the settings dialog shows it.
    setTextColor(lblsentence[0], colorFromBgr(Settings::colourOrDefault(Settings::SmallWinEngFontColor)));
    setTextColor(lblsentence[1], colorFromBgr(Settings::colourOrDefault(Settings::SmallWinChnFontColor)));
    setTextColor(lblsentence[2], lblsentence[0]->palette().color(QPalette::WindowText));
    setBackColor(colorFromBgr(Settings::colourOrDefault(Settings::SmallWinBackColor)));
}

bool frmMarvolen::autoHideChosen() const
{
    // The settings dialog's box when the dialog exists, else what the dialog would tick when it loads. Asking
    // the dialog would load it, which stops the cycle and disables this window.
    StudySwitches &on = m_session->switches();
    return shell().loadedSceneLists() ? shell().loadedSceneLists()->isAutoHideTicked()
                                      : on.isOn(StudySwitches::HideWindow) && on.isOn(StudySwitches::HideCharacters);
}

QString frmMarvolen::chosenMusic() const
{
    CommandMenu &about = commandMenu();
    const int chosen = m_music->MusicIndex();
    const int index = chosen >= 0 && chosen < about.musicItems().size() ? chosen : 0;
    return about.musicItems()[index]->text();
}

void frmMarvolen::PlayVoice(const QString &file, qint64 fromMs, qint64 toMs)
{
    // A new playback cuts the one before it, also when the new file cannot be played.
    if (!m_services->clips)
        return;
    m_services->clips->stop();
    m_services->clips->play(file, std::max<qint64>(fromMs, 0), toMs > fromMs ? toMs : -1);
}

// ==== Opening the current scene, and stepping through sentences and scenes ====

namespace {

const QString WaitText = QStringLiteral("正在导入数据，请稍候。。。");

} // namespace

QWidget *frmMarvolen::waitFrame()
{
    if (!fraWait) {
        fraWait = new QWidget(this);
        fraWait->setObjectName(QStringLiteral("fraWait"));
        fraWait->setAutoFillBackground(true);
        QPalette p = fraWait->palette();
        p.setColor(QPalette::Window, colorFromBgr(0xFF0000));
        fraWait->setPalette(p);
        fraWait->resize(width(), height());
        auto *label = new QLabel(WaitText, fraWait);
        label->setObjectName(QStringLiteral("lblWait"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #ffffff;"));
        label->setFont(QFont(QStringLiteral("SimSun")));
        label->setGeometry(0, 0, fraWait->width(), fraWait->height());
        fraWait->hide();
    }
    return fraWait;
}

void frmMarvolen::showWait()
{
    WaitFrame(waitFrame()).showWait();
}

void frmMarvolen::hideWait()
{
    WaitFrame(fraWait).hideWait();
}

void frmMarvolen::sceneOpened()
{
    lblsentence[0]->setText(m_session->bigScene() + QStringLiteral("--") + m_session->smallScene());
    lblsentence[0]->setGeometry(cmdExpand->width(), lblsentence[0]->y(), width(), lblsentence[0]->height());
}

void frmMarvolen::sceneStepped()
{
    hideWait();
    lblsentence[0]->setText(m_session->bigScene() + QStringLiteral("--") + m_session->smallScene());
    lblsentence[1]->clear();
    lblsentence[2]->clear();
}

// ==== The sentence cycle: show the sentence, speak it, wait, repeat it and move on ====

namespace {

// The assumed width of one character of the English line, in twips.
constexpr qint64 CharacterWidthTwips = 121;

} // namespace

void frmMarvolen::setUpCycle()
{
    tmrMoveSentence = new Timer(this);
    tmrMoveSentence->setEnabled(false);
    tmrMoveSentence->setInterval(300);
    connect(tmrMoveSentence, &Timer::timeout, this, &frmMarvolen::tmrMoveSentence_Timer);
}

void frmMarvolen::stopMarquee()
{
    tmrMoveSentence->setEnabled(false);
}

void frmMarvolen::startMarquee(qint64 wait)
{
    // An English line wider than the window scrolls after a while, as a marquee.
    const QLabel *line = lblsentence[0];
    const double textWidth = Runtime::pixelsToTwipsX(line->fontMetrics().horizontalAdvance(line->text()));
    const qint64 overflow = Runtime::roundHalfEven(textWidth + controlLeft(line) - controlLeft(PicSymbol));
    if (overflow > 0) {
        const qint64 nominal = static_cast<qint64>(line->text().size()) * CharacterWidthTwips;
        qint64 firstDelay = 0;
        if (nominal > overflow)
            firstDelay = Runtime::roundHalfEven(static_cast<double>(wait) * (nominal - overflow) * 0.4 / nominal);
        // A line far wider than its characters suggest starts to move at the pace of the scroll itself.
        tmrMoveSentence->setInterval(std::max<qint64>(firstDelay, 200));
        tmrMoveSentence->setEnabled(true);
    } else {
        tmrMoveSentence->setInterval(0);
        tmrMoveSentence->setEnabled(false);
    }
}

void frmMarvolen::tmrMoveSentence_Timer()
{
    // The marquee moves on every 200 ms.
    tmrMoveSentence->setInterval(200);

    // The line moves 300 twips to the left; its right edge stays where it was.
    QLabel *line = lblsentence[0];
    const double left = controlLeft(line) - 300;
    const double width = Runtime::pixelsToTwipsX(line->width()) + 300;
    line->setGeometry(Runtime::twipsToPixelsX(left), line->y(), Runtime::twipsToPixelsX(width), line->height());

    // The hidden copy and the phonetic line follow it.
    txtlblSentence0->setGeometry(line->x(), txtlblSentence0->y(), line->width(), txtlblSentence0->height());
    lblsentence[2]->setGeometry(line->x(), lblsentence[2]->y(), line->width(), lblsentence[2]->height());

    // It stops once the whole line has gone by.
    if (width > static_cast<double>(line->text().size()) * CharacterWidthTwips + 5000)
        tmrMoveSentence->setEnabled(false);
}

// ==== The window's furniture: the sentence display and its layout, the toolbar, keys, hiding and auto-hide ====

Q_LOGGING_CATEGORY(lcWindow, "marvolen.window")

namespace {

constexpr quint32 Red = 0xFF;
constexpr quint32 Yellow = 0xFFFF;
constexpr quint32 HoverColour = 0x8080FF;
// The pause between two steps of the parking slide.
constexpr qint64 SlideStepMs = 15;
constexpr double ToolbarShift = 1200;

double widthOf(const QWidget *w)
{
    return pixelsToTwipsX(w->width());
}

double heightOf(const QWidget *w)
{
    return pixelsToTwipsY(w->height());
}

double topOf(const QWidget *w)
{
    return pixelsToTwipsY(w->y());
}

void setControlWidth(QWidget *w, double twips)
{
    w->resize(twipsToPixelsX(twips), w->height());
}

void setControlTop(QWidget *w, double twips)
{
    w->move(w->x(), twipsToPixelsY(twips));
}

// A label that sizes to its text, as the measuring and phonetic labels do; widths in whole pixels.
void fitLabel(QLabel *label)
{
    const QFontMetricsF metrics(label->font());
    label->resize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label->text()))),
        static_cast<int>(std::ceil(metrics.height())));
}

// The same for a label whose text was put together from pieces in the font of advances: sized from the line's
// advance as the pieces add up (LineAdvance) where they give it, else measured whole.
void fitLabel(QLabel *label, std::optional<qreal> advance, const TextAdvances &advances)
{
    if (!advance) {
        fitLabel(label);
        return;
    }
    label->resize(static_cast<int>(std::ceil(*advance)), advances.lineHeight());
}

QRect screenRect(const QWidget *w)
{
    if (const QScreen *s = w->screen())
        return s->geometry();
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}

// Mouse position in twips relative to the widget.
QPointF twipsAt(const QMouseEvent *event)
{
    const QPointF p = event->position();
    return { pixelsToTwipsX(p.x()), pixelsToTwipsY(p.y()) };
}

} // namespace

// ---- Sentence display ----

void frmMarvolen::DisplaySentence(const QString &english, const QString &chinese)
{
    // Nothing the layout does runs the window's events, so no other sentence can arrive in the middle of it.
    const QString text = ModPublic::ReplaceAll(english, QStringLiteral("  "), QStringLiteral(" "));
    const QString lower = text.toLower();
    // Anything else written on the English line since (a scene's title) makes the next sentence a new one.
    if (lblsentence[0]->text() != m_displayedEnglish)
        m_lastEnglish.clear();
    const double left = LineLeft.X1 + 30;
    if (lower == m_lastEnglish) {
        // The same sentence again: only the scrolled lines come back to their start.
        setControlLeft(lblsentence[0], left);
        setControlLeft(lblsentence[2], left);
        setControlLeft(txtlblSentence0, left);
    } else {
        m_lastEnglish = lower;
        lblsentence[2]->clear();
        setControlLeft(lblsentence[0], left);
        lblsentence[0]->setText(text);
        lblsentence[1]->setText(chinese);
        // The phonetic line measures and lays the window out itself, once, with the English line padded to it.
        if (m_session->switches().isOn(StudySwitches::ShowPhonetics)) {
            buildPhoneticLine();
        } else {
            lblEngSentence->setText(text);
            fitLabel(lblEngSentence);
            setControlWidth(lblsentence[0], widthOf(lblEngSentence));
            layOutHorizontally();
        }
        layOutVertically();
        m_displayedEnglish = lblsentence[0]->text();
    }
    emit sentenceDisplayed();
}

void frmMarvolen::layOutHorizontally()
{
    const double w = widthOf(lblsentence[0]);
    const double p = widthOf(PicSymbol);
    const double c = widthOf(cmdExpand);
    const double t = imgPlay->isHidden() ? 0 : controlLeft(imgPlay) + widthOf(imgPlay);
    double windowWidth = static_cast<float>(w + 80 + p) > 6000.0F ? t + c + w + 80 + p : t + c + 5955;
    // Never wider than the screen: the sentence cycle scrolls a line that does not fit. A window that grows past
    // the screen's right edge moves left so that its end stays in sight.
    const QRect screen = screenRect(this);
    windowWidth = std::min(windowWidth, pixelsToTwipsX(screen.width()));
    setWidth(windowWidth);
    if (place().x() + width() > screen.right() + 1)
        setPlace({ screen.right() + 1 - width(), place().y() });
    const double actual = Width();
    setControlLeft(PicSymbol, actual - 50 - p);
    LineTop.X2 = actual;
    LineBottom.X2 = actual;
    LineRight.X1 = actual - 40;
    LineRight.X2 = actual - 40;
    setControlWidth(lblsentence[0], actual);
    txtlblSentence0->resize(lblsentence[0]->width(), txtlblSentence0->height());
    setControlLeft(txtlblSentence0, controlLeft(lblsentence[0]));
    // The hidden copy serves the word under the pointer, which reads its text and font alone: its document takes
    // the text without the text box's own steps for a text typed in (its cursor, the formats at the cursor, the
    // cursor scrolled into view).
    txtlblSentence0->document()->setPlainText(lblsentence[0]->text());
    update();
}

void frmMarvolen::buildPhoneticLine()
{
    QLabel *phonetic = lblsentence[2];
    imgPause->setEnabled(false);
    imgPlay->setEnabled(false);
    lblEngSentence->clear();
    phonetic->clear();

    // Every word's transcription in one read (of the words not met in the last sentences), before the line is
    // built. No pause for the window's events while the line is built: it takes well under a millisecond, and a
    // pause would only draw the window half laid out, to be drawn again at once.
    const QString s = lblsentence[0]->text();
    QString error;
    const std::optional<QHash<QString, QString>> transcriptions =
        m_transcriptions.transcriptionsOf(m_session->cnVoiceText(), s, &error);
    if (!transcriptions) {
        // The line goes without phonetics; the English line is still laid out whole.
        qCWarning(lcWindow) << "phonetic lookup failed:" << error;
    }
    if (!m_englishAdvances || m_englishAdvances->font() != lblEngSentence->font())
        m_englishAdvances = std::make_unique<TextAdvances>(lblEngSentence->font());
    if (!m_phoneticAdvances || m_phoneticAdvances->font() != phonetic->font())
        m_phoneticAdvances = std::make_unique<TextAdvances>(phonetic->font());
    const PhoneticLine::Lines lines = PhoneticLine::build(s, *m_englishAdvances, *m_phoneticAdvances, transcriptions);

    // Each label sized to its line as the pieces add up, without shaping the whole line again where they give its
    // advance exactly.
    lblEngSentence->setText(lines.english);
    fitLabel(lblEngSentence, lines.englishAdvance, *m_englishAdvances);
    phonetic->setText(lines.phonetic);
    fitLabel(phonetic, lines.phoneticAdvance, *m_phoneticAdvances);
    lblsentence[0]->setText(lines.english);
    phonetic->show();
    imgPause->setEnabled(true);
    imgPlay->setEnabled(true);
    setControlWidth(lblsentence[0], widthOf(lblEngSentence));
    layOutHorizontally();
}

void frmMarvolen::setWindowHeight(double twips)
{
    resize(width(), twipsToPixelsY(twips));
}

void frmMarvolen::layOutVertically()
{
    const bool phonetics = m_session->switches().isOn(StudySwitches::ShowPhonetics);
    const bool chinese = m_session->showsTranslation();
    const double height = phonetics && chinese ? 1065 : (phonetics || chinese ? 690 : 375);
    setWindowHeight(height);
    LineBottom.Y1 = height - 40;
    LineBottom.Y2 = height - 40;
    LineLeft.Y2 = height;
    LineRight.Y2 = height;

    QLabel *english = lblsentence[0];
    QLabel *chineseLine = lblsentence[1];
    QLabel *phonetic = lblsentence[2];
    const double englishBottom = topOf(english) + heightOf(english);
    if (phonetics) {
        setControlLeft(phonetic, controlLeft(english));
        setControlTop(phonetic, englishBottom + 80);
    }
    if (chinese) {
        setControlLeft(chineseLine, controlLeft(english));
        setControlTop(chineseLine, phonetics ? englishBottom + heightOf(phonetic) + 160 : englishBottom + 80);
        setControlWidth(chineseLine, widthOf(english));
    } else if (phonetics) {
        setControlTop(chineseLine, height); // below the visible area
    }
    PicSymbol->resize(PicSymbol->width(), twipsToPixelsY(height - 90));
    update();
}

// ---- Toolbar ----

void frmMarvolen::cmdExpand_Click()
{
    m_toolbarShown = !m_toolbarShown;
    const double d = m_toolbarShown ? ToolbarShift : -ToolbarShift;
    for (QWidget *w :
        std::initializer_list<QWidget *> {
            imgPreviousScene, imgNextScene, imgPreviousSentence, imgNextSentence, imgPlay, imgPause, Label2, fraTools })
        w->setVisible(m_toolbarShown);
    cmdExpand->setToolTip(m_toolbarShown ? QStringLiteral("隐藏工具条") : QStringLiteral("显示工具条"));
    for (LineShape *line : { &LineLeft, &LineRight, &LineTop, &LineBottom }) {
        line->X1 += d;
        line->X2 += d;
    }
    setControlLeft(lblsentence[0], controlLeft(lblsentence[0]) + d);
    setControlLeft(lblsentence[1], controlLeft(lblsentence[0]));
    setControlLeft(lblsentence[2], controlLeft(lblsentence[0]));
    setControlLeft(PicSymbol, controlLeft(PicSymbol) + d);
    setControlLeft(lblDispPause, controlLeft(lblDispPause) + d);
    setWidth(Width() + d);
    setControlLeft(cmdExpand, controlLeft(cmdExpand) + d);
    update();
}

void frmMarvolen::cmdExpand_MouseMove(double X, double Y)
{
    const double w = widthOf(cmdExpand);
    const double h = heightOf(cmdExpand);
    const bool inside = X > 20 && X < w - 20 && Y > 20 && Y < h - 20;
    QPalette p = cmdExpand->palette();
    p.setColor(QPalette::Button, inside ? colorFromBgr(HoverColour) : palette().color(QPalette::Button));
    cmdExpand->setPalette(p);
}

int frmMarvolen::BorderStyle(const QLabel *image)
{
    return image->frameShape() == QFrame::NoFrame ? 0 : 1;
}

void frmMarvolen::toolbarImageClick(QLabel *image)
{
    CommandMenu &about = commandMenu();
    if (image == imgPreviousScene) {
        about.mnuPreScene_Click();
    } else if (image == imgNextScene) {
        about.mnuNextScene_Click();
    } else if (image == imgPreviousSentence) {
        about.mnuPrevious_Click();
    } else if (image == imgNextSentence) {
        about.mnuNext_Click();
    } else if (image == imgPause) {
        if (!imgPause->isEnabled())
            return;
        imgPlay->raise();
        imgPause->setFrameShape(QFrame::NoFrame);
        about.mnuPause_Click();
    } else if (image == imgPlay) {
        imgPause->raise();
        imgPlay->setFrameShape(QFrame::NoFrame);
        about.mnuPause_Click();
    }
}

void frmMarvolen::lblsentence_DblClick(int)
{
    if (imgPause->isEnabled())
        commandMenu().mnuPause_Click();
}

void frmMarvolen::lblDispPause_Click()
{
    commandMenu().mnuPause_Click();
}

// ---- Keys ----

namespace {
void runAboutHandler(CommandMenu &menu, const char *name)
{
    if (!name)
        return;
    if (!QMetaObject::invokeMethod(&menu, name, Qt::DirectConnection))
        qCWarning(lcWindow) << "no command handler" << name;
}
} // namespace

void frmMarvolen::Form_KeyDown(int KeyCode)
{
    CommandMenu &about = commandMenu();
    if (KeyCode == 33 && !about.sceneStepEnabled(-1))
        return;
    if (KeyCode == 34 && !about.sceneStepEnabled(1))
        return;
    runAboutHandler(about, KeyCommands::KeyHandlerName(KeyCode, true));
}

void frmMarvolen::Form_KeyPress(int KeyAscii)
{
    runAboutHandler(commandMenu(), KeyCommands::KeyHandlerName(KeyAscii, false));
}

// ---- Moving and keeping on screen ----

void frmMarvolen::KeepOnScreen()
{
    const QRect screen = screenRect(this);
    const double sw = pixelsToTwipsX(screen.width());
    const double sh = pixelsToTwipsY(screen.height());
    const auto left = [&] {
        return pixelsToTwipsX(place().x() - screen.x());
    };
    const auto top = [&] {
        return pixelsToTwipsY(place().y() - screen.y());
    };
    if (sw - Width() < left())
        setPlace({ screen.x() + twipsToPixelsX(sw - Width()), place().y() });
    else if (left() < 0)
        setPlace({ screen.x() + twipsToPixelsX(40), place().y() });
    else if (top() < 0)
        setPlace({ place().x(), screen.y() });
    if (top() + Height() > sh)
        setPlace({ place().x(), screen.y() + twipsToPixelsY(sh - Height()) });
}

// ---- Hiding and auto-hide ----

double frmMarvolen::ParkedTop() const
{
    const bool chinese = m_session->showsTranslation();
    const bool phonetics = m_session->switches().isOn(StudySwitches::ShowPhonetics);
    const double top = chinese && phonetics ? -1000 : (chinese || phonetics ? -640 : -340);
    // The table fits a window laid out for the lines now switched on; one laid out before a switch changed (or
    // not laid out yet) is shorter, and still leaves its strip.
    return std::max(top, ParkedStrip - Height());
}

void frmMarvolen::parkCharacters()
{
    if (m_session->switches().isOn(StudySwitches::HideCharacters))
        m_characters->parkCharactersAt(ParkedCharacterPlace);
}

void frmMarvolen::HideWindow()
{
    setTop(ParkedTop());
    parkCharacters();
}

void frmMarvolen::revealWindow()
{
    setTop(0);
    LineBottom.BorderColor = colorFromBgr(Red);
    tmrAutoHide->setEnabled(true);
    tmrFlash->setEnabled(false);
    update();
}

bool frmMarvolen::SlideWindowUp(double targetTop)
{
    QPointer<frmMarvolen> self(this);
    double top = Top();
    const qint64 step = Runtime::roundHalfEven((top - targetTop) / 10);
    // Brought back: the window was given another place (the pointer on its strip did that), or the pointer is on
    // the window as it slides under it. Both are read from the place the program gave the window and from the
    // pointer, never from where the window manager let the window go (one that keeps windows on screen stops it
    // a few pixels short of the place).
    const auto broughtBack = [this, &top] {
        if (place().y() != twipsToPixelsY(top))
            return true;
        if (Top() < 0 && frameGeometry().contains(WindowSystem::current().pointer())) {
            revealWindow();
            return true;
        }
        return false;
    };
    for (int i = 0; i < 10; ++i) {
        if (broughtBack())
            return false;
        top -= static_cast<double>(step);
        setTop(top);
        // The slide is a loop of ten steps: the window stays responsive meanwhile, so that the pointer can bring it
        // back in the middle of it.
        Clock::current().waitPumping(SlideStepMs);
        Runtime::DoEvents();
        if (!self || isUnloaded())
            return false;
    }
    return !broughtBack();
}

void frmMarvolen::tmrAutoHide_Timer()
{
    tmrAutoHide->setEnabled(false);
    if (!SlideWindowUp(ParkedTop()))
        return;
    parkCharacters();
    tmrFlash->setEnabled(true);
}

void frmMarvolen::tmrFlash_Timer()
{
    LineBottom.BorderColor = LineBottom.BorderColor == colorFromBgr(Red) ? colorFromBgr(Yellow) : colorFromBgr(Red);
    update();
}

void frmMarvolen::Form_MouseMove(double X, double Y)
{
    if (X >= 0 && X <= Width() && Y >= 0 && Y <= Height() && Top() < 0)
        revealWindow();
}

void frmMarvolen::lblsentence_MouseMove(int Index, double X, double Y)
{
    const QLabel *label = lblsentence.at(static_cast<size_t>(Index));
    if (X < 0 || Y < 0 || X > widthOf(label) || Y > heightOf(label))
        return;
    if (Index == 0) {
        if (X != m_lastHoverX || Y != m_lastHoverY)
            LookupWordAtCursor(X, Y);
        m_lastHoverX = X;
        m_lastHoverY = Y;
    }
    if (Top() < -300)
        revealWindow();
}

// ---- Mouse and keyboard events of the window and its controls ----

bool frmMarvolen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        // The window sees every key first, whichever control has the focus; no key is taken away from it.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (const int code = KeyCommands::keyDownCode(key))
            Form_KeyDown(code);
        if (const int ascii = KeyCommands::keyPressCode(key))
            Form_KeyPress(ascii);
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove
        && type != QEvent::MouseButtonDblClick && type != QEvent::Leave)
        return Form::eventFilter(watched, event);

    if (type == QEvent::Leave) {
        if (watched == cmdExpand)
            cmdExpand_MouseMove(-1, -1);
        return false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    MouseTarget target { watched, twipsAt(mouse), -1, qobject_cast<QLabel *>(watched) };
    for (int i = 0; i < 3; ++i) {
        if (watched == lblsentence[static_cast<size_t>(i)])
            target.sentence = i;
    }
    if (target.image
        && !(target.image == imgPreviousScene || target.image == imgNextScene || target.image == imgPreviousSentence
            || target.image == imgNextSentence || target.image == imgPlay || target.image == imgPause))
        target.image = nullptr;

    switch (type) {
    case QEvent::MouseMove:
        return mouseMoved(target, mouse);
    case QEvent::MouseButtonPress:
        return mousePressed(target, mouse);
    case QEvent::MouseButtonRelease:
        return mouseReleased(target, mouse);
    case QEvent::MouseButtonDblClick:
        if (target.sentence >= 0) {
            lblsentence_DblClick(target.sentence);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool frmMarvolen::mouseMoved(const MouseTarget &target, const QMouseEvent *mouse)
{
    QObject *watched = target.watched;
    const QPointF at = target.at;
    const int sentence = target.sentence;
    if (m_dragSource && (mouse->buttons() != Qt::NoButton)) {
        setPlace(mouse->globalPosition().toPoint() - m_dragOffset);
        return true;
    }
    if (watched == this)
        Form_MouseMove(at.x(), at.y());
    else if (sentence >= 0)
        lblsentence_MouseMove(sentence, at.x(), at.y());
    else if (watched == cmdExpand)
        cmdExpand_MouseMove(at.x(), at.y());
    else if (auto *control = qobject_cast<QWidget *>(watched); control && isAncestorOf(control)) {
        // The rest of the window's furniture counts as the window for bringing it back, so that the strip
        // of a parked window works wherever the pointer touches it.
        const QPointF p = control->mapTo(this, mouse->position());
        Form_MouseMove(pixelsToTwipsX(p.x()), pixelsToTwipsY(p.y()));
    }
    return false;
}

bool frmMarvolen::mousePressed(const MouseTarget &target, const QMouseEvent *mouse)
{
    QObject *watched = target.watched;
    const QPointF at = target.at;
    const int sentence = target.sentence;
    QLabel *image = target.image;
    m_dragSource = nullptr;
    if (watched == this || (sentence >= 0 && mouse->button() == Qt::LeftButton)) {
        // Moving the window: it follows the pointer while the button is held; no grab beyond the press.
        m_dragSource = watched;
        m_dragOffset = mouse->globalPosition().toPoint() - place();
        activateWindow();
        return true;
    }
    if (sentence >= 0) {
        const QWidget *label = lblsentence[static_cast<size_t>(sentence)];
        if (mouse->button() == Qt::RightButton)
            popUpCommandMenu(controlLeft(label) + at.x(), topOf(label) + at.y());
        else
            KeepOnScreen();
        return true;
    }
    if (watched == Label2 || watched == PicSymbol) {
        const auto *control = static_cast<QWidget *>(watched);
        if (watched == PicSymbol && !PicSymbol->isEnabled())
            return true;
        popUpCommandMenu(controlLeft(control) + at.x(), topOf(control) + at.y());
        return true;
    }
    if (image) {
        if (image->isEnabled())
            image->setFrameShape(QFrame::Box);
        return true;
    }
    if (watched == lblDispPause)
        return true; // its click comes with the release
    return false;
}

bool frmMarvolen::mouseReleased(const MouseTarget &target, const QMouseEvent *mouse)
{
    QObject *watched = target.watched;
    const int sentence = target.sentence;
    QLabel *image = target.image;
    if (m_dragSource) {
        m_dragSource = nullptr;
        KeepOnScreen();
        return true;
    }
    if (image) {
        image->setFrameShape(QFrame::NoFrame);
        if (image->isEnabled() && image->rect().contains(mouse->position().toPoint()))
            toolbarImageClick(image);
        return true;
    }
    if (watched == lblDispPause && mouse->button() == Qt::LeftButton) {
        lblDispPause_Click();
        return true;
    }
    if (sentence >= 0 && mouse->button() == Qt::LeftButton) {
        update(); // lblsentence_Click
        return false;
    }
    return false;
}

// ==== The word under the mouse, and the services for the settings dialog and the command menu ====

void frmMarvolen::LookupWordAtCursor(double X, double Y)
{
    if (VoiceTextDataOld())
        return;
    const qint64 pos = WordAtCursor::Return_Offset(txtlblSentence0, X, Y);
    if (pos <= 0)
        return;
    const QString word = WordAtCursor::GetWord(txtlblSentence0, pos);
    if (Runtime::trimBlanks(word).isEmpty())
        return;
    // A failing lookup must not disturb the floating window: the hover simply shows nothing new.
    QString error;
    if (!form<frmDictionary>().lookUp(word, &error))
        qCWarning(lcWords) << "word lookup failed:" << error;
}

// ---- Hiding, pausing and flashing, for the settings dialog and the command menu ----

void frmMarvolen::setAutoHide(bool on)
{
    tmrAutoHide->setEnabled(on);
}

void frmMarvolen::pauseCycle()
{
    m_session->pause();
    setControlLeft(lblDispPause, controlLeft(PicSymbol) - Runtime::pixelsToTwipsX(lblDispPause->width()) - 20);
    lblDispPause->show();
    m_characters->stopCharacters();
    // The English voice speaks on its own, beside the characters: a pause silences it too.
    if (EngVoice())
        EngVoice()->stop();
    imgPlay->raise();
}

void frmMarvolen::resumeCycle()
{
    m_session->resume();
}

void frmMarvolen::showPauseEnded()
{
    m_session->forgetPausedStep();
    lblDispPause->hide();
    imgPause->raise();
}

void frmMarvolen::startFlashing()
{
    tmrFlash->setEnabled(true);
}

void frmMarvolen::stopFlashing()
{
    tmrFlash->setEnabled(false);
    tmrAutoHide->setEnabled(false);
    LineBottom.BorderColor = colorFromBgr(0xFF);
    update();
}
