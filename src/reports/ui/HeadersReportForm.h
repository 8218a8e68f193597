#pragma once
#include <QDialog>

class Prompts;
class QPushButton;
class TChildForm;
class TReportPreview;

// The overview window ("Összes jegyzokönyv áttekintése"): the preview of the overview report and
// a "&Bezárás" button that closes it.
class THeadersReportForm : public QDialog {
    Q_OBJECT
public:
    THeadersReportForm(Prompts& prompts, QWidget* owner);

    TReportPreview* Preview() const { return preview_; }

private:
    TReportPreview* preview_ = nullptr;
};

// The overview of the series that the job database window lists, in its filter and order, shown
// modally in a new overview window owned by that window. The window's header grid is frozen from
// before the build until the overview window has closed, also when the build fails (the failure
// then propagates); its current row stays where it was.
void ShowOverviewReport(TChildForm& child, Prompts& prompts);
