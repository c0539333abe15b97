#include "shell/frmConfig.h"

#include "library/LessonCutter.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/database/Connection.h"
#include "shell/frmAbout.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>

frmConfig::frmConfig(QWidget *parent)
    : Form(parent)
    , m_txtText2Sentence(new QPlainTextEdit(this))
{
    m_txtText2Sentence->setObjectName(QStringLiteral("txtText2Sentence"));
    m_txtText2Sentence->setVisible(false);
    chkAutoHide = new QCheckBox(QStringLiteral("自动隐藏"), this);
    chkAutoHide->setObjectName(QStringLiteral("chkAutoHide"));
}

frmConfig::~frmConfig() = default;

void frmConfig::Form_Load()
{
    if (isFormLoaded<frmMarvolen>() && !m_cnMain)
        m_cnMain = &form<frmMarvolen>().cnMain();
    const frmAbout &about = form<frmAbout>();
    chkAutoHide->setChecked(about.mnuHideWindow->isChecked() && about.mnuHideCartoon->isChecked());
}

bool frmConfig::Text2Sentence(
    QPlainTextEdit *holder, const QString &smallScene, const QString &bigScene, QString *errorMessage)
{
    if (!m_cnMain || !m_cnMain->isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("主数据库没有打开。");
        return false;
    }
    const QString text = holder ? holder->toPlainText() : QString();
    return LessonCutter::replaceTempSentence(
        *m_cnMain, LessonCutter::cutLesson(text), smallScene, bigScene, errorMessage);
}
