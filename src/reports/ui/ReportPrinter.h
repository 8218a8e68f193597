#pragma once
class QPrinter;
struct TPreparedReport;

// Prints a built report on a printer: full-page mode (the layouts carry their own margins), the
// report's title as the print job's name; a printer that writes a PDF file writes it as PDF/A-1b.
// Its own name rather than an overload of the paged-device printing, so that a caller without
// this header cannot silently print without these settings.
void PrintPreparedReportOnPrinter(const TPreparedReport& report, QPrinter& printer);
