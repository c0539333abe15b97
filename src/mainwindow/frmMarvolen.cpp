#include "mainwindow/frmMarvolen.h"

#include "platform/Runtime.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

frmMarvolen::frmMarvolen(QWidget *parent)
    : Form(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmMarvolen"));
    setWindowTitle(QStringLiteral("Marvolen"));
}

frmMarvolen::~frmMarvolen() = default;

void frmMarvolen::Form_Load()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    m_lblTitle = new QLabel(QStringLiteral("Marvolen"), this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = m_lblTitle->font();
    font.setPointSize(16);
    font.setBold(true);
    m_lblTitle->setFont(font);
    layout->addWidget(m_lblTitle);
    auto *subtitle = new QLabel(QStringLiteral("英语学习伴侣"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    setStyleSheet(QStringLiteral("frmMarvolen { background: #fffbe6; border: 1px solid #b08d2c; }"));
    setAttribute(Qt::WA_StyledBackground);

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    resize(Runtime::twipsToPixelsX(6000), Runtime::twipsToPixelsY(1200));
    move(screen.left() + screen.width() / 5, screen.top());
}
