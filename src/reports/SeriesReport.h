#pragma once
#include "jobdb/DbQuery.h"
#include "reports/ReportEngine/PreparedReport.h"
#include "reports/ReportEngine/ReportBuilder.h"
#include "reports/ReportEngine/ReportDataSource.h"
#include "reports/ReportEngine/ReportLayout.h"
#include "reports/ReportOptions.h"
#include "reports/SeriesEvaluation.h"

#include <memory>

class DbConnection;
class TReportVariables;

// The layout file a report kind prints with (":/reports/standard.json", ...).
QString ReportLayoutFile(TReportKind kind);

// The header query of one series: headers with users, PrufParams, results, PUnits, TUnits.
QStringList SeriesHeaderQueryLines();

// The subject of the series' PDF: its test kind and its customer ("Vizsgálat: PRUFUNG, LEITUNG;
// Megrendelő: NAME"), from the current row of the header query; parts that are empty are left out.
QString SeriesReportSubject(const DbQuery& header);

// The variables every graphic report prints, and those of the series' report kind.
void SupplyCommonReportVariables(TReportVariables& store, const TSeriesEvaluation& evaluation,
                                 const TReportOptions& options, const QString& punit, const QString& tunit);
void SupplyKindReportVariables(TReportVariables& store, const TSeriesEvaluation& evaluation);

// The printed report of one stored series: its evaluation, its layout, its queries. The layout
// can be changed before Build (the program pastes the chart into the picture "Chart").
class TSeriesReport {
public:
    // Reads and evaluates the series; throws EDbError for an unknown series and for a missing
    // column the kind needs, EReportError for a faulty layout.
    TSeriesReport(DbConnection& connection, qint64 header_id, bool evaluationEnabled = true);

    const TSeriesEvaluation& Evaluation() const { return evaluation_; }
    TReportLayout& Layout() { return layout_; }
    // The series' header row (with its unit texts) and its samples in time order.
    const DbQuery& HeaderQuery() const { return header_; }
    const DbQuery& DataQuery() const { return data_; }
    // The data source the layout calls "ChildForm.HeadersADOQuery" (the row selected in the job
    // database window); the series' own header row unless the window sets its own.
    void SetChildHeaderSource(TReportDataSource* source) { childHeader_ = source; }

    // Supplies the variables to `store`, builds the report with the logo of the options (its
    // notice set when that logo cannot be printed), the tester as author and the test and the
    // customer as subject.
    TPreparedReport Build(const TReportOptions& options, TReportVariables& store,
                          std::function<void(const QString&)> onBandStart = {},
                          std::function<void(int)> onPageCompleted = {}, std::function<QDateTime()> clock = {});

private:
    TSeriesEvaluation evaluation_;
    DbQuery header_;
    DbQuery data_;
    TQueryDataSource headerSource_;
    TQueryDataSource dataSource_;
    TReportDataSource* childHeader_ = nullptr;
    TReportLayout layout_;
};
