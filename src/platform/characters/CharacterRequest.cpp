/*
 * Takes a request from Pending through InProgress to a final state; once one is set, finish()
 * neither changes it nor emits completed() again.
 */
#include "platform/characters/CharacterRequest.h"

CharacterRequest::CharacterRequest(quint64 id, const QString &characterId)
    : m_id(id)
    , m_characterId(characterId)
{ }

void CharacterRequest::markStarted()
{
    if (m_status == Pending)
        m_status = InProgress;
}

void CharacterRequest::finish(State status, const QString &description)
{
    if (isDone())
        return;
    m_status = status;
    m_description = description;
    emit completed();
}
