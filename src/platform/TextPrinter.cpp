#include "platform/TextPrinter.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

QtTextPrinter::QtTextPrinter(QWidget *dialogParent)
    : m_dialogParent(dialogParent)
{ }

std::unique_ptr<QtTextPrinter> QtTextPrinter::toPdfFile(const QString &pdfPath)
{
    auto printer = std::make_unique<QtTextPrinter>(nullptr);
    printer->m_pdfPath = pdfPath;
    return printer;
}

bool QtTextPrinter::print(const QTextDocument &document, const PrintJob &job, QString *errorMessage)
{
    if (errorMessage)
        errorMessage->clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(job.name);
    // The paper belongs to this job's printer object only, so the system's default paper is never touched.
    if (job.pageSize)
        printer.setPageSize(QPageSize(*job.pageSize));
    if (!m_pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
    } else {
        QPrintDialog dialog(&printer, m_dialogParent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    if (!printer.isValid()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("没有可用的打印机，无法打印！");
        return false;
    }
    // Printing lays the document out again on the page; the box's own layout is left alone.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->print(&printer);
    if (!m_pdfPath.isEmpty() && QFileInfo(m_pdfPath).size() == 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("打印失败！");
        return false;
    }
    return true;
}
