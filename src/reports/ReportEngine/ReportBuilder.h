#pragma once
#include "reports/ReportEngine/PreparedReport.h"
#include "reports/ReportEngine/ReportLayout.h"

#include <QDateTime>
#include <QHash>
#include <functional>

class TReportDataSource;
class TReportVariables;

// Builds a layout into pages: prints the bands of each layout page one after another, breaks
// pages and columns, evaluates the texts. Layouts that print [TOTALPAGES] are built in two
// passes (the first only counts the pages).
class TReportBuilder {
public:
    TReportBuilder(TReportLayout& layout, const TReportVariables& variables);

    // A data source by the name the layout uses ("HeadersADOQuery", "DataADOQuery", ...). The
    // builder does not own it; it starts every source at its first row.
    void SetDataSource(const QString& name, TReportDataSource* source);
    // The clock of [DATE] and TIME (the current time unless set).
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Called when a band starts to print, with the band's name (the program pastes its chart
    // pictures here, through the layout's FindObject).
    std::function<void(const QString& bandName)> OnBandStart;
    // Called when a page is complete, with the number of pages completed so far.
    std::function<void(int pagesCompleted)> OnPageCompleted;

    // Throws EReportError naming the layout, band and object of a faulty expression, and for a
    // data source the layout names but the program has not set.
    TPreparedReport Build();

private:
    class Run;
    TReportLayout& layout_;
    const TReportVariables& variables_;
    QHash<QString, TReportDataSource*> sources_;
    std::function<QDateTime()> clock_;
};
