/*
 * Answers message boxes without showing them: queued answers go first, in order, then a default
 * chosen by the buttons.
 */
#include "support/ScriptedPrompt.h"

ScriptedPrompt::ScriptedPrompt()
{
    Prompt::setCurrent(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    Prompt::setCurrent(nullptr);
}

MsgBoxResult ScriptedPrompt::show(const MsgBoxRequest &request)
{
    m_shown.append(request);
    // A queued answer is returned unchecked, even if the box has no such button.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    switch (request.buttons()) {
    case MsgBoxStyle::YesNo:
    case MsgBoxStyle::YesNoCancel:
        return MsgBoxResult::Yes;
    case MsgBoxStyle::AbortRetryIgnore:
        return MsgBoxResult::Abort;
    case MsgBoxStyle::RetryCancel:
        return MsgBoxResult::Retry;
    default:
        return MsgBoxResult::Ok;
    }
}
