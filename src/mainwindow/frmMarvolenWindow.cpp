// The floating window's furniture: layout, toolbar, keys, the sentence display, hiding and auto-hide.

#include "mainwindow/CommandMenu.h"
#include "mainwindow/TextAdvances.h"
#include "mainwindow/ToolbarPictures.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/Clock.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "platform/characters/Character.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcWindow, "marvolen.window")

using Runtime::pixelsToTwipsX;
using Runtime::pixelsToTwipsY;
using Runtime::twipsToPixelsX;
using Runtime::twipsToPixelsY;

namespace {

constexpr quint32 Red = 0xFF;
constexpr quint32 Yellow = 0xFFFF;
constexpr quint32 HoverColour = 0x8080FF;
// The balloon style of characters parked with the window: balloon off.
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

// A letter of a word to look up: its lower-case form lies from "a" to "z". Everything else separates words.
bool isWordLetter(QChar c)
{
    const QChar lower = c.toLower();
    return lower >= QLatin1Char('a') && lower <= QLatin1Char('z');
}

// The transcriptions of a line's words (runs of two or more letters), keyed by the word in lower case as the word
// list keeps it: each word's first entry, as a lookup of that word alone finds it. One statement and one read for
// the whole line (in slices, within SQLite's limit on parameters). No value when the read fails.
std::optional<QHash<QString, QString>> phoneticsOf(Connection &db, const QString &line, QString *errorMessage)
{
    QStringList words;
    QSet<QString> seen;
    for (qsizetype i = 0; i < line.size();) {
        if (!isWordLetter(line.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && isWordLetter(line.at(end)))
            ++end;
        const QString word = line.mid(i, end - i).toLower();
        if (word.size() >= 2 && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
        i = end;
    }
    QHash<QString, QString> phonetics;
    constexpr qsizetype kSlice = 500;
    for (qsizetype from = 0; from < words.size(); from += kSlice) {
        const QStringList slice = words.mid(from, kSlice);
        // The list is padded with NULLs (which match nothing) to one of a few lengths, so that the same query text
        // comes back and the connection runs its statement again without preparing it.
        qsizetype length = 8;
        while (length < slice.size())
            length *= 2;
        length = std::min(length, kSlice);
        QStringList placeholders;
        QVariantList parameters;
        for (qsizetype k = 0; k < length; ++k) {
            placeholders.append(QStringLiteral("?%1").arg(k + 1));
            parameters.append(k < slice.size() ? QVariant(slice.at(k)) : QVariant());
        }
        std::optional<RecordSet> rows =
            db.query(QStringLiteral("SELECT english, engflag FROM mydict WHERE english IN (%1) ORDER BY rowid")
                         .arg(placeholders.join(QLatin1Char(','))),
                parameters,
                errorMessage);
        if (!rows)
            return std::nullopt;
        for (; !rows->Eof(); rows->MoveNext()) {
            const QString key = rows->text(QStringLiteral("english")).toLower();
            if (!phonetics.contains(key))
                phonetics.insert(key, rows->text(QStringLiteral("engflag")));
        }
    }
    return phonetics;
}

// A label that sizes to its text, as the measuring and phonetic labels do; widths in whole pixels.
void fitLabel(QLabel *label)
{
    const QFontMetricsF metrics(label->font());
    label->resize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label->text()))),
        static_cast<int>(std::ceil(metrics.height())));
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
    // A caller that runs while a sentence is being laid out (from anything the layout calls) gets its sentence laid
    // out right after the running layout, never inside it.
    if (m_layingOut) {
        m_hasPendingSentence = true;
        m_pendingEnglish = english;
        m_pendingChinese = chinese;
        return;
    }
    m_layingOut = true;
    QString nextEnglish = english;
    QString nextChinese = chinese;
    for (;;) {
        const QString text = ModPublic::ReplaceAll(nextEnglish, QStringLiteral("  "), QStringLiteral(" "));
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
            lblEngSentence->setText(text);
            fitLabel(lblEngSentence);
            lblsentence[0]->setText(text);
            setControlWidth(lblsentence[0], widthOf(lblEngSentence));
            lblsentence[1]->setText(nextChinese);
            // The phonetic line lays the window out itself, once, with the English line padded to it.
            if (commandMenu().mnuDispYinBiao->isChecked())
                buildPhoneticLine();
            else
                layOutHorizontally();
            layOutVertically();
            m_displayedEnglish = lblsentence[0]->text();
        }
        if (!m_hasPendingSentence)
            break;
        m_hasPendingSentence = false;
        nextEnglish = m_pendingEnglish;
        nextChinese = m_pendingChinese;
    }
    m_layingOut = false;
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
    LineButtom.X2 = actual;
    LineRight.X1 = actual - 40;
    LineRight.X2 = actual - 40;
    setControlWidth(lblsentence[0], actual);
    txtlblSentence0->resize(lblsentence[0]->width(), txtlblSentence0->height());
    setControlLeft(txtlblSentence0, controlLeft(lblsentence[0]));
    txtlblSentence0->setPlainText(lblsentence[0]->text());
    update();
}

void frmMarvolen::buildPhoneticLine()
{
    QLabel *phonetic = lblsentence[2];
    imgPause->setEnabled(false);
    imgPlay->setEnabled(false);
    lblEngSentence->clear();
    phonetic->clear();
    phonetic->hide();

    const QString s = lblsentence[0]->text();
    const QFontMetricsF englishMetrics(lblEngSentence->font());
    const QFontMetricsF phoneticMetrics(phonetic->font());
    // The padding is counted in blanks of each line's own font.
    const double englishBlank = std::max(1.0, pixelsToTwipsX(englishMetrics.horizontalAdvance(QLatin1Char(' '))));
    const double phoneticBlank = std::max(1.0, pixelsToTwipsX(phoneticMetrics.horizontalAdvance(QLatin1Char(' '))));
    TextAdvances englishAdvances(lblEngSentence->font());
    TextAdvances phoneticAdvances(phonetic->font());
    QString englishText;
    QString phoneticText;
    double englishWidth = 0; // twips
    double phoneticWidth = 0;
    const auto appendEnglish = [&](const QString &piece) {
        englishText += piece;
        englishWidth += pixelsToTwipsX(englishAdvances.of(piece));
    };
    const auto appendPhonetic = [&](const QString &piece) {
        phoneticText += piece;
        phoneticWidth += pixelsToTwipsX(phoneticAdvances.of(piece));
    };
    // Every word's transcription in one read, before the line is built.
    QString error;
    const std::optional<QHash<QString, QString>> phonetics = phoneticsOf(cnVoiceText(), s, &error);
    if (!phonetics) {
        // The line goes without phonetics; the English line is still laid out whole.
        qCWarning(lcWindow) << "phonetic lookup failed:" << error;
    }
    // No pause for the window's events while the line is built: it takes well under a millisecond, and a pause
    // would only draw the window half laid out, to be drawn again at once.
    qsizetype i = 0;
    while (i < s.size()) {
        if (!isWordLetter(s.at(i))) {
            appendEnglish(s.at(i));
            ++i;
        } else {
            qsizetype end = i;
            while (end < s.size() && isWordLetter(s.at(end)))
                ++end;
            const QString word = s.mid(i, end - i);
            appendEnglish(word);
            i = end;
            if (word.size() >= 2 && phonetics) {
                if (const auto found = phonetics->constFind(word.toLower()); found != phonetics->cend()) {
                    QString flag = *found;
                    if (const qsizetype comma = flag.indexOf(QLatin1Char(',')); comma >= 0)
                        flag.truncate(comma);
                    if (!flag.isEmpty())
                        appendPhonetic(flag);
                }
            }
        }
        // Each piece's transcription starts under its word: the shorter line is padded with blanks.
        const qint64 n = Runtime::roundHalfEven(englishWidth - phoneticWidth);
        if (n > 0)
            appendPhonetic(
                QString(Runtime::roundHalfEven(static_cast<double>(n) / phoneticBlank + 1), QLatin1Char(' ')));
        else if (n < 0)
            appendEnglish(QString(Runtime::roundHalfEven(static_cast<double>(-n) / englishBlank), QLatin1Char(' ')));
    }

    lblEngSentence->setText(englishText);
    fitLabel(lblEngSentence);
    phonetic->setText(phoneticText);
    fitLabel(phonetic);
    lblsentence[0]->setText(englishText);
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
    const bool phonetics = commandMenu().mnuDispYinBiao->isChecked();
    const bool chinese = DispTrans;
    const double height = phonetics && chinese ? 1065 : (phonetics || chinese ? 690 : 375);
    setWindowHeight(height);
    LineButtom.Y1 = height - 40;
    LineButtom.Y2 = height - 40;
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
    for (QWidget *w : std::initializer_list<QWidget *> { imgPreviouseScene,
             imgNextScene,
             imgPreviouseSentence,
             imgNextSentence,
             imgPlay,
             imgPause,
             Label2,
             fraTools })
        w->setVisible(m_toolbarShown);
    cmdExpand->setToolTip(m_toolbarShown ? QStringLiteral("隐藏工具条") : QStringLiteral("显示工具条"));
    for (LineShape *line : { &LineLeft, &LineRight, &LineTop, &LineButtom }) {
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
    if (image == imgPreviouseScene) {
        about.mnuPreScene_Click();
    } else if (image == imgNextScene) {
        about.mnuNextScene_Click();
    } else if (image == imgPreviouseSentence) {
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

const char *frmMarvolen::KeyHandlerName(int code, bool keyDown)
{
    if (keyDown) {
        switch (code) {
        case 38: // Up
            return "mnuPrevious_Click";
        case 40: // Down
            return "mnuNext_Click";
        case 33: // PageUp
            return "mnuPreScene_Click";
        case 34: // PageDown
            return "mnuNextScene_Click";
        default:
            return nullptr;
        }
    }
    switch (code) {
    case 32: // Space
        return "mnuPause_Click";
    case 1: // Ctrl+A
        return "mnuReadText_Click";
    case 4: // Ctrl+D
        return "mnuDictation_Click";
    case 6: // Ctrl+F
        return "mnuRecord_Click";
    case 13: // Enter
        return "mnuConvert2MP3_Click";
    case 18: // Ctrl+R
        return "mnuReadAloud_Click";
    case 19: // Ctrl+S
        return "mnuConfig_Click";
    case 24: // Ctrl+X
        return "mnuExit_Click";
    case 26: // Ctrl+Z
        return "mnuDispLocal_Click";
    default:
        return nullptr;
    }
}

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
    if (KeyCode == 33 && !about.mnuPreScene->isEnabled())
        return;
    if (KeyCode == 34 && !about.mnuNextScene->isEnabled())
        return;
    runAboutHandler(about, KeyHandlerName(KeyCode, true));
}

void frmMarvolen::Form_KeyPress(int KeyAscii)
{
    runAboutHandler(commandMenu(), KeyHandlerName(KeyAscii, false));
}

namespace {

// The key code the old runtime gave a key's KeyDown event (0 for keys the window does not use).
int keyDownCode(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_F1:
        return 112;
    default:
        return 0;
    }
}

// The character code of a key press: control letters as 1 to 26, Enter as 13; 0 when the key gives none.
int keyPressCode(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Space:
        return 32;
    default:
        break;
    }
    const QString text = event->text();
    return text.size() == 1 && text.at(0).unicode() < 128 ? text.at(0).unicode() : 0;
}

} // namespace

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
    const bool chinese = DispTrans;
    const bool phonetics = commandMenu().mnuDispYinBiao->isChecked();
    const double top = chinese && phonetics ? -1000 : (chinese || phonetics ? -640 : -340);
    // The table fits a window laid out for the lines now switched on; one laid out before a switch changed (or
    // not laid out yet) is shorter, and still leaves its strip.
    return std::max(top, ParkedStrip - Height());
}

void frmMarvolen::parkCharacters()
{
    if (!commandMenu().mnuHideCartoon->isChecked())
        return;
    if (Character1)
        Character1->setLeft(-320);
    if (Character2)
        Character2->setLeft(Character1 ? Character1->Left() : -320);
    for (Character *c : { Character1.data(), Character2.data() }) {
        if (c)
            c->Balloon().setStyle(CommandMenu::BalloonStyleHidden);
    }
}

void frmMarvolen::HideWindow()
{
    setTop(ParkedTop());
    parkCharacters();
}

namespace {
void revealWindow(frmMarvolen &main)
{
    main.setTop(0);
    main.LineButtom.BorderColor = frmMarvolen::colorFromBgr(Red);
    main.tmrAutoHide->setEnabled(true);
    main.tmrFlash->setEnabled(false);
    main.update();
}
} // namespace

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
            revealWindow(*this);
            return true;
        }
        return false;
    };
    for (int i = 0; i < 10; ++i) {
        if (broughtBack())
            return false;
        top -= static_cast<double>(step);
        setTop(top);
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
    LineButtom.BorderColor = LineButtom.BorderColor == colorFromBgr(Red) ? colorFromBgr(Yellow) : colorFromBgr(Red);
    update();
}

void frmMarvolen::Form_MouseMove(double X, double Y)
{
    if (X >= 0 && X <= Width() && Y >= 0 && Y <= Height() && Top() < 0)
        revealWindow(*this);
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
        revealWindow(*this);
}

// ---- Mouse and keyboard events of the window and its controls ----

bool frmMarvolen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        // The window sees every key first, whichever control has the focus; no key is taken away from it.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (const int code = keyDownCode(key))
            Form_KeyDown(code);
        if (const int ascii = keyPressCode(key))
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
    const QPointF at = twipsAt(mouse);
    int sentence = -1;
    for (int i = 0; i < 3; ++i) {
        if (watched == lblsentence[static_cast<size_t>(i)])
            sentence = i;
    }
    auto *image = qobject_cast<QLabel *>(watched);
    const bool isToolbarImage = image
        && (image == imgPreviouseScene || image == imgNextScene || image == imgPreviouseSentence
            || image == imgNextSentence || image == imgPlay || image == imgPause);

    switch (type) {
    case QEvent::MouseMove:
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

    case QEvent::MouseButtonPress:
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
        if (isToolbarImage) {
            if (image->isEnabled())
                image->setFrameShape(QFrame::Box);
            return true;
        }
        if (watched == lblDispPause)
            return true; // its click comes with the release
        return false;

    case QEvent::MouseButtonRelease:
        if (m_dragSource) {
            m_dragSource = nullptr;
            KeepOnScreen();
            return true;
        }
        if (isToolbarImage) {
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

    case QEvent::MouseButtonDblClick:
        if (sentence >= 0) {
            lblsentence_DblClick(sentence);
            return true;
        }
        return false;

    default:
        return false;
    }
}
