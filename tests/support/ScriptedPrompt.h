#pragma once

#include "platform/Prompt.h"

#include <QList>

// A prompt for tests: records every message box and answers from a script (Ok, or the first button, when the
// script is empty). Installs itself for its lifetime.
class ScriptedPrompt final : public Prompt
{
public:
    ScriptedPrompt();
    ~ScriptedPrompt() override;

    MsgBoxResult show(const MsgBoxRequest &request) override;

    void answerNext(MsgBoxResult answer) { m_answers.append(answer); }
    const QList<MsgBoxRequest> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<MsgBoxResult> m_answers;
    QList<MsgBoxRequest> m_shown;
};
