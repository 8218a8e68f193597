/*
 * Produces the overview of all series in the job database window's header query, either as a built
 * printed report or as rows of text for a CSV file. Both paths wrap the header query in
 * OverviewSource, which serves header columns through TQueryDataSource and fills the result, MASTP
 * and GASTP columns from hashes built from the two other queries. KeepRow puts the header query
 * back on its current row after the walk over the source.
 */
#include "reports/OverviewReport.h"

#include "common/Paths.h"
#include "common/VersionInfo.h"
#include "jobdb/DbQuery.h"
#include "reports/ReportEngine/ReportBuilder.h"
#include "reports/ReportEngine/ReportDataSource.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportLogo.h"
#include "reports/ReportOptions.h"

#include <QHash>

QString OverviewLayoutFile() { return QStringLiteral(":/reports/overview.json"); }

namespace {
// Texts of a lookup table by its key column.
QHash<qint64, QString> Lookup(const DbQuery& table, const char* key, const char* text) {
    QHash<qint64, QString> out;
    const int k = table.FieldIndex(QLatin1String(key));
    const int t = table.FieldIndex(QLatin1String(text));
    // When either column is missing the hash stays empty, so every lookup through it yields a null
    // value.
    if (k < 0 || t < 0)
        return out;
    // A duplicate key keeps the last row's text, since QHash::insert replaces an existing entry.
    for (int row = 0; row < table.RecordCount(); ++row)
        out.insert(table.Value(row, k).toLongLong(), table.Value(row, t).toString());
    return out;
}

// The window's header query with the lookup fields of its grid.
class OverviewSource : public TReportDataSource {
public:
    // The three hashes are built once here, so the walk sees the lookup queries as they were at
    // construction; prufParams feeds two hashes from the same param_id key.
    OverviewSource(DbQuery& headers, const DbQuery& results, const DbQuery& prufParams)
        : headers_(headers), base_(headers), results_(Lookup(results, "result_id", "result")),
          prufung_(Lookup(prufParams, "param_id", "prufung")), leitung_(Lookup(prufParams, "param_id", "leitung")) {
        base_.UseSeriesDisplays();
    }

    void First() override { base_.First(); }
    void Next() override { base_.Next(); }
    bool Eof() const override { return base_.Eof(); }

    TReportValue Field(const QString& name) override {
        // A column the header query has always wins; only missing names, compared
        // case-insensitively, are looked up, and any other missing name goes to the base source.
        if (headers_.FieldIndex(name) < 0) {
            const QString n = name.toLower();
            if (n == QLatin1String("result"))
                return Looked(results_, QStringLiteral("result_id"));
            if (n == QLatin1String("mastp"))
                return Looked(prufung_, QStringLiteral("param_id"));
            if (n == QLatin1String("gastp"))
                return Looked(leitung_, QStringLiteral("param_id"));
        }
        return base_.Field(name);
    }

private:
    TReportValue Looked(const QHash<qint64, QString>& table, const QString& keyField) {
        const TReportValue key = base_.Field(keyField);
        if (key.kind == TReportValue::Null)
            return {};
        // The key is converted to a whole number by truncation; a null key or one absent from the
        // hash gives a null value.
        const auto it = table.constFind(static_cast<qint64>(key.ToNumber()));
        return it == table.constEnd() ? TReportValue() : TReportValue::FromText(*it);
    }

    DbQuery& headers_;
    TQueryDataSource base_;
    QHash<qint64, QString> results_, prufung_, leitung_;
};

// Puts the query back on its row when the walk over it ends.
struct KeepRow {
    DbQuery& query;
    int row;
    explicit KeepRow(DbQuery& q) : query(q), row(q.RecNo()) {}
    ~KeepRow() { query.MoveTo(row); }
    KeepRow(const KeepRow&) = delete;
    KeepRow& operator=(const KeepRow&) = delete;
};
} // namespace

QList<QStringList> OverviewTable(DbQuery& headerQuery, const DbQuery& results, const DbQuery& prufParams,
                                 const TCsvFormat& format) {
    // The columns of the printed overview (resources/reports/overview.json), left to right.
    static const std::pair<const char*, const char*> kColumns[] = {{"Projektszám", "project_number"},
                                                                   {"Értékelés", "result"},
                                                                   {"Dátum", "head_date"},
                                                                   {"Név", "name"},
                                                                   {"Utca", "street"},
                                                                   {"Irányítószám", "PLZ"},
                                                                   {"Helység", "ORT"},
                                                                   {"Mérés jellege", "MASTP"},
                                                                   {"Vezeték / Vizsgálat jellege", "GASTP"}};
    QList<QStringList> rows;
    QStringList titles;
    for (const auto& column : kColumns)
        titles << QString::fromUtf8(column.first);
    // The title row comes first, so the table has at least this one row even when the query holds
    // no series.
    rows << titles;
    // Declared before source, so it is destroyed after it and restores the row when the function
    // returns, a throw included.
    const KeepRow keep(headerQuery);
    OverviewSource source(headerQuery, results, prufParams);
    for (source.First(); !source.Eof(); source.Next()) {
        QStringList row;
        for (const auto& column : kColumns) {
            const TReportValue value = source.Field(QString::fromLatin1(column.second));
            QString text = value.ToText();
            // Only number values get the separator swap, e.g. 2.5 with a comma format becomes
            // "2,5"; a text that holds a point, such as a street name, is left as it is.
            if (value.kind == TReportValue::Number)
                text.replace(u'.', format.decimal);
            row << text;
        }
        rows << row;
    }
    return rows;
}

TPreparedReport BuildOverviewReport(DbQuery& headerQuery, const DbQuery& results, const DbQuery& prufParams,
                                    const TReportOptions& options, TReportVariables& store,
                                    std::function<void(int)> onPageCompleted, std::function<QDateTime()> clock) {
    // Set in the store before the build, so the layout can print it.
    store.SetText(QStringLiteral("version"), VersionTexts::ReportVersionLine());
    TReportLayout layout = TReportLayout::Load(OverviewLayoutFile());
    const ReportLogo::TChoice logo = ReportLogo::Choose(options.Logo, Paths::DataDir());
    ReportLogo::Use(layout, logo);
    OverviewSource source(headerQuery, results, prufParams);
    TReportBuilder builder(layout, store);
    // The name must be the one the layout's bands refer to; the builder is given the address of
    // the local source, which lives until this function returns.
    builder.SetDataSource(QStringLiteral("HeadersADOQuery"), &source);
    builder.OnPageCompleted = std::move(onPageCompleted);
    // Without a clock the builder keeps its own.
    if (clock)
        builder.SetClock(std::move(clock));
    const KeepRow keep(headerQuery); // the window's current row stays where it was
    TPreparedReport report = builder.Build();
    // Author, subject and notice are set on the finished report, after Build has run.
    report.author = options.pruffer;
    report.subject = QStringLiteral("Összes jegyzokönyv áttekintése");
    report.notice = logo.notice;
    return report;
}
