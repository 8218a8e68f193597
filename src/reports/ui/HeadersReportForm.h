#pragma once
#include "common/Csv.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class Prompts;
class QPushButton;
class TChildForm;
class TReportPreview;

// The overview window ("Összes jegyzokönyv áttekintése"): the preview of the overview report and
// a "&Bezárás" button that closes it; "Exportálás CSV-be..." writes the overview's table.
class THeadersReportForm : public QDialog {
    Q_OBJECT
public:
    THeadersReportForm(Prompts& prompts, QWidget* owner);

    TReportPreview* Preview() const { return preview_; }
    // The overview's rows for the CSV export, with the column titles first.
    void SetTable(QList<QStringList> table) { table_ = std::move(table); }
    // The format of the export; the user's locale unless a test sets another.
    TCsvFormat CsvFormat = TCsvFormat::ForLocale();

private:
    // Asks for a file and writes the table there.
    void ExportCsv();

    Prompts& prompts_;
    TReportPreview* preview_ = nullptr;
    QList<QStringList> table_;
};

// The overview of the series that the job database window lists, in its filter and order, shown
// modally in a new overview window owned by that window. The window's header grid is frozen from
// before the build until the overview window has closed, also when the build fails (the failure
// then propagates); its current row stays where it was.
void ShowOverviewReport(TChildForm& child, Prompts& prompts);
