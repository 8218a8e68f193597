/*
 * Builds the evaluation of one series from its header row, joined to PrufParams for m_param_id,
 * and from the series' samples where its kind needs them. ClassifyReportKind chooses the kind. A
 * switch then fills the fields that belong to that kind only, and the fields after it are filled
 * for every kind. Only the standard, drain air and G600 kinds read the samples.
 */
#include "reports/SeriesEvaluation.h"

#include "common/DateTimeValue.h"
#include "jobdb/DbConnection.h"
#include "jobdb/DbQuery.h"

namespace {
// A null field reads as 0, for header numbers and sample values alike.
double NumberOrZero(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

std::vector<TSample> OrderedSamples(DbConnection& connection, qint64 header_id) {
    DbQuery q(&connection, {QStringLiteral("select time_value, press_value, temp_value from data"),
                            QStringLiteral("where header_id=:header_id order by time_value")});
    q.SetParam(QStringLiteral("header_id"), header_id);
    q.Open();
    std::vector<TSample> samples;
    // RecordCount only sizes the vector; the loop alone decides how many samples are added.
    samples.reserve(q.RecordCount());
    for (q.First(); !q.Eof(); q.Next())
        samples.push_back({NumberOrZero(q.Field(0)), NumberOrZero(q.Field(1)), NumberOrZero(q.Field(2))});
    return samples;
}
} // namespace

TSeriesEvaluation EvaluateSeries(DbConnection& connection, qint64 header_id, bool evaluationEnabled) {
    // The left join keeps the header row when no PrufParams row matches, and m_param_id is then
    // null.
    DbQuery header(&connection, {QStringLiteral("select headers.*, PrufParams.m_param_id as m_param_id"),
                                 QStringLiteral("from headers left join PrufParams on"),
                                 QStringLiteral("PrufParams.param_id = headers.param_id"),
                                 QStringLiteral("where header_id=:header_id")});
    header.SetParam(QStringLiteral("header_id"), header_id);
    header.Open();
    if (header.Eof())
        throw EDbError(QStringLiteral("Nincs ilyen mérési sor (%1).").arg(header_id));

    TSeriesEvaluation e;
    e.header_id = header_id;
    e.param_id = header.FieldByName(QStringLiteral("param_id")).toInt();
    e.m_param_id = header.FieldByName(QStringLiteral("m_param_id")).toString();
    const double lost_quant = NumberOrZero(header.FieldByName(QStringLiteral("lost_quant")));
    const double press_soll = NumberOrZero(header.FieldByName(QStringLiteral("press_soll")));

    const TReportClassification kind = ClassifyReportKind(e.param_id, e.m_param_id);
    e.ReportKind = kind.ReportKind;
    // A classification that fixes EvaluationEnabled overrides the caller's flag; the flag applies
    // only when the classification leaves it open.
    e.EvaluationEnabled = kind.EvaluationEnabled.value_or(evaluationEnabled);

    switch (e.ReportKind) {
    case rkStandard:
    case rkDrainAir: e.BeginEnd = SeriesBeginEnd(OrderedSamples(connection, header_id)); break;
    case rkTightnessG600:
        e.Adaptation = AdaptationTimeClass(header.FieldByName(QStringLiteral("AnpasszeitSOLL")).toInt());
        e.BeginEnd = SeriesBeginEnd(OrderedSamples(connection, header_id));
        break;
    case rkLossQuantity:
        e.LQText = SelectLossClassText(LossQuantityClasses(), lost_quant);
        e.lq = PrintedLossQuantity(lost_quant);
        break;
    case rkUsabilityCheck: {
        const TUsabilityTexts t = UsabilityCheckTexts(e.EvaluationEnabled, lost_quant);
        e.LQText = t.LQText;
        e.OBText = t.OBText;
        e.Norm = t.Norm;
        e.Memo_Bewertung_visible = t.Memo_Bewertung_visible;
        e.lq = PrintedLossQuantity(lost_quant);
        break;
    }
    case rkDeviceTest:
    // These kinds need nothing beyond the common fields below.
    case rkDrainWater: break;
    }
    // These fields are filled for every kind, after the switch.
    e.vac_typeoftest = TestMethodCode(e.param_id, press_soll);
    e.Show_pipelength = Show_pipelength(e.param_id);
    e.head_date = SeriesDateText(NumberOrZero(header.FieldByName(QStringLiteral("head_date"))));
    e.time_soll = ElapsedTimeText(NumberOrZero(header.FieldByName(QStringLiteral("time_soll"))));
    e.time_ist = ElapsedTimeText(NumberOrZero(header.FieldByName(QStringLiteral("time_ist"))));
    return e;
}
