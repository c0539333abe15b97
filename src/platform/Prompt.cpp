#include "platform/Prompt.h"

#include "platform/Form.h"
#include "platform/ProcessWide.h"

#include <QApplication>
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
    QMessageBox box(QApplication::activeWindow());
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
