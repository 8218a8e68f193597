#pragma once
#include "reports/Evaluation.h"

#include <QString>
#include <optional>

class DbConnection;

// Everything the reports need to know about one stored series, read from its job database and
// evaluated with the rules of Evaluation.h. Values a report kind does not compute stay empty.
struct TSeriesEvaluation {
    qint64 header_id = 0;
    int param_id = 0;
    QString m_param_id;
    TReportKind ReportKind = rkStandard;
    bool EvaluationEnabled = true;

    std::optional<TBeginEnd> BeginEnd;          // kinds 0, 3 and 6
    QString LQText;                             // kinds 1 and 5
    std::optional<QString> lq;                  // kinds 1 and 5
    QString OBText;                             // kind 5
    QString Norm;                               // kind 5
    std::optional<bool> Memo_Bewertung_visible; // kind 5
    QString vac_typeoftest;
    bool Show_pipelength = true;
    std::optional<TAdaptationTime> Adaptation; // kind 6

    QString head_date;
    QString time_soll;
    QString time_ist;
};

// Evaluates the series `header_id`. `evaluationEnabled` is the flag the report window carries
// from the series it showed before (true for a new window); only the usability checks change it.
// Throws EDbError for an unknown header and for a database without the columns a kind needs.
TSeriesEvaluation EvaluateSeries(DbConnection& connection, qint64 header_id, bool evaluationEnabled = true);
