#pragma once

#include "platform/FileChooser.h"

#include <QList>
#include <QStringList>

// A FileChooser whose answers a test queues in advance; it records every dialog it was asked to show.
// With no answer queued, the dialog counts as cancelled.
class FakeFileChooser : public FileChooser
{
public:
    enum class Kind
    {
        Open,
        OpenMany,
        Save
    };
    struct Request
    {
        Kind kind;
        FileDialogOptions options;
    };

    void queueAnswer(const QStringList &files) { m_answers.append(files); }
    void queueAnswer(const QString &file) { m_answers.append(QStringList { file }); }
    const QList<Request> &requests() const { return m_requests; }

    QString openFileName(QWidget *, const FileDialogOptions &options) override
    {
        return next(Kind::Open, options).value(0);
    }
    QStringList openFileNames(QWidget *, const FileDialogOptions &options) override
    {
        return next(Kind::OpenMany, options);
    }
    QString saveFileName(QWidget *, const FileDialogOptions &options) override
    {
        return next(Kind::Save, options).value(0);
    }

private:
    QStringList next(Kind kind, const FileDialogOptions &options)
    {
        m_requests.append({ kind, options });
        return m_answers.isEmpty() ? QStringList() : m_answers.takeFirst();
    }

    QList<QStringList> m_answers;
    QList<Request> m_requests;
};
