#include "mainwindow/frmMarvolen.h"

#include "library/LibraryConnections.h"
#include "library/PlayOrder.h"
#include "mainwindow/CommandMenu.h"
#include "mainwindow/LibraryMessages.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/ShellHost.h"
#include "mainwindow/ToolbarPictures.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DataFolder.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterService.h"
#include "platform/database/Connection.h"
#include "platform/sound/ClipPlayer.h"
#include "platform/sound/MusicPlayer.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>
#include <optional>

using Runtime::twipsRect;
using Runtime::twipsToPixelsX;
using Runtime::twipsToPixelsY;

namespace {
// The window's own fonts first; the fonts that stand in for them on a system without them after.
QFont makeFont(const QStringList &families, double points)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QFont englishFont()
{
    return makeFont(
        { QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") }, 11.25);
}

QStringList chineseFamilies()
{
    return { QStringLiteral("SimSun"),
        QStringLiteral("宋体"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("WenQuanYi Micro Hei") };
}

// The phonetics are Unicode IPA: any ordinary font that has the IPA letters draws them.
QFont phoneticFont()
{
    return makeFont({ QStringLiteral("DejaVu Sans"),
                        QStringLiteral("Noto Sans"),
                        QStringLiteral("Lucida Sans Unicode"),
                        QStringLiteral("Arial Unicode MS") },
        9.75);
}
// A label's text colour and, when given, its own background, in every state (as a style sheet would have them, but
// without the style sheet machinery, which the window's first drawing would otherwise have to load).
void setLabelColors(QLabel *label, const QColor &text, const std::optional<QColor> &background = std::nullopt)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    if (background) {
        p.setColor(QPalette::Window, *background);
        label->setAutoFillBackground(true);
    }
    label->setPalette(p);
}
} // namespace

QList<frmMarvolen::FontSample> frmMarvolen::fontSamples()
{
    return { { englishFont(), QStringLiteral("Good morning. Marvolen") },
        { makeFont(chineseFamilies(), 11.25), QStringLiteral("早上好。英语") },
        { phoneticFont(), QStringLiteral("ˈɡʊd ˈmɔːnɪŋ") } };
}

QColor frmMarvolen::colorFromBgr(quint32 bgr)
{
    return QColor(
        static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

frmMarvolen::frmMarvolen(QWidget *parent)
    : Form(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_services(&MainServices::current())
    , m_library(std::make_unique<LibraryConnections>(DataFolder::path()))
    , m_playOrder(std::make_unique<PlayOrder>())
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

    const QFont englishFont = ::englishFont();
    const QStringList chineseFamilies = ::chineseFamilies();
    const QFont phoneticFont = ::phoneticFont();
    const qreal ratio = devicePixelRatioF();

    cmdExpand = new QPushButton(this);
    cmdExpand->setObjectName(QStringLiteral("cmdExpand"));
    cmdExpand->setToolTip(QStringLiteral("显示工具条"));
    cmdExpand->setGeometry(twipsRect(-15, 0, 90, 1155));
    cmdExpand->setFocusPolicy(Qt::NoFocus);
    cmdExpand->setMouseTracking(true);
    connect(cmdExpand, &QPushButton::clicked, this, &frmMarvolen::cmdExpand_Click);

    fraTools = new QWidget(this);
    fraTools->setObjectName(QStringLiteral("fraTools"));
    fraTools->setGeometry(twipsRect(15, 30, 1215, 525));
    fraTools->setAutoFillBackground(true);
    {
        QPalette p = fraTools->palette();
        p.setColor(QPalette::Window, colorFromBgr(0xC00000));
        fraTools->setPalette(p);
    }
    fraTools->hide();

    Label2 = new QLabel(QStringLiteral("Marvolen"), fraTools);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(60, 315, 1140, 345));
    Label2->setFont(makeFont(chineseFamilies, 10.5));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setLabelColors(Label2, QColor(0xff, 0xff, 0x00), QColor(0x00, 0x00, 0xc0));
    Label2->hide();

    const auto makeImage =
        [this, ratio](const char *name, const QString &tip, double left, double top, ToolbarPictures::Picture picture) {
            auto *image = new QLabel(fraTools);
            image->setObjectName(QString::fromLatin1(name));
            image->setToolTip(tip);
            image->setGeometry(twipsRect(left, top, 240, 240));
            image->setAlignment(Qt::AlignCenter);
            image->setPixmap(ToolbarPictures::draw(picture, twipsToPixelsX(240), ratio));
            // The pressed border is drawn in a light colour so that it shows on the dark toolbar.
            // Opaque, so that the picture in front hides the one stacked under it.
            QPalette p = image->palette();
            p.setColor(QPalette::WindowText, QColor(230, 230, 255));
            p.setColor(QPalette::Window, colorFromBgr(0xC00000));
            image->setPalette(p);
            image->setAutoFillBackground(true);
            image->setFrameShape(QFrame::NoFrame);
            image->hide();
            return image;
        };
    using ToolbarPictures::Picture;
    imgPause = makeImage("imgPause", QStringLiteral("暂停"), 960, 5, Picture::Pause);
    imgPreviouseScene = makeImage("imgPreviouseScene", QStringLiteral("上一组情景"), 0, 0, Picture::PreviousScene);
    imgNextScene = makeImage("imgNextScene", QStringLiteral("下一组情景"), 240, 0, Picture::NextScene);
    imgPreviouseSentence =
        makeImage("imgPreviouseSentence", QStringLiteral("上一句"), 480, 0, Picture::PreviousSentence);
    imgNextSentence = makeImage("imgNextSentence", QStringLiteral("下一句"), 720, 0, Picture::NextSentence);
    imgPlay = makeImage("imgPlay", QStringLiteral("播放"), 960, 0, Picture::Play);
    // The cycle runs from the start, so the button that pauses it is the one in front.
    imgPause->raise();

    auto *symbol = new QLabel(this);
    symbol->setPixmap(ToolbarPictures::draw(Picture::Symbol, 19, ratio));
    symbol->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PicSymbol = symbol;
    PicSymbol->setObjectName(QStringLiteral("PicSymbol"));
    PicSymbol->setToolTip(QStringLiteral("Marvolen Marvolen--点这里弹出菜单"));
    PicSymbol->setGeometry(twipsRect(5664, 24, 300, 288));
    PicSymbol->setAutoFillBackground(true);
    PicSymbol->setEnabled(false);

    LineRight = { 5970, 0, 5970, 330, colorFromBgr(0xFF) };
    LineButtom = { 0, 330, 6000, 330, colorFromBgr(0xFF) };
    LineLeft = { 0, 0, 0, 330, colorFromBgr(0xFF) };
    LineTop = { 0, 0, 6000, 0, colorFromBgr(0xFF) };

    const auto makeLabel = [this](const char *name, const QRect &geometry, const QFont &font) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setFont(font);
        // Library texts are shown as they are, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    lblsentence[2] = makeLabel("lblsentence2", twipsRect(420, 1035, 765, 225), phoneticFont);
    lblsentence[2]->setToolTip(QStringLiteral("句子音标"));
    lblEngSentence = makeLabel("lblEngSentence", twipsRect(60, 1230, 60, 270), englishFont);
    lblEngSentence->hide();
    // The marker is narrow: a half-width "P" fits it, as the window's own font's does.
    lblDispPause = makeLabel("lblDispPause",
        twipsRect(5460, 60, 135, 195),
        makeFont({ QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("DejaVu Sans Mono") }, 10.5));
    {
        QFont marker = lblDispPause->font();
        marker.setPixelSize(std::max(6, lblDispPause->height() - 2));
        lblDispPause->setFont(marker);
    }
    lblDispPause->setText(QStringLiteral("P"));
    lblDispPause->setAlignment(Qt::AlignCenter);
    setLabelColors(lblDispPause, QColor(0xff, 0x00, 0x00), QColor(0xff, 0xff, 0x80));
    lblDispPause->hide();
    lblsentence[1] = makeLabel("lblsentence1", twipsRect(40, 480, 5775, 330), makeFont(chineseFamilies, 11.25));
    lblsentence[1]->setToolTip(QStringLiteral("Marvolen"));
    lblsentence[0] = makeLabel("lblsentence0", twipsRect(5580, 30, 60, 270), englishFont);
    lblsentence[0]->setToolTip(QStringLiteral("Marvolen"));
    for (QLabel *line : lblsentence) {
        line->setCursor(Qt::PointingHandCursor);
        line->setMouseTracking(true);
    }
    Label1 = makeLabel("Label1", twipsRect(120, 30, 5820, 330), englishFont);
    setLabelColors(Label1, QColor(0xff, 0xff, 0x00));

    // The pause marker stands at the end of the English line: it is drawn over it, so that it can be read.
    lblDispPause->raise();
    // The button, the toolbar and the symbol are above every label.
    for (QWidget *w : std::initializer_list<QWidget *> { fraTools, PicSymbol, cmdExpand })
        w->raise();

    // The window sees the keys and the mouse of all its controls first.
    installEventFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *> { cmdExpand,
             fraTools,
             Label2,
             imgPause,
             imgPreviouseScene,
             imgNextScene,
             imgPreviouseSentence,
             imgNextSentence,
             imgPlay,
             PicSymbol,
             lblsentence[0],
             lblsentence[1],
             lblsentence[2],
             lblDispPause,
             Label1 })
        w->installEventFilter(this);

    tmrForeign = new Timer(this);
    tmrForeignInterval = new Timer(this);
    tmrAutoHide = new Timer(this);
    tmrFlash = new Timer(this);
    for (Timer *timer : { tmrForeign, tmrForeignInterval, tmrAutoHide, tmrFlash })
        timer->setEnabled(false);
    tmrAutoHide->setInterval(10000);
    tmrFlash->setInterval(2000);
    connect(tmrAutoHide, &Timer::timeout, this, &frmMarvolen::tmrAutoHide_Timer);
    connect(tmrFlash, &Timer::timeout, this, &frmMarvolen::tmrFlash_Timer);
    m_updateCheck = shell().newUpdateCheck(this);
}

// The hidden copy of the English line is a text box, which lays its text out (and so needs the fonts) as soon as
// it is made: it is made while the splash shows, when the fonts are being found anyway.
void frmMarvolen::createSentenceMirror()
{
    if (txtlblSentence0)
        return;
    txtlblSentence0 = new QTextEdit(this);
    txtlblSentence0->setObjectName(QStringLiteral("txtlblSentence0"));
    txtlblSentence0->setFont(englishFont());
    txtlblSentence0->setAcceptRichText(false);
    txtlblSentence0->hide();
}

void frmMarvolen::paintEvent(QPaintEvent *event)
{
    Form::paintEvent(event);
    QPainter painter(this);
    for (const LineShape *line : { &LineLeft, &LineRight, &LineTop, &LineButtom }) {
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
    SapiVoiceCharacters = QStringLiteral(",monkey king,saeko sensei,f1,rover,clippit,");
    ReadTextOpen = false;

    // Topmost (a window flag here), at a fifth of the screen's width on the top edge.
    trace(QStringLiteral("topmost"));
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    setPlace({ screen.left() + static_cast<int>(Runtime::roundHalfEven(screen.width() * 0.2)), screen.top() });

    // Make room for the expand button.
    const double w = Runtime::pixelsToTwipsX(cmdExpand->width());
    for (LineShape *line : { &LineLeft, &LineRight, &LineTop, &LineButtom }) {
        line->X1 += w;
        line->X2 += w;
    }
    setControlLeft(PicSymbol, controlLeft(PicSymbol) + w);
    setControlLeft(lblDispPause, controlLeft(lblDispPause) + w);
    setWidth(Width() + w);

    // The version caption.
    Label1->setText(QStringLiteral("Marvolen Marvolen  %1版本").arg(shell().versionText()));

    // The music list, and the grammar command only when its page is there.
    trace(QStringLiteral("LoadMusicList"));
    LoadMusicList();
    commandMenu().mnuGrammar->setEnabled(QFile::exists(DataFolder::filePath(QStringLiteral("engGrammar.html"))));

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
    createSentenceMirror();

    // The stored background colour.
    bool ok = false;
    const quint32 back = Settings::read(Settings::SmallWinBackColor).toUInt(&ok);
    if (ok)
        setBackColor(colorFromBgr(back));
    else
        setBackColor(m_backColor);

    trace(QStringLiteral("show"));
    show();
    Runtime::DoEvents();

    // The tips window when the learner asked for it.
    if (Runtime::countsAsOne(Settings::read(Settings::DispTips))) {
        trace(QStringLiteral("tips"));
        shell().showTips();
        Runtime::DoEvents();
    }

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
    rsSentence = RecordSet();

    // The characters, and the window ready for input.
    trace(QStringLiteral("characters"));
    loadCharacters();
    placeCharacters();
    Label1->clear();
    Label1->resize(0, Label1->height());
    PicSymbol->setEnabled(true);
    txtlblSentence0->setGeometry(0, lblsentence[0]->y(), txtlblSentence0->width(), lblsentence[0]->height());

    // The Chinese and the English voice.
    trace(QStringLiteral("voices"));
    createVoices();

    trace(QStringLiteral("OpenCurrentScene"));
    OpenCurrentScene();

    // The day's text on the wallpaper, unless the learner turned it off; silent when the desktop refuses.
    if (Runtime::countsAsOne(Settings::read(Settings::AutoShowDesktopEnglish)))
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
    createSentenceMirror();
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
    if (Runtime::countsAsOne(Settings::read(Settings::DispTips))) {
        shell().prepareTipsOffScreen();
    }
}

bool frmMarvolen::loadCharacter(const QString &id, const QString &file)
{
    CharacterService *agent = m_services->characters;
    return agent && agent->ensureLoaded(id, file);
}

void frmMarvolen::loadCharacters()
{
    CharacterService *agent = m_services->characters;
    if (!agent)
        return;
    const QString folder = ModPublic::GetCharacterDir();
    const auto writeNames = [this] {
        Settings::write(Settings::Character1, Character1File);
        Settings::write(Settings::Character2, Character2File);
    };
    const auto useDefaults = [this] {
        Character1File = DefaultCharacter1;
        Character2File = DefaultCharacter2;
    };
    if (!QFile::exists(folder + Character1File) || !QFile::exists(folder + Character2File)
        || !CharacterService::isBareFileName(Character1File) || !CharacterService::isBareFileName(Character2File)) {
        useDefaults();
        writeNames();
    }
    m_systemFolder = ModPublic::GetSysDir();

    // A character that fails to load falls back to the defaults, both of them, as a pair; one that is already
    // loaded from its default file stays as it is.
    bool ok = loadCharacter(QStringLiteral("Character1"), Character1File)
        && loadCharacter(QStringLiteral("Character2"), Character2File);
    if (!ok) {
        useDefaults();
        loadCharacter(QStringLiteral("Character1"), Character1File);
        loadCharacter(QStringLiteral("Character2"), Character2File);
        writeNames();
    }
    Character1 = agent->character(QStringLiteral("Character1"));
    Character2 = agent->character(QStringLiteral("Character2"));
    for (Character *c : { Character1.data(), Character2.data() }) {
        if (!c)
            continue;
        c->setSoundEffectsOn(true);
        c->setAutoPopupMenu(false);
    }
    if (!m_characterReactions) {
        m_characterReactions = new CharacterReactions(*agent, *this, this);
        connect(agent, &CharacterService::clicked, m_characterReactions, &CharacterReactions::myAgent_Click);
        connect(agent, &CharacterService::doubleClicked, m_characterReactions, &CharacterReactions::myAgent_DblClick);
    }
    m_characterReactions->setCharacter1Enlarged(false);
    m_characterReactions->setCharacter2Enlarged(false);
}

bool frmMarvolen::Character1Enlarged() const
{
    return m_characterReactions && m_characterReactions->isCharacter1Enlarged();
}

bool frmMarvolen::Character2Enlarged() const
{
    return m_characterReactions && m_characterReactions->isCharacter2Enlarged();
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
    commandMenu().mnuPopUp->popup(mapToGlobal(QPoint(twipsToPixelsX(xTwips), twipsToPixelsY(yTwips))));
}

void frmMarvolen::CharactersShow()
{
    if (m_characterReactions)
        m_characterReactions->CharactersShow();
}

QPointF frmMarvolen::characterScreenPosition(int which) const
{
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const double widthTwips = Runtime::pixelsToTwipsX(screen.width());
    const double heightTwips = Runtime::pixelsToTwipsY(screen.height());
    const double leftTwips = which == 1 ? widthTwips / 2 + 2000 : widthTwips / 2 - 4000;
    return { leftTwips / Runtime::twipsPerPixelX(), (heightTwips / 2 + 1500) / Runtime::twipsPerPixelY() };
}

void frmMarvolen::placeCharacters()
{
    for (Character *c : { Character1.data(), Character2.data() }) {
        if (c)
            c->Balloon().setStyle(BalloonStyleShown);
    }
    const QPointF p1 = characterScreenPosition(1);
    const QPointF p2 = characterScreenPosition(2);
    if (DispCartoon) {
        if (Character1) {
            Character1->setLeft(static_cast<int>(p1.x()));
            Character1->setTop(static_cast<int>(p1.y()));
            Character1->Show();
            Character1->Think(
                QStringLiteral("你好！\r\n我是%1.\r\n鼠标点我一下，我会做很多动作哦").arg(Character1->Name()));
            Character1Request = Character1->Play(QStringLiteral("wave"));
        }
        if (Character2) {
            Character2->setLeft(static_cast<int>(p2.x()));
            Character2->setTop(static_cast<int>(p2.y()));
            Character2->Show();
            Character2->Think(QStringLiteral("我是%1.\r\n鼠标点我一下，我会做很多动作哦").arg(Character2->Name()));
            Character2Request = Character2->Play(QStringLiteral("wave"));
        }
        for (Character *c : { Character1.data(), Character2.data() }) {
            if (c)
                c->setSoundEffectsOn(false);
        }
    } else {
        Settings::write(Settings::Character1X, ModPublic::SingleText(p1.x()));
        Settings::write(Settings::Character1Y, ModPublic::SingleText(p1.y()));
        Settings::write(Settings::Character2X, ModPublic::SingleText(p2.x()));
        Settings::write(Settings::Character2Y, ModPublic::SingleText(p2.y()));
        for (Character *c : { Character1.data(), Character2.data() }) {
            if (!c)
                continue;
            c->setLeft(-320);
            c->setTop(-320);
            c->Balloon().setStyle(BalloonStyleParked);
            c->Show(true);
        }
    }
    ModPublic::WaitSeconds(1);
}

void frmMarvolen::createVoices()
{
    if (!m_services->newVoice)
        return;
    m_voice = m_services->newVoice();
    if (m_voice) {
        const QList<VoiceInfo> voices = m_voice->voices();
        if (!voices.isEmpty()) {
            NoChineseVoice = true;
            for (const VoiceInfo &v : voices) {
                if (v.description.toLower().contains(QLatin1String("chinese"))) {
                    m_voice->setVoice(v.id);
                    m_voice->setRate(0);
                    NoChineseVoice = false;
                    break;
                }
            }
        }
    }
    m_engVoice = m_services->newVoice();
    if (m_engVoice) {
        const bool seven = ModPublic::OSVersionCode == QLatin1String("7");
        const QLatin1String wanted = seven ? QLatin1String("anna") : QLatin1String("mary");
        const int rate = seven ? -2 : (ModPublic::OSVersionCode == QLatin1String("6") ? 0 : 2);
        // Every match is taken, so the last one stays chosen.
        for (const VoiceInfo &v : m_engVoice->voices()) {
            if (v.description.toLower().contains(wanted)) {
                m_engVoice->setVoice(v.id);
                m_engVoice->setRate(rate);
            }
        }
    }
}

void frmMarvolen::setVoice(std::unique_ptr<SpeechVoice> voice)
{
    m_voice = std::move(voice);
}

void frmMarvolen::Form_Unload(bool &)
{
    // The cycle stops first: the waits below run events, and no tick may meet a window half closed.
    tmrForeign->setEnabled(false);
    tmrForeignInterval->setEnabled(false);
    trace(QStringLiteral("unload characters"));
    if (CharacterService *agent = m_services->characters) {
        agent->Unload(QStringLiteral("Character2"));
        agent->Unload(QStringLiteral("Character1"));
    }
    if (Runtime::countsAsOne(Settings::read(Settings::AutoSave))) {
        trace(QStringLiteral("SaveConfig"));
        SaveConfig();
        const int position = rsSentence.AbsolutePosition();
        if (position > 0)
            Settings::write(Settings::Current, QString::number(position));
    } else {
        Settings::write(Settings::Current, QStringLiteral("1"));
    }
    trace(QStringLiteral("close"));
    rsSentence = RecordSet();
    m_library->closeAll();
    m_voice.reset();
    Runtime::DoEvents();
    m_engVoice.reset();
    for (const char *name : { "mvChrcter1", "mvChrcter2" }) {
        const QString path = m_systemFolder + QString::fromLatin1(name);
        if (!m_systemFolder.isEmpty() && QFile::exists(path))
            QFile::remove(path);
    }
    if (m_services->music)
        m_services->music->stop();
    if (m_services->clips)
        m_services->clips->stop();
    for (Timer *timer : { tmrForeign, tmrForeignInterval, tmrAutoHide, tmrFlash })
        timer->setEnabled(false);
    m_updateCheck->tmrEnglish_Read().setEnabled(false);
    trace(QStringLiteral("end"));
}

Connection &frmMarvolen::cnMain()
{
    return m_library->cnMain();
}

Connection &frmMarvolen::cnMyText()
{
    return m_library->cnMyText();
}

Connection &frmMarvolen::cnVoiceText()
{
    return m_library->cnVoiceText();
}

bool frmMarvolen::VoiceTextDataOld() const
{
    return m_library->VoiceTextDataOld();
}

qint64 frmMarvolen::PlayOrderPos() const
{
    return m_playOrder->PlayOrderPos();
}

void frmMarvolen::setPlayOrderPos(qint64 position)
{
    m_playOrder->setPlayOrderPos(position);
}

bool frmMarvolen::Connect2Mdb()
{
    LibraryError error;
    const bool ok = m_library->Connect2Mdb(&error);
    LibraryMessages::show(error, m_services->shell);
    return ok;
}

void frmMarvolen::Connect2Mvl2()
{
    LibraryError error;
    m_library->Connect2Mvl2(&error);
    LibraryMessages::show(error, m_services->shell);
    if (VoiceTextDataOld()) {
        CommandMenu &about = commandMenu();
        about.mnuDictionary->setEnabled(false);
        about.mnuDispYinBiao->setEnabled(false);
        about.mnuDispYinBiao->setChecked(false);
    }
}

bool frmMarvolen::Connect2MyText()
{
    LibraryError error;
    const bool ok = m_library->Connect2MyText(&error);
    LibraryMessages::show(error, m_services->shell);
    return ok;
}

void frmMarvolen::RandomNumberGenerate(qint64 count)
{
    m_playOrder->RandomNumberGenerate(count, ReadRandom);
}
