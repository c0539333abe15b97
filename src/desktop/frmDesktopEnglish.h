#pragma once

#include "desktop/DesktopSettings.h"
#include "desktop/DesktopText.h"
#include "mainwindow/FloatingWindowHold.h"
#include "platform/Form.h"
#include "platform/wallpaper/WallpaperPainter.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <optional>

class Clock;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class Timer;
class WallpaperService;

// What the wallpaper dialog works with: the libraries, the floating window's hold, the desktop, the clock and
// the colour dialog.
struct DesktopEnglishServices
{
    DesktopText::Sources library;
    FloatingWindowHolder *holder = nullptr;
    WallpaperService *wallpaper = nullptr; // nullptr: WallpaperService::current()
    Clock *clock = nullptr; // nullptr: Clock::current()
    // The colour dialog: the chosen colour, or nullopt when the learner cancels.
    std::function<std::optional<QColor>(const QColor &initial)> chooseColor;
};

// "Marvolen-桌面英语设置": the learner picks a text of the library, lays it out over a small copy of the desktop
// and writes it onto the wallpaper. While it is loaded the floating window takes no input; its cycle runs on.
class frmDesktopEnglish : public Form
{
    Q_OBJECT

public:
    explicit frmDesktopEnglish(const DesktopEnglishServices &services, QWidget *parent = nullptr);
    ~frmDesktopEnglish() override;

    // ---- The write and restore ----
    // "写入桌面": paints the text onto the learner's picture, shows it as the wallpaper and stores the layout and
    // the text's path in [Desktop], with today's date once the wallpaper was set. A failure is shown.
    void cmdWrite2Desktop_Click();
    // The write without a word on failure (the start-up's); the message, if any, in errorMessage. True when the
    // wallpaper was set.
    bool writeToDesktop(QString *errorMessage = nullptr);
    // "恢复桌面": the desktop gets its own picture back; the preview is renewed.
    void cmdRestoreDesktop_Click();
    // The [Desktop] keys a write stores; the date of the write only with stampDate.
    void saveDesktopKeys(bool stampDate = true);
    // The text and its place, font and colour as a write paints them on a screen of the given size.
    WallpaperText wallpaperText(const QSize &screenPixels) const;

    // ---- Preview and layout ----
    void RefreshDesktopPreview();
    void tmrFreshSmallScreen_Timer();
    void FitContentLabel(const QString &text);
    void cmbFont_Click();
    void cmbFontsize_Click();
    void cmdFontBold_Click();
    void cmdFontItalic_Click();
    void cmdFontColor_Click();
    void sldLeft_Scroll();
    void sldTop_Scroll();
    void sldWidth_Scroll();
    void cmdDefaultSet_Click();

    // ---- Tree and text ----
    void LoadTextTree();
    void TreeViewText_NodeClick();
    void LoadSelectedText();
    void chkShowChinese_Click();

    // The text to be written (lines end in CR LF).
    QString txtContent;

    // The preview label's place and size, twips in the preview frame.
    struct LabelBox
    {
        double left = 2040;
        double top = 840;
        double width = 1335;
        double height = 735;
    };
    const LabelBox &labelBox() const { return m_label; }
    QColor textColor() const;
    bool boldOn() const { return BoldOn; }
    bool italicOn() const { return ItalicOn; }
    double previewScale() const { return PreviewScale; }
    // The desktop copy the preview shows (the full-screen picture before it is scaled into the frame).
    const QImage &desktopCopy() const { return m_desktop; }
    int previewRefreshCount() const { return m_refreshCount; }
    bool isHoldingMainWindow() const { return m_hold.isHeld(); }
    // Gives the floating window back while the dialog stays loaded: the start-up does this after its write on a
    // dialog it never shows; a later opening from the menu then leaves the floating window enabled.
    void releaseMainWindow() { m_hold.release(); }

    static inline const QString Caption = QStringLiteral("Marvolen-桌面英语设置");
    static inline const QString LoadingText = QStringLiteral("正在读入数据，请稍候。。。");
    static inline const QString NoPathText = QStringLiteral("显示所选择的课文情景的标题");
    static inline const QString ReadFailedText = QStringLiteral("读取情景库失败：");

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // ---- Controls ----
    QTreeWidget *TreeViewText = nullptr;
    QLabel *lblTreeViewTextFullPath = nullptr;
    QLabel *lblmsg = nullptr;
    QFrame *fraDesktop = nullptr;
    QLabel *imgDesktop = nullptr;
    QLabel *lblcontent = nullptr;
    QPushButton *cmdWrite2Desktop = nullptr;
    QPushButton *cmdRestoreDesktop = nullptr;
    QPushButton *cmdDefaultSet = nullptr;
    QCheckBox *chkAutoChangeDesktopEnglish = nullptr;
    QLabel *lblWidth = nullptr;
    QSlider *sldWidth = nullptr;
    QLabel *lblLeft = nullptr;
    QSlider *sldLeft = nullptr;
    QLabel *lblTop = nullptr;
    QSlider *sldTop = nullptr;
    QCheckBox *chkShowChinese = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cmbFont = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmbFontsize = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *cmbFontStyle = nullptr;
    QPushButton *cmdFontBold = nullptr;
    QPushButton *cmdFontItalic = nullptr;
    QPushButton *cmdFontColor = nullptr;
    Timer *tmrFreshSmallScreen = nullptr;

    void createControls();
    void connectControls();
    void applySettings(const DesktopSettings &settings);
    // The font, its size and style, and the sentence label's width and place.
    void applyFontAndPlace(const DesktopSettings &settings);
    // Sets a check box from the settings file; runs the Chinese filter when that box changed.
    void readSwitches();
    void setShowChinese(bool on);
    void placeLabel();
    void setSlidersFromLabel();
    void setBold(bool on);
    void setItalic(bool on);
    void setTextColor(qint32 colour);
    void applyPreviewFontSize();
    QString wallpaperFileTime(const QString &path) const;
    QString selectedPath() const;

    DesktopEnglishServices m_services;
    WallpaperService *m_wallpaper = nullptr;
    Clock *m_clock = nullptr;
    FloatingWindowHold m_hold;

    QString WallpaperPath;
    QString WallpaperFileTime;
    double PreviewScale = 1;
    qint32 TextColor = 0;
    bool BoldOn = true;
    bool ItalicOn = false;

    LabelBox m_label;
    QImage m_desktop;
    int m_refreshCount = 0;
    bool m_refreshing = false;
    bool m_loadingText = false;
    // The learner changed the daily-change switch (or pressed the defaults) since it was last read.
    bool m_switchesChanged = false;
};
