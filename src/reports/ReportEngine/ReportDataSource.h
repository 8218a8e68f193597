#pragma once
#include "reports/ReportEngine/ReportValue.h"

#include <QHash>
#include <QString>

class DbQuery;

// Rows a layout's bands print from: a cursor over rows with fields by name.
class TReportDataSource {
public:
    virtual ~TReportDataSource() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // A field of the current row; EReportError for an unknown field.
    virtual TReportValue Field(const QString& name) = 0;
};

// An open query as a data source. Fields with their own display conversion give their display
// text: header dates "dd.mm.yyyy - hh:nn" (empty for 0), elapsed times "hh:mm:ss".
class TQueryDataSource : public TReportDataSource {
public:
    enum class Display { Value, SeriesDate, ElapsedTime };
    explicit TQueryDataSource(DbQuery& query);
    void SetDisplay(const QString& field, Display display);
    // The conversions of the program's queries: head_date, time_soll, time_ist, time_value,
    // AnpasszeitIST.
    void UseSeriesDisplays();

    void First() override;
    void Next() override;
    bool Eof() const override;
    TReportValue Field(const QString& name) override;

private:
    struct Column {
        int index = -1;
        Display display = Display::Value;
    };
    DbQuery& query_;
    QHash<QString, Display> displays_;
    QHash<QString, Column> columns_;
};
