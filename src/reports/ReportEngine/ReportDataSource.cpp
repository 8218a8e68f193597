/*
 * Adapts a DbQuery to the report data source interface: the cursor calls pass straight through,
 * and Field finds a column by name and turns its value into a report value. Column lookups are
 * cached per name together with the display conversion chosen for the field, so SetDisplay clears
 * that cache for a change to take effect.
 */
#include "reports/ReportEngine/ReportDataSource.h"

#include "common/DateTimeValue.h"
#include "jobdb/DbQuery.h"
#include "reports/ReportEngine/ReportError.h"

TQueryDataSource::TQueryDataSource(DbQuery& query) : query_(query) {}

void TQueryDataSource::SetDisplay(const QString& field, Display display) {
    // Display choices are keyed in lower case, so they match a field however the layout
    // capitalises it.
    displays_.insert(field.toLower(), display);
    columns_.clear();
}

void TQueryDataSource::UseSeriesDisplays() {
    SetDisplay(QStringLiteral("head_date"), Display::SeriesDate);
    // AnpasszeitIST, the real adaptation time of a tightness test, is a duration as well.
    for (const char* f : {"time_soll", "time_ist", "time_value", "AnpasszeitIST"})
        SetDisplay(QLatin1String(f), Display::ElapsedTime);
}

void TQueryDataSource::First() { query_.First(); }
void TQueryDataSource::Next() { query_.Next(); }
bool TQueryDataSource::Eof() const { return query_.Eof(); }

TReportValue TQueryDataSource::Field(const QString& name) {
    // The cache is keyed by the name exactly as written, so each differently cased spelling is
    // looked up once on its own.
    auto it = columns_.constFind(name);
    if (it == columns_.constEnd()) {
        Column c;
        c.index = query_.FieldIndex(name);
        if (c.index < 0)
            throw EReportError(QStringLiteral("Ismeretlen mező: \"%1\".").arg(name));
        c.display = displays_.value(name.toLower(), Display::Value);
        it = columns_.insert(name, c);
    }
    // Off either end of the rows the field reads as an empty value without reading the query.
    if (query_.Eof() || query_.Bof())
        return {};
    const QVariant& v = query_.Value(query_.RecNo(), it->index);
    switch (it->display) {
    // A null date is formatted as 0.
    case Display::SeriesDate: return TReportValue::FromText(SeriesDateText(v.isNull() ? 0.0 : v.toDouble()));
    case Display::ElapsedTime: {
        if (v.isNull())
            return TReportValue::FromText(QString());
        // A text that is no number (a duration already written out) shows as it stands.
        bool number = false;
        const double days = v.toDouble(&number);
        return TReportValue::FromText(number ? ElapsedTimeText(days) : v.toString());
    }
    case Display::Value: break;
    }
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    // Every numeric type and Bool become numbers (true reads as 1); all other types become their
    // text.
    case QMetaType::Bool: return TReportValue::FromNumber(v.toDouble());
    default: return TReportValue::FromText(v.toString());
    }
}
