#include "reports/ui/ReportPrinter.h"

#include "reports/ReportEngine/PreparedReport.h"

#include <QPrinter>

void PrintPreparedReportOnPrinter(const TPreparedReport& report, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setDocName(report.title);
    PrintPreparedReport(report, printer);
}
