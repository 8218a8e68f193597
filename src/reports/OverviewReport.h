#pragma once
#include "common/Csv.h"
#include "reports/ReportEngine/PreparedReport.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

class DbQuery;
class TReportVariables;
struct TReportOptions;

// The overview layout's file.
QString OverviewLayoutFile(); // ":/reports/overview.json"

// Builds the overview ("Teljes áttekintés") over the job database window's open header query in
// its current state: one line per row, in the query's order, its current row kept. The texts
// `result` (of `results` by result_id), `MASTP` and `GASTP` (prufung and leitung of
// `PrufParams` by param_id) are looked up in the two open queries where the header query has no
// such column. Sets the variable `version`. Prints the logo of the options (the report's notice
// set when it cannot be printed); the tester is the PDF's author.
TPreparedReport BuildOverviewReport(DbQuery& headerQuery, const DbQuery& results, const DbQuery& prufParams,
                                    const TReportOptions& options, TReportVariables& store,
                                    std::function<void(int)> onPageCompleted = {},
                                    std::function<QDateTime()> clock = {});

// The overview as a table for a CSV file: the printed overview's column titles, then one row per
// series of the header query in its order, with the same texts as the printed lines; numbers
// carry the format's decimal sign. The query's current row is kept.
QList<QStringList> OverviewTable(DbQuery& headerQuery, const DbQuery& results, const DbQuery& prufParams,
                                 const TCsvFormat& format);
