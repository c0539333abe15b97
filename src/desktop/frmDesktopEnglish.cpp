/*
 * Lets the learner pick a library text, lay it out over a small picture of the desktop and paint
 * it into the wallpaper. Loading applies the stored settings first, then draws the preview, sets
 * the sliders and fills the tree, which brings the remembered text into txtContent. The layout is
 * kept in m_label, in twips of the preview frame; the controls change it and then call placeLabel
 * or FitContentLabel to show it. Writing reads that same state, scales it to screen pixels and
 * stores it in the settings. While the dialog is visible a timer watches for a changed wallpaper.
 */
#include "desktop/frmDesktopEnglish.h"

#include "desktop/DesktopTextTree.h"
#include "mainwindow/LibraryTree.h"
#include "platform/BgrColor.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/WallpaperService.h"
#include "platform/wallpaper/DesktopWallpaper.h"
#include "startup/ModPublic.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The settings hold a position in this list and the two below, not the text: position 1 of
// FontSizes is size 16. Inserting or reordering entries changes what a stored setting means.
const QStringList FontNames {
    QStringLiteral("Arial"), QStringLiteral("黑体"), QStringLiteral("宋体"), QStringLiteral("楷体")
};
const QStringList FontSizes { QStringLiteral("15"),
    QStringLiteral("16"),
    QStringLiteral("17"),
    QStringLiteral("18"),
    QStringLiteral("19"),
    QStringLiteral("20"),
    QStringLiteral("23"),
    QStringLiteral("27"),
    QStringLiteral("31"),
    QStringLiteral("35") };
const QStringList FontStyles { QStringLiteral("空心字"), QStringLiteral("阴影字") };

// The light yellow of a switched-on style button.
const QString OnStyle = QStringLiteral("QPushButton { background-color: #ffff80; }");

int px(double twips)
{
    return Runtime::twipsToPixelsX(twips);
}

int pxY(double twips)
{
    return Runtime::twipsToPixelsY(twips);
}

// Places a control at left, top, width, height in twips.
template <class W> W *placeAt(W *widget, double left, double top, double width, double height)
{
    widget->setGeometry(px(left), pxY(top), px(width), pxY(height));
    return widget;
}

QLabel *label(QWidget *parent, const QString &text, const char *name)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

QSlider *slider(QWidget *parent, int min, int max, const char *name)
{
    auto *result = new QSlider(Qt::Horizontal, parent);
    result->setObjectName(QLatin1String(name));
    result->setRange(min, max);
    result->setSingleStep(1);
    result->setPageStep(5);
    return result;
}

QComboBox *list(QWidget *parent, const QStringList &items, const char *name)
{
    auto *result = new QComboBox(parent);
    result->setObjectName(QLatin1String(name));
    result->addItems(items);
    return result;
}

QPushButton *button(QWidget *parent, const QString &text, const char *name, const QString &tip = QString())
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setToolTip(tip);
    return result;
}

} // namespace

// Only builds the controls and falls back to the current wallpaper service and clock where none is
// given; settings and library are first read in Form_Load. connectControls has to follow
// createControls, as it uses the control pointers.
frmDesktopEnglish::frmDesktopEnglish(const DesktopEnglishServices &services, QWidget *parent)
    : Form(parent)
    , m_services(services)
    , m_wallpaper(services.wallpaper ? services.wallpaper : &WallpaperService::current())
    , m_clock(services.clock ? services.clock : &Clock::current())
{
    if (!m_services.chooseColor) {
        m_services.chooseColor = [this](const QColor &initial) -> std::optional<QColor> {
            const QColor chosen = QColorDialog::getColor(initial, this, QStringLiteral("字体颜色"));
            // A cancelled colour dialog returns an invalid colour; as nullopt it makes
            // cmdFontColor_Click leave the text colour alone.
            return chosen.isValid() ? std::optional(chosen) : std::nullopt;
        };
    }
    setWindowTitle(Caption);
    createControls();
    connectControls();
}

frmDesktopEnglish::~frmDesktopEnglish() = default;

void frmDesktopEnglish::createControls()
{
    setFixedSize(px(9555), pxY(4410));
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);

    TreeViewText = placeAt(new QTreeWidget(this), 0, 0, 2655, 4335);
    TreeViewText->setObjectName(QStringLiteral("TreeViewText"));
    TreeViewText->setHeaderHidden(true);
    TreeViewText->setExpandsOnDoubleClick(false);
    lblTreeViewTextFullPath = placeAt(label(this, NoPathText, "lblTreeViewTextFullPath"), 2880, 75, 4935, 255);
    lblTreeViewTextFullPath->setToolTip(NoPathText);
    lblmsg = placeAt(label(this, LoadingText, "lblmsg"), 4080, 45, 2880, 300);
    // The message lies over the path label, which runs from 2880 to 7815 twips while the message
    // starts at 4080. Created later, it stacks on top, and its filled background keeps the path
    // from showing through.
    lblmsg->setAutoFillBackground(true);
    lblmsg->hide();

    fraDesktop = placeAt(new QFrame(this), 2880, 360, 5000, 3135);
    fraDesktop->setObjectName(QStringLiteral("fraDesktop"));
    imgDesktop = placeAt(label(fraDesktop, QString(), "imgDesktop"), 0, 0, 4200, 2280);
    imgDesktop->setScaledContents(true);
    lblcontent =
        placeAt(label(fraDesktop, QString(), "lblcontent"), m_label.left, m_label.top, m_label.width, m_label.height);
    lblcontent->setWordWrap(true);
    // Library text is shown as it stands; without this a QLabel could take text that looks like
    // markup for rich text.
    lblcontent->setTextFormat(Qt::PlainText);
    lblcontent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblcontent->setAttribute(Qt::WA_TransparentForMouseEvents);

    cmdWrite2Desktop = placeAt(button(this, QStringLiteral("写入桌面"), "cmdWrite2Desktop"), 8040, 600, 1215, 375);
    cmdRestoreDesktop = placeAt(button(this, QStringLiteral("恢复桌面"), "cmdRestoreDesktop"), 8040, 1320, 1215, 375);
    cmdDefaultSet = placeAt(button(this, QStringLiteral("默认设置"), "cmdDefaultSet"), 8040, 2040, 1215, 375);
    chkAutoChangeDesktopEnglish = placeAt(new QCheckBox(QStringLiteral("每日更新桌面"), this), 7920, 3120, 1620, 360);
    chkAutoChangeDesktopEnglish->setObjectName(QStringLiteral("chkAutoChangeDesktopEnglish"));
    chkAutoChangeDesktopEnglish->setToolTip(QStringLiteral("每天更新桌面英语，显示不同的文本内容"));

    lblWidth = placeAt(label(this, QStringLiteral("宽度"), "lblWidth"), 2760, 3600, 480, 300);
    sldWidth = placeAt(slider(this, 1, 100, "sldWidth"), 3240, 3600, 1500, 300);
    lblLeft = placeAt(label(this, QStringLiteral("左边距"), "lblLeft"), 4800, 3600, 720, 300);
    sldLeft = placeAt(slider(this, 1, 100, "sldLeft"), 5520, 3600, 1500, 300);
    lblTop = placeAt(label(this, QStringLiteral("上边距"), "lblTop"), 7080, 3600, 720, 300);
    sldTop = placeAt(slider(this, -100, 100, "sldTop"), 7800, 3600, 1500, 300);

    chkShowChinese = placeAt(new QCheckBox(QStringLiteral("显示中文"), this), 2760, 4005, 1215, 240);
    chkShowChinese->setObjectName(QStringLiteral("chkShowChinese"));
    chkShowChinese->setToolTip(QStringLiteral("确定写入桌面的内容是否包含中文"));
    Label1 = placeAt(label(this, QStringLiteral("字体"), "Label1"), 4080, 4005, 480, 300);
    cmbFont = placeAt(list(this, FontNames, "cmbFont"), 4560, 3960, 855, 345);
    Label2 = placeAt(label(this, QStringLiteral("大小"), "Label2"), 5445, 4005, 480, 300);
    cmbFontsize = placeAt(list(this, FontSizes, "cmbFontsize"), 5930, 3960, 705, 345);
    Label3 = placeAt(label(this, QStringLiteral("字形"), "Label3"), 6690, 4005, 480, 300);
    // The style list is a little wider than the size list, so that "空心字" shows whole beside its arrow.
    cmbFontStyle = placeAt(list(this, FontStyles, "cmbFontStyle"), 7140, 3960, 1005, 345);
    cmdFontBold =
        placeAt(button(this, QStringLiteral("B"), "cmdFontBold", QStringLiteral("粗体字")), 8160, 3915, 375, 355);
    cmdFontItalic =
        placeAt(button(this, QStringLiteral("I"), "cmdFontItalic", QStringLiteral("斜体字")), 8520, 3915, 375, 355);
    QFont styleFont = cmdFontBold->font();
    styleFont.setBold(true);
    cmdFontBold->setFont(styleFont);
    styleFont.setBold(false);
    styleFont.setItalic(true);
    cmdFontItalic->setFont(styleFont);
    cmdFontColor = placeAt(button(this, QString(), "cmdFontColor", QStringLiteral("字体颜色")), 8880, 3915, 375, 355);

    tmrFreshSmallScreen = new Timer(this, m_clock);
    tmrFreshSmallScreen->setObjectName(QStringLiteral("tmrFreshSmallScreen"));
    // Stays off until showEvent, so a dialog that is loaded but never shown does no watching.
    tmrFreshSmallScreen->setEnabled(false);
    tmrFreshSmallScreen->setInterval(2000);
}

void frmDesktopEnglish::connectControls()
{
    connect(cmdWrite2Desktop, &QPushButton::clicked, this, &frmDesktopEnglish::cmdWrite2Desktop_Click);
    connect(cmdRestoreDesktop, &QPushButton::clicked, this, &frmDesktopEnglish::cmdRestoreDesktop_Click);
    connect(cmdDefaultSet, &QPushButton::clicked, this, &frmDesktopEnglish::cmdDefaultSet_Click);
    connect(cmdFontBold, &QPushButton::clicked, this, &frmDesktopEnglish::cmdFontBold_Click);
    connect(cmdFontItalic, &QPushButton::clicked, this, &frmDesktopEnglish::cmdFontItalic_Click);
    connect(cmdFontColor, &QPushButton::clicked, this, &frmDesktopEnglish::cmdFontColor_Click);
    // activated comes only from the learner's choice, not from setCurrentIndex, so
    // applyFontAndPlace calls these two handlers itself. cmbFontStyle needs no handler: its text
    // is read when the wallpaper is painted.
    connect(cmbFont, &QComboBox::activated, this, &frmDesktopEnglish::cmbFont_Click);
    connect(cmbFontsize, &QComboBox::activated, this, &frmDesktopEnglish::cmbFontsize_Click);
    // The program sets the sliders with their signals blocked, so these run only for the learner's moves.
    connect(sldLeft, &QSlider::valueChanged, this, &frmDesktopEnglish::sldLeft_Scroll);
    connect(sldTop, &QSlider::valueChanged, this, &frmDesktopEnglish::sldTop_Scroll);
    connect(sldWidth, &QSlider::valueChanged, this, &frmDesktopEnglish::sldWidth_Scroll);
    // clicked is not sent by setChecked, so code that changes this box and wants the text to
    // follow must go through setShowChinese.
    connect(chkShowChinese, &QCheckBox::clicked, this, &frmDesktopEnglish::chkShowChinese_Click);
    // The daily switch is only marked as changed here and is written on unload, while
    // chkShowChinese_Click writes its own switch at once.
    connect(chkAutoChangeDesktopEnglish, &QCheckBox::clicked, this, [this] {
        m_switchesChanged = true;
    });
    connect(TreeViewText, &QTreeWidget::itemClicked, this, &frmDesktopEnglish::TreeViewText_NodeClick);
    connect(tmrFreshSmallScreen, &Timer::timeout, this, &frmDesktopEnglish::tmrFreshSmallScreen_Timer);
}

// ---- Load, show and unload ----

void frmDesktopEnglish::Form_Load()
{
    // How many times wider the screen is than the preview frame. It must be known before
    // applySettings, which sizes the preview font by dividing by it.
    PreviewScale = Runtime::pixelsToTwipsX(m_wallpaper->screenSize().width()) / DesktopLayout::FrameWidth;
    // The negated test catches NaN as well as zero and negative values, so the later division
    // always has a positive divisor.
    if (!(PreviewScale > 0))
        PreviewScale = 1;
    lblcontent->setText(txtContent);
    // Comes before LoadTextTree, because the loaded text is composed according to the state of
    // chkShowChinese set here.
    applySettings(DesktopSettings::read(&Settings::read));

    // Path and time are recorded before the first drawing, so that the timer has something to
    // compare with. writeToDesktop also paints over the picture named by WallpaperPath.
    WallpaperPath = m_wallpaper->wallpaperPath();
    WallpaperFileTime = wallpaperFileTime(WallpaperPath);
    RefreshDesktopPreview();
    setSlidersFromLabel();
    LoadTextTree();

    // The floating window takes no input while the dialog is loaded; taken last, so that a load that went
    // wrong never leaves it disabled.
    if (m_services.holder) {
        HoldRequest request;
        request.disablePicSymbol = true;
        request.disableWindow = true;
        m_hold = m_services.holder->take(request);
    }
}

void frmDesktopEnglish::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // The preview watches the wallpaper only while the learner can see it: the dialog also stays loaded hidden
    // after the start-up write, and each look asks the desktop for its picture.
    tmrFreshSmallScreen->setEnabled(true);
    // The settings dialog may have changed the two switches since the load.
    readSwitches();
    TreeViewText->setFocus();
}

void frmDesktopEnglish::hideEvent(QHideEvent *event)
{
    tmrFreshSmallScreen->setEnabled(false);
    Form::hideEvent(event);
}

void frmDesktopEnglish::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    tmrFreshSmallScreen->setEnabled(false);
    m_hold.release();
    // Switches the learner left alone are written back as the settings file holds them now: the settings
    // dialog may have changed them while this one was loaded.
    if (!m_switchesChanged)
        readSwitches();
    Settings::writeSwitch(Settings::AutoChangeDesktopEnglish, chkAutoChangeDesktopEnglish->isChecked());
    Settings::writeSwitch(Settings::DesktopShowChinese, chkShowChinese->isChecked());
}

void frmDesktopEnglish::applySettings(const DesktopSettings &settings)
{
    setTextColor(settings.fontColor);
    applyFontAndPlace(settings);
    // The stored path is shown before the tree exists. If LoadTextTree finds no node for it, the
    // label keeps it, and selectedPath still returns it for the next save.
    lblTreeViewTextFullPath->setText(settings.lastScene.isEmpty() ? NoPathText : settings.lastScene);
    chkShowChinese->setChecked(settings.showChinese);
    chkAutoChangeDesktopEnglish->setChecked(settings.autoChange);
    setBold(settings.bold);
    setItalic(settings.italic);
}

void frmDesktopEnglish::applyFontAndPlace(const DesktopSettings &settings)
{
    cmbFont->setCurrentIndex(settings.font);
    cmbFontsize->setCurrentIndex(settings.fontSize);
    cmbFontStyle->setCurrentIndex(settings.fontStyle);
    cmbFont_Click();
    cmbFontsize_Click();
    // The two handlers above fit the label with the old width, so the new place is only set here.
    // The height is fitted to the new width by the caller: through RefreshDesktopPreview on load,
    // directly in cmdDefaultSet_Click.
    m_label.width = settings.width;
    m_label.left = settings.left;
    m_label.top = settings.top;
    placeLabel();
}

void frmDesktopEnglish::readSwitches()
{
    // The boxes are about to match the settings file, so no change by the learner is pending any
    // more.
    m_switchesChanged = false;
    const DesktopSettings settings = DesktopSettings::read(&Settings::read);
    chkAutoChangeDesktopEnglish->setChecked(settings.autoChange);
    setShowChinese(settings.showChinese);
}

void frmDesktopEnglish::setShowChinese(bool on)
{
    // An unchanged switch returns early, which saves reading the text from the library again. A
    // changed one runs the click handler by hand, so the text and the stored switch follow the
    // box.
    if (chkShowChinese->isChecked() == on)
        return;
    chkShowChinese->setChecked(on);
    chkShowChinese_Click();
}

// ---- Defaults ----

void frmDesktopEnglish::cmdDefaultSet_Click()
{
    const DesktopSettings defaults = DesktopSettings::defaultsButton();
    // Without this mark Form_Unload would read the switches back from the settings and lose the
    // default for the daily change. Font, place and colour are not stored here; they are kept at
    // the next write to the desktop.
    m_switchesChanged = true;
    setShowChinese(defaults.showChinese);
    chkAutoChangeDesktopEnglish->setChecked(defaults.autoChange);
    applyFontAndPlace(defaults);
    // applyFontAndPlace placed the label with its old height; this fits the height to the default
    // width.
    FitContentLabel(txtContent);
    setSlidersFromLabel();
    setBold(defaults.bold);
    setItalic(defaults.italic);
    setTextColor(defaults.fontColor);
}

// ---- Write and restore ----

void frmDesktopEnglish::cmdWrite2Desktop_Click()
{
    QString error;
    if (!writeToDesktop(&error))
        MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"));
}

// Paints the watermark and text over the last seen wallpaper picture, saves the result as a bitmap
// and hands that file to the desktop. It returns false with a message when saving or setting
// fails. The preview is not redrawn here: while the dialog is visible, the timer picks up a new
// path or file time.
bool frmDesktopEnglish::writeToDesktop(QString *errorMessage)
{
    const QSize screen = m_wallpaper->screenSize();
    const QString mark = WallpaperMark::textFor(Settings::read(Settings::WatermarkText));
    const QImage painted =
        WallpaperPainter::render(screen, WallpaperPath, m_wallpaper->backgroundColor(), mark, wallpaperText(screen));
    const QString file = WallpaperBitmap::write(painted, errorMessage);
    // An empty file name means the bitmap was not written; the desktop is then not touched and the
    // message from the write stays.
    const bool shown = !file.isEmpty() && m_wallpaper->setWallpaper(file, errorMessage);
    // The layout is kept whatever happened; the day counts as written only when the desktop shows the text, so
    // a failed write is tried again at the next start.
    saveDesktopKeys(shown);
    return shown;
}

WallpaperText frmDesktopEnglish::wallpaperText(const QSize &screenPixels) const
{
    // The preview image fills the frame from its corner.
    const QRectF image(0, 0, DesktopLayout::FrameWidth, DesktopLayout::FrameHeight);
    // Label and image are both given in frame twips, so the text takes the same share of the
    // screen as it does of the preview.
    const QRectF label(m_label.left, m_label.top, m_label.width, m_label.height);
    WallpaperText text;
    text.text = txtContent;
    text.rect = WallpaperGeometry::textRectangle(label, image, screenPixels);
    text.color = TextColor;
    bool sized = false;
    // The real point size goes to the wallpaper, not the one reduced by PreviewScale. If the list
    // has no current entry its text is empty, toInt fails and the default size of WallpaperText
    // stands.
    const int pointSize = cmbFontsize->currentText().toInt(&sized);
    if (sized)
        text.pointSize = pointSize;
    text.fontName = cmbFont->currentText();
    text.style = cmbFontStyle->currentText();
    text.bold = BoldOn;
    text.italic = ItalicOn;
    return text;
}

// Stores list positions for font, size and style, and the label's place in twips. The date, when
// stamped, has the form advanceDue compares with, so a text written today is still the remembered
// one when the dialog is loaded again today.
void frmDesktopEnglish::saveDesktopKeys(bool stampDate)
{
    using Settings::write;
    write(Settings::DesktopFont, QString::number(cmbFont->currentIndex()));
    write(Settings::DesktopFontSize, QString::number(cmbFontsize->currentIndex()));
    write(Settings::DesktopFontStyle, QString::number(cmbFontStyle->currentIndex()));
    write(Settings::DesktopWidth, ModPublic::SingleText(m_label.width));
    write(Settings::DesktopLeft, ModPublic::SingleText(m_label.left));
    write(Settings::DesktopTop, ModPublic::SingleText(m_label.top));
    write(Settings::DesktopFontColor, QString::number(TextColor));
    Settings::writeSwitch(Settings::DesktopFontBold, BoldOn);
    Settings::writeSwitch(Settings::DesktopFontItalic, ItalicOn);
    write(Settings::LastDesktopScene, selectedPath());
    if (stampDate)
        write(Settings::LastDesktopEnglishDate, DesktopTextTree::dateText(m_clock->now().date()));
}

void frmDesktopEnglish::cmdRestoreDesktop_Click()
{
    QString error;
    if (!m_wallpaper->restoreWallpaper(&error))
        MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"));
    // Runs after a failed restore too. It asks the service for the path itself, so it doesn't
    // depend on WallpaperPath, which the timer brings up to date.
    RefreshDesktopPreview();
}

// The path label is also the store of the selected path: whatever it shows is saved as the
// remembered text. Only the placeholder is turned into "", so that it never reaches the settings
// as a path.
QString frmDesktopEnglish::selectedPath() const
{
    const QString shown = lblTreeViewTextFullPath->text();
    return shown == NoPathText ? QString() : shown;
}

// ---- Preview ----

void frmDesktopEnglish::RefreshDesktopPreview()
{
    // A refresh never runs inside another (a timer tick during one), and never leaves the preview half drawn.
    if (m_refreshing)
        return;
    m_refreshing = true;
    ++m_refreshCount;
    fraDesktop->resize(px(DesktopLayout::FrameWidth), pxY(DesktopLayout::FrameHeight));
    const QSize size = fraDesktop->size();
    QImage preview(size, QImage::Format_RGB32);
    // The background goes in first: it shows through transparent parts of the picture and stands
    // alone when there is no picture.
    preview.fill(m_wallpaper->backgroundColor());
    // The picture file, stretched over the whole screen as the painter stretches it; an unreadable picture
    // previews like a solid-colour desktop.
    const QString path = m_wallpaper->wallpaperPath();
    const QImage picture = path.isEmpty() ? QImage() : QImage(path);
    if (!picture.isNull()) {
        // The painter lives only inside this block, so painting has ended before the image is
        // copied below.
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), picture);
    }
    m_desktop = preview;
    imgDesktop->setGeometry(0, 0, size.width(), size.height());
    imgDesktop->setPixmap(QPixmap::fromImage(preview));
    applyPreviewFontSize();
    FitContentLabel(txtContent);
    m_refreshing = false;
}

void frmDesktopEnglish::tmrFreshSmallScreen_Timer()
{
    const QString path = m_wallpaper->wallpaperPath();
    if (path != WallpaperPath) {
        // The file's time is taken at the next tick, which then usually renews the preview once more.
        WallpaperPath = path;
        RefreshDesktopPreview();
        return;
    }
    // The time is read before the redraw and that same value is kept afterwards, so a file changed
    // during the redraw is noticed at the next tick. This catches a picture overwritten under its
    // old name.
    const QString fileTime = wallpaperFileTime(WallpaperPath);
    if (fileTime != WallpaperFileTime) {
        RefreshDesktopPreview();
        WallpaperFileTime = fileTime;
    }
}

QString frmDesktopEnglish::wallpaperFileTime(const QString &path) const
{
    // An invalid time becomes "", which equals itself at the next tick, so a file without a time
    // doesn't cause a redraw each time.
    const QDateTime time = m_wallpaper->modificationTime(path);
    return time.isValid() ? time.toString(QStringLiteral("yy-MM-dd hh:mm:ss")) : QString();
}

// Fits only the height; left, top and width stay as they are. Since the measuring font is fixed,
// changing the family, size, bold or italic of the preview doesn't alter the outcome, but the text
// and the width do.
void frmDesktopEnglish::FitContentLabel(const QString &text)
{
    // Measured in the dialog's own large font, not the label's reduced one, as the wallpaper's layout was made.
    QFont measure(QStringLiteral("Arial"));
    measure.setPointSizeF(26.25);
    const QFontMetricsF metrics(measure);
    // A closing line break counts as one more, empty line: two sentences that each end in CR LF
    // split into three parts. At a font height of 40 pixels that makes 120 pixels of text. An
    // empty text still counts as one line.
    const QStringList lines = text.split(DesktopText::CrLf);
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const double textWidth = Runtime::pixelsToTwipsX(widest);
    const double textHeight = Runtime::pixelsToTwipsY(metrics.height() * std::max<qsizetype>(1, lines.size()));
    m_label.height = DesktopLayout::fittedHeight(textWidth, textHeight, m_label.width, m_label.height);
    placeLabel();
    // The line breaks are changed in a copy, as callers pass txtContent itself. It must keep CR
    // LF, by which the split above and the title check in chkShowChinese_Click work.
    QString shown = text;
    lblcontent->setText(shown.replace(DesktopText::CrLf, QStringLiteral("\n")));
}

// m_label holds the exact place, and the widget gets it rounded to pixels. The geometry is never
// read back, so rounding doesn't build up over repeated moves.
void frmDesktopEnglish::placeLabel()
{
    lblcontent->setGeometry(px(m_label.left), pxY(m_label.top), px(m_label.width), pxY(m_label.height));
}

void frmDesktopEnglish::setSlidersFromLabel()
{
    using DesktopLayout::FrameHeight;
    using DesktopLayout::FrameWidth;
    // Unblocked, setValue would run the scroll handlers, which compute m_label back from the
    // whole-number slider position and write it to the settings. A stored edge between two
    // positions would then shift just by loading the dialog.
    const QSignalBlocker left(sldLeft), top(sldTop), width(sldWidth);
    sldLeft->setValue(DesktopLayout::sliderValue(m_label.left, FrameWidth, sldLeft->minimum(), sldLeft->maximum()));
    sldWidth->setValue(DesktopLayout::sliderValue(m_label.width, FrameWidth, sldWidth->minimum(), sldWidth->maximum()));
    sldTop->setValue(DesktopLayout::sliderValue(m_label.top, FrameHeight, sldTop->minimum(), sldTop->maximum()));
}

void frmDesktopEnglish::applyPreviewFontSize()
{
    // Shrinks the text as the screen is shrunk: with a screen six times as wide as the frame, size
    // 27 previews at 27 / 6 = 4.5 points. Results under 1 are raised to 1, because setPointSizeF
    // needs a positive size.
    const double points = cmbFontsize->currentText().toDouble() / PreviewScale;
    QFont shown = lblcontent->font();
    shown.setPointSizeF(std::max(1.0, points));
    lblcontent->setFont(shown);
}

// Changes one property in a copy of the label's font and sets it back, as the size, bold and
// italic setters do. Thus each leaves the others' choices in place, and they may run in any order.
void frmDesktopEnglish::cmbFont_Click()
{
    QFont shown = lblcontent->font();
    shown.setFamily(cmbFont->currentText());
    lblcontent->setFont(shown);
    FitContentLabel(txtContent);
}

void frmDesktopEnglish::cmbFontsize_Click()
{
    applyPreviewFontSize();
    FitContentLabel(txtContent);
}

// Keeps the field, the button's look and the preview in step, so callers shouldn't set BoldOn
// directly. No new fit is needed, as FitContentLabel measures with its own font.
void frmDesktopEnglish::setBold(bool on)
{
    BoldOn = on;
    cmdFontBold->setStyleSheet(on ? OnStyle : QString());
    QFont shown = lblcontent->font();
    shown.setBold(on);
    lblcontent->setFont(shown);
}

void frmDesktopEnglish::setItalic(bool on)
{
    ItalicOn = on;
    cmdFontItalic->setStyleSheet(on ? OnStyle : QString());
    QFont shown = lblcontent->font();
    shown.setItalic(on);
    lblcontent->setFont(shown);
}

void frmDesktopEnglish::cmdFontBold_Click()
{
    setBold(!BoldOn);
}

void frmDesktopEnglish::cmdFontItalic_Click()
{
    setItalic(!ItalicOn);
}

QColor frmDesktopEnglish::textColor() const
{
    return colorFromBgr(quint32(TextColor));
}

// The one place that changes the colour: field, preview text and button swatch are updated
// together. Nothing is stored until saveDesktopKeys writes TextColor.
void frmDesktopEnglish::setTextColor(qint32 colour)
{
    TextColor = colour;
    const QColor shown = colorFromBgr(quint32(colour));
    QPalette palette = lblcontent->palette();
    palette.setColor(QPalette::WindowText, shown);
    lblcontent->setPalette(palette);
    // The colour button shows the colour as a letter "A" over a bar of it.
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    QFont letter = painter.font();
    letter.setPixelSize(11);
    letter.setBold(true);
    painter.setFont(letter);
    painter.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
    // In the 16 pixel square the letter has rows 0 to 11 and the bar rows 12 to 15, with one pixel
    // free at each side.
    painter.fillRect(QRect(1, 12, 14, 4), shown);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    cmdFontColor->setIcon(QIcon(swatch));
}

void frmDesktopEnglish::cmdFontColor_Click()
{
    if (const auto chosen = m_services.chooseColor(colorFromBgr(quint32(TextColor))))
        setTextColor(qint32(bgrFromColor(*chosen)));
}

// Moving the label sideways leaves its height valid, so placing it is enough. The setting is
// written at each change of the slider, without waiting for a write to the desktop.
void frmDesktopEnglish::sldLeft_Scroll()
{
    m_label.left = DesktopLayout::edgeFromSlider(0, DesktopLayout::FrameWidth, sldLeft->value());
    placeLabel();
    Settings::write(Settings::DesktopLeft, ModPublic::SingleText(m_label.left));
}

void frmDesktopEnglish::sldTop_Scroll()
{
    m_label.top = DesktopLayout::edgeFromSlider(0, DesktopLayout::FrameHeight, sldTop->value());
    placeLabel();
    Settings::write(Settings::DesktopTop, ModPublic::SingleText(m_label.top));
}

void frmDesktopEnglish::sldWidth_Scroll()
{
    m_label.width = DesktopLayout::edgeFromSlider(0, DesktopLayout::FrameWidth, sldWidth->value());
    // A new width can change the fitted height, so this calls for a full fit, which also places
    // the label.
    FitContentLabel(txtContent);
    Settings::write(Settings::DesktopWidth, ModPublic::SingleText(m_label.width));
}

// ---- Tree and text ----

void frmDesktopEnglish::LoadTextTree()
{
    LibraryTree::Options options;
    options.bookImage = 3;
    options.highlightGroups = false;
    QString error;
    // While voiceTextDataOld is set the main library takes the place of the voice library.
    // DesktopText::read gets the same flag, so tree and text follow one rule.
    const LibraryTree::Sources sources { m_services.library.main,
        m_services.library.voiceTextDataOld ? m_services.library.main : m_services.library.voiceText,
        m_services.library.myText };
    // A failed build shows its message and the load goes on. If the tree is left empty, no next
    // text and no node is found, and the remembered path stays in the settings.
    if (!LibraryTree::build(*TreeViewText, sources, LibraryTree::defaultImages(), options, &error)) {
        lblmsg->setText(ReadFailedText + error);
        lblmsg->show();
    }

    // The remembered text moves on to the next one once a day.
    const QDate today = m_clock->now().date();
    if (DesktopTextTree::advanceDue(DesktopSettings::read(&Settings::read).autoChange,
            Settings::read(Settings::LastDesktopEnglishDate),
            Settings::read(Settings::LastDesktopAdvanceDate),
            today)) {
        // A text written on Monday gives way to the next one at Tuesday's first load; the advance
        // date then holds Tuesday, so a second load that day keeps the text. When no next text
        // exists, no date is stored and the following load tries again.
        const QString next = DesktopTextTree::nextTextPath(*TreeViewText, Settings::read(Settings::LastDesktopScene));
        if (!next.isEmpty()) {
            Settings::write(Settings::LastDesktopScene, next);
            Settings::write(Settings::LastDesktopAdvanceDate, DesktopTextTree::dateText(today));
        }
    }

    // Read from the settings again, so this covers both the text just moved on to and one that
    // stayed.
    QTreeWidgetItem *remembered = DesktopTextTree::findPath(*TreeViewText, Settings::read(Settings::LastDesktopScene));
    if (!remembered)
        return;
    TreeViewText->setCurrentItem(remembered);
    // Making a node current by code sends no itemClicked, so the text is loaded explicitly.
    LoadSelectedText();
    TreeViewText->scrollToItem(remembered);
}

void frmDesktopEnglish::TreeViewText_NodeClick()
{
    // A click while a text loads is ignored: the load finishes first.
    QTreeWidgetItem *node = TreeViewText->currentItem();
    if (m_loadingText || !node)
        return;
    // Expanding on double click is switched off in createControls, so a single click opens or
    // closes a group here. A group without children goes on to LoadSelectedText, which clears the
    // text.
    if (node->childCount() > 0) {
        node->setExpanded(!node->isExpanded());
        return;
    }
    lblmsg->setText(LoadingText);
    lblmsg->show();
    // Paints the message at once; the read below holds up the event loop, so an ordinary update
    // would come too late to be seen.
    lblmsg->repaint();
    LoadSelectedText();
    // LoadSelectedText puts a read failure into this same label, and such a message must stay
    // visible.
    if (lblmsg->text() == LoadingText)
        lblmsg->hide();
}

void frmDesktopEnglish::LoadSelectedText()
{
    QTreeWidgetItem *node = TreeViewText->currentItem();
    if (!node || m_loadingText)
        return;
    const QString path = LibraryTree::fullPath(node);
    // Set before the read, so the label names the clicked node even for a group or a failed read.
    lblTreeViewTextFullPath->setText(path);
    const auto leaf = DesktopText::leafOf(node);
    if (!leaf) {
        // A group holds no text of its own.
        txtContent.clear();
        FitContentLabel(txtContent);
        return;
    }
    m_loadingText = true;
    QString error;
    const auto text = DesktopText::read(*leaf, m_services.library, &error);
    // Cleared before the result is examined, so a failed read doesn't block later clicks.
    m_loadingText = false;
    if (!text) {
        // The former text must not stay under the new path, where it could be written to the
        // desktop.
        txtContent.clear();
        lblmsg->setText(ReadFailedText + error);
        lblmsg->show();
    } else {
        txtContent = DesktopText::compose(*text, path, chkShowChinese->isChecked());
    }
    FitContentLabel(txtContent);
}

void frmDesktopEnglish::chkShowChinese_Click()
{
    // Removed Chinese is kept nowhere, so ticking the box reads the leaf from the library again,
    // while unticking filters the text already loaded. With no leaf selected, ticking leaves the
    // text as it is.
    if (chkShowChinese->isChecked()) {
        if (DesktopText::leafOf(TreeViewText->currentItem()))
            LoadSelectedText();
    } else {
        const QTreeWidgetItem *node = TreeViewText->currentItem();
        const QString path = node ? LibraryTree::fullPath(node) : QString();
        QString text = txtContent;
        // The title line is no sentence: it stays as it is while the Chinese of the lines below goes.
        if (!path.isEmpty() && text.startsWith(path + DesktopText::CrLf))
            text.remove(0, path.size() + DesktopText::CrLf.size());
        // The title was cut off together with its break, so a path of 10 characters takes 12 away.
        // withoutChinese gets the path separately to put it in front again.
        txtContent = DesktopText::withoutChinese(text, path);
    }
    FitContentLabel(txtContent);
    Settings::writeSwitch(Settings::DesktopShowChinese, chkShowChinese->isChecked());
}
