#include "reports/OverviewReport.h"

#include "app/VersionInfo.h"
#include "jobdb/DbQuery.h"
#include "reports/ReportEngine/ReportBuilder.h"
#include "reports/ReportEngine/ReportDataSource.h"
#include "reports/ReportEngine/ReportVariables.h"

QString OverviewLayoutFile() { return QStringLiteral(":/reports/overview.json"); }

QStringList OverviewHeaderQueryLines() {
    return {QStringLiteral("select headers.*, users.name as name, users.street as street, users.PLZ as PLZ,"),
            QStringLiteral("users.ort as ORT, results.result as result,"),
            QStringLiteral("PrufParams.prufung as MASTP, PrufParams.leitung as GASTP"),
            QStringLiteral("from headers left join users on users.user_id = headers.user_id"),
            QStringLiteral("left join results on results.result_id = headers.result_id"),
            QStringLiteral("left join PrufParams on PrufParams.param_id = headers.param_id"),
            QStringLiteral("order by headers.head_date, headers.header_id")};
}

TPreparedReport BuildOverviewReport(DbQuery& headerQuery, TReportVariables& store,
                                    std::function<void(int)> onPageCompleted, std::function<QDateTime()> clock) {
    store.SetText(QStringLiteral("version"), VersionTexts::ReportVersionLine());
    TReportLayout layout = TReportLayout::Load(OverviewLayoutFile());
    TQueryDataSource source(headerQuery);
    source.UseSeriesDisplays();
    TReportBuilder builder(layout, store);
    builder.SetDataSource(QStringLiteral("HeadersADOQuery"), &source);
    builder.OnPageCompleted = std::move(onPageCompleted);
    if (clock)
        builder.SetClock(std::move(clock));
    const int row = headerQuery.RecNo();
    TPreparedReport report = builder.Build();
    headerQuery.MoveTo(row); // the window's current row stays where it was
    return report;
}
