#pragma once

#include <QString>

#include <memory>

class QTextDocument;
class QWidget;

// Prints a text document, behind an interface so tests can see what was printed.
class TextPrinter
{
public:
    virtual ~TextPrinter() = default;
    // Prints the whole document under a job name. False, with a Chinese message, when printing failed; false
    // with an empty message when the learner cancelled the print dialog.
    virtual bool print(const QTextDocument &document, const QString &jobName, QString *errorMessage = nullptr) = 0;
};

// TextPrinter through QPrinter: on the printer the learner picks in the print dialog, or into a PDF file.
class QtTextPrinter : public TextPrinter
{
public:
    // Prints on the printer chosen in a print dialog shown over dialogParent (which may be null).
    explicit QtTextPrinter(QWidget *dialogParent);
    // Prints into a PDF file, without a dialog.
    static std::unique_ptr<QtTextPrinter> toPdfFile(const QString &pdfPath);

    bool print(const QTextDocument &document, const QString &jobName, QString *errorMessage = nullptr) override;

private:
    QWidget *m_dialogParent = nullptr;
    QString m_pdfPath;
};
