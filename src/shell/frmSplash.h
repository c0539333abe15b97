#pragma once

#include "platform/Form.h"

#include <array>

class QColor;
class QFrame;
class QLabel;
class QRect;
class QWidget;

// The splash screen of start-up, and the version window of the menu item "软件版本": the program's name,
// version and links. A click on any of its texts, or a key, closes it; the mail and home page labels and the
// award badge are links.
class frmSplash : public Form
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    void Form_KeyPress(int KeyAscii);
    void Frame2_Click();
    void Label1_Click();
    void Label4_Click();
    void lblCompanyProduct_Click(int Index);
    void lblProductName_Click(int Index);
    void lblPlatform_Click();
    void lblVersion_Click();
    void lblEmail_Click();
    void lblHttp_Click();
    void Image4_Click();
    // x and y in twips, relative to the label.
    void lblEmail_MouseMove(double X, double Y);
    void lblHttp_MouseMove(double X, double Y);

    // The rule of the link labels: underlined while the pointer is well inside the label.
    static bool isWellInside(double x, double y, double widthTwips, double heightTwips);

protected:
    void Form_Load() override;
    void keyPressEvent(class QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A label on the content frame with the splash's font.
    QLabel *makeLabel(const QString &name,
        const QString &text,
        const QRect &geometry,
        double points,
        bool bold,
        const QColor &colour);
    // The program's name, twice in two places.
    void createNameLabels();
    // The slogan, version, platform and award.
    void createInfoLabels();
    // The mail address and the home page with their captions.
    void createLinkLabels();
    void hoverLink(QLabel *label, double x, double y);
    void setUnderlined(QLabel *label, bool underlined);

    QFrame *m_Frame2 = nullptr;
    std::array<QLabel *, 2> m_lblProductName {};
    std::array<QLabel *, 2> m_lblCompanyProduct {};
    QLabel *m_Label1 = nullptr;
    QLabel *m_Label4 = nullptr;
    QLabel *m_lblVersion = nullptr;
    QLabel *m_lblPlatform = nullptr;
    QLabel *m_lblEmail = nullptr;
    QLabel *m_lblHttp = nullptr;
    QWidget *m_Image4 = nullptr;
};
