#include "reports/ui/ReportPrinter.h"

#include "reports/ReportEngine/PreparedReport.h"

#include <QPrinter>

void PrintPreparedReportOnPrinter(const TPreparedReport& report, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setDocName(report.title);
    // "Print to file" of the print dialog writes a PDF: an archive PDF like every other the
    // program writes (the printer's PDF carries the title, not the author and subject).
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        printer.setCreator(QStringLiteral("Tamvik"));
    }
    PrintPreparedReport(report, printer);
}
