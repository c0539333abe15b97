#pragma once

#include "platform/Form.h"

class QCheckBox;
class QLabel;
class QLayout;
class QPushButton;

// The tips window: one usage tip at a time with previous and next, and the choice whether it shows at start.
class frmTips : public Form
{
    Q_OBJECT

public:
    explicit frmTips(QWidget *parent = nullptr);
    ~frmTips() override;

    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdExit_Click();
    void Label2_Click();
    void Label3_Click();

    // The store of all tips: one a line, each ending in CR LF.
    const QString &txtTips() const { return m_txtTips; }
    // Where the tip after the one on display begins, 1-based in txtTips; 1 means the next tip is the first.
    qsizetype pos() const { return m_pos; }

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The framed box with the light bulb and the tip's text.
    QWidget *createTipBox();
    // The line that opens the help.
    QLayout *createHelpRow();
    // The start-up choice and the buttons.
    QLayout *createButtonRow();
    // 1-based start of every tip in txtTips.
    QList<qsizetype> tipStarts() const;
    // The tip at 1-based number, without its CR LF.
    QString tip(qsizetype number) const;

    QString m_txtTips;
    qsizetype m_pos = 1;
    QLabel *m_lblTips = nullptr;
    QPushButton *m_cmdPrevious = nullptr;
    QPushButton *m_cmdNext = nullptr;
    QPushButton *m_cmdExit = nullptr;
    QCheckBox *m_Check1 = nullptr;
    QLabel *m_Label2 = nullptr;
    QLabel *m_Label3 = nullptr;
};
