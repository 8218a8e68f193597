#pragma once
#include "reports/ReportEngine/PreparedReport.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

class DbQuery;
class TReportVariables;

// The overview layout's file.
QString OverviewLayoutFile(); // ":/reports/overview.json"

// Builds the overview ("Teljes áttekintés") over the job database window's open header query in
// its current state: one line per row, in the query's order, its current row kept. The texts
// `result` (of `results` by result_id), `MASTP` and `GASTP` (prufung and leitung of
// `PrufParams` by param_id) are looked up in the two open queries where the header query has no
// such column. Sets the variable `version`.
TPreparedReport BuildOverviewReport(DbQuery& headerQuery, const DbQuery& results, const DbQuery& prufParams,
                                    TReportVariables& store, std::function<void(int)> onPageCompleted = {},
                                    std::function<QDateTime()> clock = {});
