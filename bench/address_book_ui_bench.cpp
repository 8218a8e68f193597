// The address book at 20,000 addresses: opening the address book window, and typing a name
// into the customer picker until its drop-down shows the matches. Each benchmark times the
// program's operation and, in the same iteration, the raw SQLite query of the same rows (prepare,
// step, read every column) as the baseline; the counters give both in milliseconds and their
// ratio. Aim: a keystroke in the picker answers within 50 ms.
#include "BenchSupport.h"

#include "addressbook/AddressBook.h"
#include "addressbook/CustomerId.h"
#include "addressbook/ui/AdressForm.h"
#include "addressbook/ui/CustomerPicker.h"
#include "jobdb/SqlDialect.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace {
constexpr int kAddresses = 20000;

struct BigAddressBook {
    QTemporaryDir dir;
    std::unique_ptr<TAddressBook> book;

    BigAddressBook() {
        book = std::make_unique<TAddressBook>(dir.filePath(QStringLiteral("adress.mdb")));
        const QStringList family = {"Kovács", "Szabó",  "Tóth",   "Nagy",   "Horváth",  "Varga",  "Kiss",    "Molnár",
                                    "Németh", "Farkas", "Balogh", "Papp",   "Takács",   "Juhász", "Lakatos", "Mészáros",
                                    "Oláh",   "Simon",  "Rácz",   "Fekete", "Szilágyi", "Török",  "Fehér",   "Balázs"};
        const QStringList given = {"Ödön",  "Éva",    "Anna",  "Péter", "László", "Zsófia",
                                   "Gábor", "Ildikó", "Bence", "Júlia", "Ákos",   "Réka"};
        const QStringList towns = {"Budapest", "Pécs", "Győr", "Eger", "Szeged", "Debrecen", "Miskolc", "Sopron"};
        QRandomGenerator random(1848);
        DbTransaction transaction(book->Connection());
        DbCommand command(book->Connection());
        command.SetText(InsertUserStatement());
        for (int i = 0; i < kAddresses; ++i) {
            const TAddress a{NewGuidText(),
                             family[random.bounded(family.size())] + ' ' + given[random.bounded(given.size())] +
                                 QStringLiteral(" Kft. %1").arg(i),
                             QStringLiteral("Fő utca %1").arg(random.bounded(200)),
                             QString::number(1000 + random.bounded(9000)),
                             towns[random.bounded(towns.size())],
                             QStringLiteral("06 %1").arg(random.bounded(10000000)),
                             {}};
            command.Params() = InsertUserParams(a);
            command.Execute();
        }
        transaction.Commit();
        book->Reread();
    }
};

BigAddressBook& Book() {
    static BigAddressBook book;
    return book;
}

// Runs `sql` on the address book's connection as the engine layer would send it, reading every
// column of every row; returns the rows.
int RawQuery(const QString& sql) {
    sqlite3* db = Book().book->Connection().Handle();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = SqlDialect::Translate(sql).toUtf8();
    sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(benchmark::State& state, double program, double raw, int runs) {
    state.counters["program_ms"] = program / runs;
    state.counters["raw_sqlite_ms"] = raw / runs;
    state.counters["ratio"] = raw > 0 ? program / raw : 0;
}

// The window opens on the query in the order of its markers, and is drawn once.
void BM_OpenAddressBookWindow(benchmark::State& state) {
    TAddressBook& book = *Book().book;
    BenchPrompts prompts; // the window closes without a change: no question
    double program = 0, raw = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            TAdressForm form(book, prompts);
            form.show();
            form.Grid()->viewport()->repaint();
            form.reject();
        }
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RawQuery(QStringLiteral("select * from users order by name, street, PLZ, ort")));
        auto t2 = std::chrono::steady_clock::now();
        program += Ms(t1 - t0);
        raw += Ms(t2 - t1);
        ++runs;
    }
    Report(state, program, raw, runs);
}

// Typing "Tak" into the picker, one key at a time, until the drop-down shows the matches; the
// time is per keystroke. The baseline is the query of the customers whose name begins with the
// text, per keystroke.
void BM_PickerKeystroke(benchmark::State& state) {
    TAddressBook& book = *Book().book;
    QWidget window;
    auto* picker = new TCustomerPicker(book, &window);
    window.resize(400, 60);
    window.show();
    picker->LineEdit()->setFocus();
    const QString word = QStringLiteral("Tak");
    double program = 0, raw = 0;
    int keys = 0;
    for (auto _ : state) {
        picker->SetText(QString());
        for (int i = 0; i < word.size(); ++i) {
            auto t0 = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, word.mid(i, 1));
            QApplication::sendEvent(picker->LineEdit(), &press);
            QApplication::processEvents();
            if (!picker->DroppedDown())
                state.SkipWithError("the drop-down did not open");
            picker->DropDown()->viewport()->repaint();
            auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(
                RawQuery(QStringLiteral("select * from users where name like '%1%'").arg(word.left(i + 1))));
            auto t2 = std::chrono::steady_clock::now();
            program += Ms(t1 - t0);
            raw += Ms(t2 - t1);
            ++keys;
        }
        picker->DropDown()->hide();
    }
    Report(state, program, raw, keys);
}

BENCHMARK(BM_OpenAddressBookWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
