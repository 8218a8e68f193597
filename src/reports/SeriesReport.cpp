/*
 * Builds the printed report of one stored series. The constructor evaluates the series, opens its
 * header query and its time-ordered sample query for the same header_id, and loads the layout that
 * the evaluated report kind selects. Build then fills the variable store with the common values
 * and the kind's own values, binds the layout's three data source names to the queries, applies
 * the chosen logo and returns the prepared report with author, subject and logo notice. The layout
 * may be changed between construction and Build.
 */
#include "reports/SeriesReport.h"

#include "common/Paths.h"
#include "common/VersionInfo.h"
#include "jobdb/DbConnection.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportLogo.h"

// Each report kind has its own resource layout. A value that no case names falls through the
// switch to the standard layout.
QString ReportLayoutFile(TReportKind kind) {
    switch (kind) {
    case rkStandard: return QStringLiteral(":/reports/standard.json");
    case rkLossQuantity: return QStringLiteral(":/reports/lossquantity.json");
    case rkDeviceTest: return QStringLiteral(":/reports/singlevalue.json");
    case rkDrainAir: return QStringLiteral(":/reports/drainair.json");
    case rkDrainWater: return QStringLiteral(":/reports/drainwater.json");
    case rkUsabilityCheck: return QStringLiteral(":/reports/usability.json");
    case rkTightnessG600: return QStringLiteral(":/reports/tightness.json");
    }
    // Reached only by a kind value outside the enumeration, for example an integer cast to
    // TReportKind.
    return QStringLiteral(":/reports/standard.json");
}

// Every join is a left join, so a header without a user, parameters, result or units still gives
// one row, with those columns null. The :header_id parameter must be set before the query is
// opened.
QStringList SeriesHeaderQueryLines() {
    return {QStringLiteral("select headers.*, users.*, PrufParams.*, results.result as result,"),
            QStringLiteral("PUnits.punit as punit, TUnits.tunit as tunit"),
            QStringLiteral("from headers left join users on users.user_id = headers.user_id"),
            QStringLiteral("left join PrufParams on PrufParams.param_id = headers.param_id"),
            QStringLiteral("left join results on results.result_id = headers.result_id"),
            QStringLiteral("left join PUnits on PUnits.punit_id = headers.punit_id"),
            QStringLiteral("left join TUnits on TUnits.tunit_id = headers.tunit_id"),
            QStringLiteral("where headers.header_id=:header_id")};
}

QString SeriesReportSubject(const DbQuery& header) {
    // Each field is trimmed, and a null field reads as an empty string, so blank values are left
    // out like missing ones. For example, prufung "A", an empty leitung and name "B" give
    // "Vizsgálat: A; Megrendelő: B". With all three empty the subject is an empty string.
    auto field = [&](const char* name) { return header.FieldByName(QLatin1String(name)).toString().trimmed(); };
    QStringList test;
    // prufung always comes before leitung in the joined test text.
    for (const char* name : {"prufung", "leitung"})
        if (!field(name).isEmpty())
            test << field(name);
    QStringList parts;
    if (!test.isEmpty())
        parts << QStringLiteral("Vizsgálat: ") + test.join(QStringLiteral(", "));
    if (!field("name").isEmpty())
        parts << QStringLiteral("Megrendelő: ") + field("name");
    return parts.join(QStringLiteral("; "));
}

// These variables are set the same way for every report kind, whatever the evaluation computed.
void SupplyCommonReportVariables(TReportVariables& store, const TSeriesEvaluation& e, const TReportOptions& options,
                                 const QString& punit, const QString& tunit) {
    store.SetText(QStringLiteral("version"), VersionTexts::ReportVersionLine());
    store.SetText(QStringLiteral("text1"), options.Text1);
    store.SetText(QStringLiteral("text2"), options.Text2);
    // A tester name "X" prints as "(X)". Without a name the printed placeholder stands in its
    // place, so the line is never blank.
    store.SetText(QStringLiteral("pruffer"), options.pruffer.isEmpty()
                                                 ? QStringLiteral("(Vizsgálatot végzo személy neve)")
                                                 : QStringLiteral("(%1)").arg(options.pruffer));
    store.SetText(QStringLiteral("tunit"), tunit);
    store.SetText(QStringLiteral("punit"), punit);
    store.SetText(QStringLiteral("timeunit"), QStringLiteral("[hh:mm:ss]"));
    store.SetBool(QStringLiteral("Show_pipelength"), e.Show_pipelength);
    store.SetText(QStringLiteral("startDATUM"), e.head_date);
    store.SetText(QStringLiteral("vac_typeoftest"), e.vac_typeoftest);
}

// Only the variables of the series' kind are set. An optional value that is empty (no begin/end
// values, no adaptation time) leaves its variables unset, and no empty text is written for it.
void SupplyKindReportVariables(TReportVariables& store, const TSeriesEvaluation& e) {
    switch (e.ReportKind) {
    case rkLossQuantity: store.SetText(QStringLiteral("LQText"), e.LQText); break;
    case rkUsabilityCheck:
        store.SetText(QStringLiteral("LQText"), e.LQText);
        store.SetText(QStringLiteral("OBText"), e.OBText);
        store.SetText(QStringLiteral("Norm"), e.Norm);
        break;
    // The G600 tightness test prints its adaptation values and then falls through, so it also gets
    // the four begin/end values of the standard and drain-air kinds.
    case rkTightnessG600:
        if (e.Adaptation) {
            store.SetText(QStringLiteral("LeitungsVolumen"), e.Adaptation->LeitungsVolumen);
            store.SetText(QStringLiteral("frV_AnpassZeit_SOLL"), e.Adaptation->frV_AnpassZeit_SOLL);
        }
        [[fallthrough]];
    case rkStandard:
    case rkDrainAir:
        if (e.BeginEnd) {
            store.SetNumber(QStringLiteral("pressbegin"), e.BeginEnd->pressbegin);
            store.SetNumber(QStringLiteral("tempbegin"), e.BeginEnd->tempbegin);
            store.SetNumber(QStringLiteral("pressend"), e.BeginEnd->pressend);
            store.SetNumber(QStringLiteral("tempend"), e.BeginEnd->tempend);
        }
        break;
    // The device test and the drain-water kind print no kind-specific variables.
    case rkDeviceTest:
    case rkDrainWater: break;
    }
}

// The members are initialised in their declaration order, and evaluation_ comes before layout_, so
// the layout file can be chosen from the evaluated kind. When EvaluateSeries throws, no query is
// built and no layout is loaded.
TSeriesReport::TSeriesReport(DbConnection& connection, qint64 header_id, bool evaluationEnabled)
    : evaluation_(EvaluateSeries(connection, header_id, evaluationEnabled)),
      header_(&connection, SeriesHeaderQueryLines()),
      data_(&connection, {QStringLiteral("select * from data where header_id=:header_id order by time_value")}),
      headerSource_(header_), dataSource_(data_),
      layout_(TReportLayout::Load(ReportLayoutFile(evaluation_.ReportKind))) {
    // The queries are opened only after both data sources exist. They are bound to the same
    // header_id that was evaluated, so the evaluation and the printed rows describe one series.
    header_.SetParam(QStringLiteral("header_id"), header_id);
    header_.Open();
    data_.SetParam(QStringLiteral("header_id"), header_id);
    data_.Open();
    headerSource_.UseSeriesDisplays();
    dataSource_.UseSeriesDisplays();
    // The usability check shows its result field only where the series is not evaluated.
    if (evaluation_.Memo_Bewertung_visible)
        if (TReportObject* memo = layout_.FindObject(QStringLiteral("Memo_Bewertung")))
            memo->SetVisible(*evaluation_.Memo_Bewertung_visible);
}

TPreparedReport TSeriesReport::Build(const TReportOptions& options, TReportVariables& store,
                                     std::function<void(const QString&)> onBandStart,
                                     std::function<void(int)> onPageCompleted, std::function<QDateTime()> clock) {
    // Moves to the first row, because the unit texts below and the subject after the build are
    // read from the query's current row.
    header_.First();
    SupplyCommonReportVariables(store, evaluation_, options, header_.FieldByName(QStringLiteral("punit")).toString(),
                                header_.FieldByName(QStringLiteral("tunit")).toString());
    SupplyKindReportVariables(store, evaluation_);
    TReportBuilder builder(layout_, store);
    builder.SetDataSource(QStringLiteral("HeadersADOQuery"), &headerSource_);
    // Without a source set by the window, the "ChildForm" name prints the series' own header row.
    builder.SetDataSource(QStringLiteral("ChildForm.HeadersADOQuery"), childHeader_ ? childHeader_ : &headerSource_);
    builder.SetDataSource(QStringLiteral("DataADOQuery"), &dataSource_);
    builder.OnBandStart = std::move(onBandStart);
    builder.OnPageCompleted = std::move(onPageCompleted);
    // Without a clock the builder keeps its own time source.
    if (clock)
        builder.SetClock(std::move(clock));
    // The logo is put into the layout before the build so that every page carries it. Its notice,
    // for a logo that cannot be printed, is passed on in the report for the caller to show.
    const ReportLogo::TChoice logo = ReportLogo::Choose(options.Logo, Paths::DataDir());
    ReportLogo::Use(layout_, logo);
    TPreparedReport report = builder.Build();
    report.author = options.pruffer;
    report.subject = SeriesReportSubject(header_);
    report.notice = logo.notice;
    return report;
}
