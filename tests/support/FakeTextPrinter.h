/*
 * Records each successful print by adding one entry to each of four parallel lists, so the same
 * index describes the same document in all of them. While a failure is set, print() returns false
 * before it records anything.
 */
#pragma once

#include "platform/TextPrinter.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <QTextDocument>

// A printer that keeps the plain text, job name and paper of every document printed; it can be told to fail.
class FakeTextPrinter : public TextPrinter
{
public:
    bool print(const QTextDocument &document, const PrintJob &job, QString *errorMessage = nullptr) override
    {
        // Null means no failure. A message stays in force for later prints too, until
        // failWith(QString()) lets them succeed again.
        if (!m_failure.isNull()) {
            if (errorMessage)
                *errorMessage = m_failure;
            return false;
        }
        m_jobs << job.name;
        m_pageSizes << job.pageSize;
        m_texts << document.toPlainText();
        m_fonts << document.defaultFont();
        return true;
    }

    void failWith(const QString &message) { m_failure = message; }
    const QStringList &jobs() const { return m_jobs; }
    const QStringList &printedTexts() const { return m_texts; }
    const QList<std::optional<QPageSize::PageSizeId>> &pageSizes() const { return m_pageSizes; }
    const QList<QFont> &fonts() const { return m_fonts; }

private:
    QString m_failure;
    QStringList m_jobs;
    QStringList m_texts;
    QList<std::optional<QPageSize::PageSizeId>> m_pageSizes;
    QList<QFont> m_fonts;
};
