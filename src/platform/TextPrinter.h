#pragma once

#include <QPageSize>
#include <QString>

#include <memory>
#include <optional>

class QTextDocument;
class QWidget;

// One print job: its name and, when the job asks for one, its paper. The paper is set on this job only; the
// printer's own default stays as it is.
struct PrintJob
{
    PrintJob(const QString &jobName) // NOLINT(google-explicit-constructor): a bare name is a job on any paper
        : name(jobName)
    { }
    PrintJob(const QString &jobName, QPageSize::PageSizeId paper)
        : name(jobName)
        , pageSize(paper)
    { }

    QString name;
    std::optional<QPageSize::PageSizeId> pageSize;
};

// Prints a text document, behind an interface so tests can see what was printed.
class TextPrinter
{
public:
    virtual ~TextPrinter() = default;
    // Prints the whole document as one job. False, with a Chinese message, when printing failed; false with an
    // empty message when the learner cancelled the print dialog.
    virtual bool print(const QTextDocument &document, const PrintJob &job, QString *errorMessage = nullptr) = 0;
};

// TextPrinter through QPrinter: on the printer the learner picks in the print dialog, or into a PDF file.
class QtTextPrinter : public TextPrinter
{
public:
    // Prints on the printer chosen in a print dialog shown over dialogParent (which may be null).
    explicit QtTextPrinter(QWidget *dialogParent);
    // Prints into a PDF file, without a dialog.
    static std::unique_ptr<QtTextPrinter> toPdfFile(const QString &pdfPath);

    bool print(const QTextDocument &document, const PrintJob &job, QString *errorMessage = nullptr) override;

private:
    QWidget *m_dialogParent = nullptr;
    QString m_pdfPath;
};
