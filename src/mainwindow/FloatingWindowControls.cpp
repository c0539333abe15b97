#include "mainwindow/FloatingWindowControls.h"

#include "mainwindow/ToolbarPictures.h"
#include "platform/BgrColor.h"
#include "platform/Runtime.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <optional>

using Runtime::twipsRect;
using Runtime::twipsToPixelsX;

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

QList<FloatingWindowControls::FontSample> FloatingWindowControls::fontSamples()
{
    return { { englishFont(), QStringLiteral("Good morning. Marvolen") },
        { makeFont(chineseFamilies(), 11.25), QStringLiteral("早上好。英语") },
        { phoneticFont(), QStringLiteral("ˈɡʊd ˈmɔːnɪŋ") } };
}

// The expand button and the toolbar it shows: the name label and the five pictures.
void FloatingWindowControls::createToolbar(QWidget *window)
{
    const qreal ratio = window->devicePixelRatioF();

    cmdExpand = new QPushButton(window);
    cmdExpand->setObjectName(QStringLiteral("cmdExpand"));
    cmdExpand->setToolTip(QStringLiteral("显示工具条"));
    cmdExpand->setGeometry(twipsRect(-15, 0, 90, 1155));
    cmdExpand->setFocusPolicy(Qt::NoFocus);
    cmdExpand->setMouseTracking(true);

    fraTools = new QWidget(window);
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
    Label2->setFont(makeFont(chineseFamilies(), 10.5));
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
    imgPreviousScene = makeImage("imgPreviousScene", QStringLiteral("上一组情景"), 0, 0, Picture::PreviousScene);
    imgNextScene = makeImage("imgNextScene", QStringLiteral("下一组情景"), 240, 0, Picture::NextScene);
    imgPreviousSentence = makeImage("imgPreviousSentence", QStringLiteral("上一句"), 480, 0, Picture::PreviousSentence);
    imgNextSentence = makeImage("imgNextSentence", QStringLiteral("下一句"), 720, 0, Picture::NextSentence);
    imgPlay = makeImage("imgPlay", QStringLiteral("播放"), 960, 0, Picture::Play);
    // The cycle runs from the start, so the button that pauses it is the one in front.
    imgPause->raise();
}

// The symbol that pops the command menu up, and the window's border lines.
void FloatingWindowControls::createSymbolAndBorder(QWidget *window)
{
    using ToolbarPictures::Picture;
    auto *symbol = new QLabel(window);
    symbol->setPixmap(ToolbarPictures::draw(Picture::Symbol, 19, window->devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PicSymbol = symbol;
    PicSymbol->setObjectName(QStringLiteral("PicSymbol"));
    PicSymbol->setToolTip(QStringLiteral("Marvolen Marvolen--点这里弹出菜单"));
    PicSymbol->setGeometry(twipsRect(5664, 24, 300, 288));
    PicSymbol->setAutoFillBackground(true);
    PicSymbol->setEnabled(false);

    LineRight = { 5970, 0, 5970, 330, colorFromBgr(0xFF) };
    LineBottom = { 0, 330, 6000, 330, colorFromBgr(0xFF) };
    LineLeft = { 0, 0, 0, 330, colorFromBgr(0xFF) };
    LineTop = { 0, 0, 6000, 0, colorFromBgr(0xFF) };
}

// The English, Chinese and phonetic lines, the hidden English measure, the pause marker and the caption label.
void FloatingWindowControls::createSentenceLabels(QWidget *window)
{
    const QFont englishFont = ::englishFont();
    const auto makeLabel = [window](const char *name, const QRect &geometry, const QFont &font) {
        auto *label = new QLabel(window);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setFont(font);
        // Library texts are shown as they are, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    lblsentence[2] = makeLabel("lblsentence2", twipsRect(420, 1035, 765, 225), phoneticFont());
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
    lblsentence[1] = makeLabel("lblsentence1", twipsRect(40, 480, 5775, 330), makeFont(chineseFamilies(), 11.25));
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
}

// The hidden copy of the English line is a text box, which lays its text out (and so needs the fonts) as soon as
// it is made: it is made while the splash shows, when the fonts are being found anyway.
void FloatingWindowControls::createSentenceMirror(QWidget *window)
{
    if (txtlblSentence0)
        return;
    txtlblSentence0 = new QTextEdit(window);
    txtlblSentence0->setObjectName(QStringLiteral("txtlblSentence0"));
    txtlblSentence0->setFont(englishFont());
    txtlblSentence0->setAcceptRichText(false);
    txtlblSentence0->hide();
}
