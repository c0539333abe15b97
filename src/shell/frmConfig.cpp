#include "shell/frmConfig.h"

#include "library/LessonCutter.h"
#include "platform/database/Connection.h"

#include <QPlainTextEdit>

frmConfig::frmConfig(QWidget *parent)
    : Form(parent)
    , m_txtText2Sentence(new QPlainTextEdit(this))
{
    m_txtText2Sentence->setObjectName(QStringLiteral("txtText2Sentence"));
    m_txtText2Sentence->setVisible(false);
}

frmConfig::~frmConfig() = default;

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
