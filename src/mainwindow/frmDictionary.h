#pragma once

#include "platform/Form.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The small always-on-top English-Chinese dictionary: the word under the mouse on the floating window (or in the
// reader and dictation windows) with its meaning and phonetic transcription from the word list mydict.
class frmDictionary : public Form
{
    Q_OBJECT

public:
    explicit frmDictionary(QWidget *parent = nullptr);
    ~frmDictionary() override;

    // Looks up the trimmed text of txtWord and fills lblEngWord, lblChsWord and lblEngFlag; a blank word changes
    // nothing. Never shows, moves or hides the window and leaves txtWord as it is. False when the word list
    // cannot be read (errorMessage says why; the labels are unchanged); a word that is not in the list is no
    // failure.
    bool cmdFind_Click(QString *errorMessage = nullptr);
    // Puts word into the word box and looks it up as the find button does; false, with errorMessage, when the word
    // list cannot be read.
    bool lookUp(const QString &word, QString *errorMessage = nullptr);
    // The word in the word box and the meaning on display.
    QString word() const;
    QString meaning() const;
    // Shows a hint in the meaning line, in place of a meaning.
    void showHint(const QString &hint);
    // A window that keeps the dictionary inside its own place hides the close button while it does.
    void setCloseButtonShown(bool shown);
    // The close button: clears the menu's check mark and unloads the window.
    void cmdClose_Click();
    // Has a character speak the word on display.
    void imgRead_Click();
    // Shows the window beside a feature window. placeFor gets the feature window's outer frame (title bar and
    // borders included) and this window's outer size and gives this window's top-left corner; the place is taken
    // from the frame known now and again once the window manager has given the feature window its place.
    using PlaceBeside = std::function<QPoint(const QRect &besideFrame, const QSize &ownFrameSize)>;
    void showBeside(QWidget &window, PlaceBeside placeFor);
    // Enter (13) looks the word up, Escape (27) empties the word box.
    void txtWord_KeyPress(int keyAscii);

    // The meaning shown for a word that is not in the list.
    static inline const QString NotFoundText = QStringLiteral("-没有找到该单词");
    static inline const QString HintText =
        QStringLiteral("提示：将鼠标移到悬浮小窗口或者整篇朗读窗口，可以自动获取英文单词");
    // The transcription as the label shows it: stored transcriptions are IPA, drawn in a font that has its
    // symbols; an apostrophe (the old transcriptions' stress mark) shows as the IPA stress mark.
    static QString phoneticText(const QString &engflag);

signals:
    // The close button was pressed; the reader unticks its dictionary switch on it.
    void closeClicked();

protected:
    void Form_Load() override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ---- Controls ----
    QFrame *fraDict = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *imgRead = nullptr;
    QPushButton *cmdFind = nullptr;
    QLineEdit *txtWord = nullptr;
    QLabel *lblEngWord = nullptr;
    QLabel *lblEngFlag = nullptr;
    QLabel *lblChsWord = nullptr;

    void createControls();
    void createFrameAndTitle();
    void createWordControls();
    // The find button and Enter: a lookup whose failure the learner is told about.
    void findAndReport();
    void startMove(const QPoint &globalPos);
    void imgRead_MouseDown();
    void imgRead_MouseUp();

    bool m_dragging = false;
    QPoint m_dragOffset;
};
