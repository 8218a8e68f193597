#pragma once
#include "reports/Evaluation.h"
#include "reports/ReportOptions.h"

#include <QDialog>

#include <array>
#include <functional>

class DbConnection;
class Prompts;
class QProgressBar;
class QTabWidget;
class QTableView;
class TDBTrackChart;
class TReportPreview;
class TSampleGridModel;
class TUsabilityChart;

// The graphic report window of one series: its analysis (the sample grid with the track chart,
// or the usability bar chart) and its printed report in a preview, on the pages that fit the
// series' report kind. The samples load once the window is on screen; a report page builds its
// report each time it is shown, with the chart pictures pasted in. Errors are shown and the
// window stays open.
class TGraphicReportForm : public QDialog {
    Q_OBJECT
public:
    // `pageRequest`: 0 opens on the analysis, 1 on the report.
    TGraphicReportForm(DbConnection& connection, qint64 header_id, int pageRequest, Prompts& prompts,
                       QWidget* parent = nullptr);
    ~TGraphicReportForm() override;

    TReportKind ReportKind() const { return kind_; }
    bool EvaluationEnabled() const { return evaluationEnabled_; }
    QTabWidget* Pages() const { return pages_; }
    QTableView* SampleGrid() const { return grid_; }
    qint64 HeaderId() const { return header_id_; }
    TDBTrackChart* TrackChart() const { return track_; }
    TUsabilityChart* UsabilityChart() const { return usability_; }
    TReportPreview* Preview(int page) const;
    QProgressBar* Progress() const { return progress_; }
    bool Loaded() const { return loaded_; }

    // The texts of the report options, read each time a report is built.
    std::function<TReportOptions()> ReportOptions = [] { return LoadReportOptions(); };

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadSeries();
    // Asks for a file and writes the samples of the grid there as CSV in the user's locale.
    void ExportCsv();
    void ShowPageReport();
    void GridRowChanged(int row);
    void TrackMoved(double sampleTime);

    DbConnection& connection_;
    qint64 header_id_;
    Prompts& prompts_;
    TReportKind kind_ = rkStandard;
    bool evaluationEnabled_ = true;
    QString punit_;
    QString tunit_;
    double lost_quant_ = 0;
    double lastSyncTime_ = 0;
    bool loaded_ = false;
    bool loadPosted_ = false;
    bool gridNotify_ = true;  // the grid's row changes move the track
    bool trackNotify_ = true; // the track's moves select a grid row

    QTabWidget* pages_;
    QTableView* grid_;
    TSampleGridModel* samples_;
    TDBTrackChart* track_;
    TUsabilityChart* usability_;
    std::array<TReportPreview*, 7> previews_{};
    QProgressBar* progress_;
};

// Opens the window for a series modally (the hourglass while it is made) and frees it when it
// closes.
void OpenGraphicReport(DbConnection& connection, qint64 header_id, int pageRequest, Prompts& prompts, QWidget* parent);
