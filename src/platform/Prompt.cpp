#include "platform/Prompt.h"

#include "platform/Form.h"
#include "platform/ProcessWide.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

namespace {

Q_LOGGING_CATEGORY(lcPrompt, "marvolen.prompt")

bool s_logOnly = false;

struct ButtonSpec
{
    MsgBoxResult result;
    const char *text;
    QMessageBox::ButtonRole role;
};

QList<ButtonSpec> buttonsFor(int buttons)
{
    using R = MsgBoxResult;
    switch (buttons) {
    case MsgBoxStyle::OkCancel:
        return { { R::Ok, "确定", QMessageBox::AcceptRole }, { R::Cancel, "取消", QMessageBox::RejectRole } };
    case MsgBoxStyle::AbortRetryIgnore:
        return { { R::Abort, "中止", QMessageBox::RejectRole },
            { R::Retry, "重试", QMessageBox::AcceptRole },
            { R::Ignore, "忽略", QMessageBox::AcceptRole } };
    case MsgBoxStyle::YesNoCancel:
        return { { R::Yes, "是", QMessageBox::YesRole },
            { R::No, "否", QMessageBox::NoRole },
            { R::Cancel, "取消", QMessageBox::RejectRole } };
    case MsgBoxStyle::YesNo:
        return { { R::Yes, "是", QMessageBox::YesRole }, { R::No, "否", QMessageBox::NoRole } };
    case MsgBoxStyle::RetryCancel:
        return { { R::Retry, "重试", QMessageBox::AcceptRole }, { R::Cancel, "取消", QMessageBox::RejectRole } };
    default:
        return { { R::Ok, "确定", QMessageBox::AcceptRole } };
    }
}
} // namespace

MsgBoxResult MsgBoxRequest::closingAnswer() const
{
    return buttonsFor(buttons()).last().result;
}

Prompt &Prompt::current()
{
    return ProcessWide<Prompt>::current<QtPrompt>();
}

void Prompt::setCurrent(Prompt *prompt)
{
    ProcessWide<Prompt>::setCurrent(prompt);
}

QWidget *QtPrompt::ownerWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (active && !active->isVisible())
        active = nullptr;
    QWidget *last = FrontWindows::lastUsed();
    // A helper strip (the dictionary) belongs to the window beside it, which may stay in the ordinary layer as the
    // reader does: the box goes over the window the learner works in, and over the strip only when it is alone.
    if (last && FrontWindows::isHelperStrip(last)) {
        if (QWidget *workedIn = FrontWindows::lastWorkedIn())
            return workedIn;
        return last;
    }
    return last ? last : active;
}

int QtPrompt::minimumWidth(const QString &title)
{
    // Window managers draw titles in a bold face and put a picture and up to three buttons beside them; Qt's own
    // allowance (the plain text and 50 pixels) leaves long titles cut short.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 6 * metrics.height();
}

void Prompt::setLogOnly(bool on)
{
    s_logOnly = on;
}

bool Prompt::logsOnly()
{
    return s_logOnly;
}

MsgBoxResult QtPrompt::show(const MsgBoxRequest &request)
{
    QMessageBox box(ownerWindow());
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    FrontWindows::keep(&box);
    switch (request.icon()) {
    case MsgBoxStyle::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgBoxStyle::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgBoxStyle::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgBoxStyle::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const QList<ButtonSpec> specs = buttonsFor(request.buttons());
    QList<QPushButton *> pushButtons;
    for (const ButtonSpec &button : specs)
        pushButtons.append(box.addButton(QString::fromUtf8(button.text), button.role));
    const int defaultIndex = request.defaultButton() / 256;
    if (defaultIndex < pushButtons.size())
        box.setDefaultButton(pushButtons[defaultIndex]);
    // Closing the box with the window's close button counts as its cancelling answer, or the only one.
    box.setEscapeButton(pushButtons.size() == 1 ? pushButtons.first() : pushButtons.last());
    // The box sizes itself from its layout (made anew when the icon is set): a strut across it keeps it as wide as
    // its title needs.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(minimumWidth(request.title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(),
            0,
            1,
            grid->columnCount());
    }
    box.exec();
    const int clicked = static_cast<int>(pushButtons.indexOf(static_cast<QPushButton *>(box.clickedButton())));
    return clicked >= 0 ? specs[clicked].result : request.closingAnswer();
}

MsgBoxResult MsgBox(const QString &text, int style, const QString &title)
{
    const MsgBoxRequest request { text, style, title };
    if (s_logOnly) {
        qCWarning(lcPrompt).noquote() << "message box not shown:" << title << "--" << text;
        return request.closingAnswer();
    }
    return Prompt::current().show(request);
}
