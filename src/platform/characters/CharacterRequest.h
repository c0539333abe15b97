#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

// One queued action of a character (speech, thought, animation, move, show, hide, wait), as handed back to the
// caller so that it can follow the action or make another character wait for it.
class CharacterRequest : public QObject
{
    Q_OBJECT

public:
    // The values the old character service used for a request's status.
    enum State
    {
        Complete = 0,
        Failed = 1,
        Pending = 2,
        Interrupted = 3,
        InProgress = 4
    };
    Q_ENUM(State)

    CharacterRequest(quint64 id, const QString &characterId);

    quint64 ID() const { return m_id; }
    QString characterId() const { return m_characterId; }
    State Status() const { return m_status; }
    // Why a failed request failed.
    QString Description() const { return m_description; }
    bool isDone() const { return m_status == Complete || m_status == Failed || m_status == Interrupted; }

    // Used by the character that runs the request.
    void markStarted();
    void finish(State status, const QString &description = {});

signals:
    void completed();

private:
    quint64 m_id;
    QString m_characterId;
    State m_status = Pending;
    QString m_description;
};

using CharacterRequestPtr = QSharedPointer<CharacterRequest>;
