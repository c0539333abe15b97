#pragma once

#include "platform/TextPrinter.h"

#include <QStringList>
#include <QTextDocument>

// A printer that keeps the plain text and job name of every document printed; it can be told to fail.
class FakeTextPrinter : public TextPrinter
{
public:
    bool print(const QTextDocument &document, const QString &jobName, QString *errorMessage = nullptr) override
    {
        if (!m_failure.isNull()) {
            if (errorMessage)
                *errorMessage = m_failure;
            return false;
        }
        m_jobs << jobName;
        m_texts << document.toPlainText();
        return true;
    }

    void failWith(const QString &message) { m_failure = message; }
    const QStringList &jobs() const { return m_jobs; }
    const QStringList &printedTexts() const { return m_texts; }

private:
    QString m_failure;
    QStringList m_jobs;
    QStringList m_texts;
};
