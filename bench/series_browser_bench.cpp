// The series tree and the header grid on a large job database: 10,000 series of 200 customers
// over two years. Each benchmark times the program's operation and, in the same iteration, the
// raw SQLite run of the same statement (prepare, step, read every column) as the baseline; the
// counters give both in milliseconds and their ratio.
#include "browser/HeaderGrid.h"
#include "browser/SeriesTree.h"
#include "jobdb/DbConnection.h"
#include "jobdb/JobDatabase.h"
#include "jobdb/SqlDialect.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "support/SeriesDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace {
constexpr int kSeries = 10000;

// The job database, made once per run and kept open.
struct BigDatabase {
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> connection;

    BigDatabase() {
        const QString path = dir.filePath(QStringLiteral("big.tvd"));
        CreateSeriesDatabase(path, kSeries, 0);
        connection = std::make_unique<DbConnection>(path);
    }
};

BigDatabase& Database() {
    static BigDatabase db;
    return db;
}

// Raw SQLite run of a statement in the program's dialect: prepare, bind, step, read every column.
double RawMs(DbConnection& connection, const DbQuery& query) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = connection.Handle();
    const QByteArray sql = SqlDialect::Translate(query.Text()).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const int columns = sqlite3_column_count(stmt);
    qint64 sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(stmt, c);
            else
                sink += sqlite3_column_int64(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sink);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, double ms, double raw, int iterations) {
    state.counters["time_ms"] = ms / iterations;
    state.counters["baseline_ms"] = raw / iterations;
    state.counters["ratio"] = ms / raw;
}

// RebuildTree: the tree query run and every node built with its filter.
void BM_RebuildTree(benchmark::State& state) {
    BigDatabase& big = Database();
    TSeriesTree tree;
    tree.TreeQuery.SetConnection(big.connection.get());
    double ms = 0, raw = 0;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tree.Rebuild(QString()));
        const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(t / 1000.0);
        ms += t;
        raw += RawMs(*big.connection, tree.TreeQuery);
        ++n;
    }
    Report(state, ms, raw, n);
}
BENCHMARK(BM_RebuildTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Selecting "Összes": the header query closed, its filter line written, opened again, and every
// cell of the grid model read as the grid shows it.
void BM_AllFilterWithGridFilled(benchmark::State& state) {
    BigDatabase& big = Database();
    DbQuery results(big.connection.get(), {QStringLiteral("select * from results")});
    DbQuery prufParams(big.connection.get(), {QStringLiteral("select * from PrufParams")});
    DbQuery headers(big.connection.get(), HeaderQueryLines());
    results.Open();
    prufParams.Open();
    headers.Open();
    TSeriesTree tree;
    tree.TreeQuery.SetConnection(big.connection.get());
    const TSeriesNode* all = tree.Rebuild(QString());
    THeaderGridModel model(headers, results, prufParams);
    double ms = 0, raw = 0;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        model.Reopen([&] { ApplyFilter(all, headers); });
        qint64 sink = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                sink += model.data(model.index(r, c)).toString().size();
        benchmark::DoNotOptimize(sink);
        const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(t / 1000.0);
        ms += t;
        raw += RawMs(*big.connection, headers);
        ++n;
    }
    state.counters["rows"] = model.rowCount();
    Report(state, ms, raw, n);
}
BENCHMARK(BM_AllFilterWithGridFilled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// The header query of "Összes" sorted by one text column in Hungarian order (the program's
// order line) against the same query sorted with SQLite's NOCASE, as texts sorted before the
// Hungarian collation. "ratio" is Hungarian / NOCASE. Names and streets are not plain ASCII
// ("Ügyfél 17 Kft.", "Fő utca 17"); postal codes are.
void BM_SortByText(benchmark::State& state, const char* column) {
    BigDatabase& big = Database();
    DbQuery headers(big.connection.get(), HeaderQueryLines());
    headers.SetLine(HeaderQueryOrderLine, QStringLiteral("order by %1").arg(QLatin1String(column)));
    DbQuery noCase(big.connection.get(), HeaderQueryLines());
    noCase.SetLine(HeaderQueryOrderLine, QStringLiteral("order by %1 collate nocase").arg(QLatin1String(column)));
    double ms = 0, raw = 0;
    int n = 0;
    for (auto _ : state) {
        const double t = RawMs(*big.connection, headers);
        state.SetIterationTime(t / 1000.0);
        ms += t;
        raw += RawMs(*big.connection, noCase);
        ++n;
    }
    Report(state, ms, raw, n);
}
BENCHMARK_CAPTURE(BM_SortByText, name, "name")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_SortByText, street, "street")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_SortByText, PLZ, "PLZ")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
