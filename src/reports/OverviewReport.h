#pragma once
#include "reports/ReportEngine/PreparedReport.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

class DbQuery;
class TReportVariables;

// The overview layout's file.
QString OverviewLayoutFile(); // ":/reports/overview.json"

// A header query with the fields the overview prints (project_number, result, head_date, name,
// street, PLZ, ORT, MASTP, GASTP), every series of the job database in date order.
QStringList OverviewHeaderQueryLines();

// Builds the overview ("Teljes áttekintés") over an open header query in its current state:
// one line per row, in the query's order. Sets the variable `version`.
TPreparedReport BuildOverviewReport(DbQuery& headerQuery, TReportVariables& store,
                                    std::function<void(int)> onPageCompleted = {},
                                    std::function<QDateTime()> clock = {});
