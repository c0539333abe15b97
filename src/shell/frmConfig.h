#pragma once

#include "platform/Form.h"

#include <QPointer>

class Connection;
class QCheckBox;
class QPlainTextEdit;

// The settings and scene dialog. So far it carries the lesson holder and cuts lessons into TempSentence; the
// dialog's pages come later.
class frmConfig : public Form
{
    Q_OBJECT

public:
    explicit frmConfig(QWidget *parent = nullptr);
    ~frmConfig() override;

    // The main library connection the dialog writes TempSentence through (the main window's cnMain).
    void setMainConnection(Connection *cnMain) { m_cnMain = cnMain; }

    // "自动隐藏": ticked at load when the menu hides both the window and the characters.
    QCheckBox *chkAutoHide = nullptr;

    // The hidden multi-line box a lesson text passes through on its way into TempSentence.
    QPlainTextEdit *txtText2Sentence() const { return m_txtText2Sentence; }

    // Cuts the text of holder into sentences and makes them the rows of TempSentence, replacing the last lesson
    // in one transaction. The scene names are stored as given. Returns false (the table unchanged) when there is
    // no main connection or a statement fails.
    bool Text2Sentence(
        QPlainTextEdit *holder, const QString &smallScene, const QString &bigScene, QString *errorMessage = nullptr);

protected:
    void Form_Load() override;

private:
    QPlainTextEdit *m_txtText2Sentence = nullptr;
    Connection *m_cnMain = nullptr;
};
