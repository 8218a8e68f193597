// tamvik-cli-test: the commands that only the end-to-end tests use, on the same program frame as
// tamvik-cli (its start, signals and working copies): test-hold keeps a modified job database open
// until it is killed, test-save-loop saves a job database in place again and again.
#include "../CliCommand.h"
#include "../CliJobDatabase.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {
using namespace CliJobDb;

// Opens FILE, adds SERIES header rows (a modification not yet saved), prints "ready" and the
// working copy's path, and waits until standard input ends; then it exits without closing, as a
// program that dies would.
int TestHold(const QCommandLineParser& args) {
    CliJobDatabase job;
    if (!job.Open(args.positionalArguments()[0]))
        return 1;
    TJobDatabase* db = job.db.get();
    const int series = args.positionalArguments()[1].toInt();
    for (int i = 0; i < series; ++i)
        db->Connection()->Execute(QStringLiteral("insert into headers (head_date, param_id, comment) "
                                                 "values (:d, 1, 'megtartva')"),
                                  {{QStringLiteral("d"), 40000 + i}});
    if (series > 0)
        db->SetModified(true);
    std::cout << "ready " << db->WorkFileName().toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    std::_Exit(0);
}

// Opens FILE and, for i = 1, 2, ...: adds a header row with head_date i, prints "saving i",
// saves in place and prints "saved i". Ends after COUNT saves.
int TestSaveLoop(const QCommandLineParser& args) {
    CliJobDatabase job;
    if (!job.Open(args.positionalArguments()[0]))
        return 1;
    TJobDatabase* db = job.db.get();
    const int count = args.positionalArguments()[1].toInt();
    for (int i = 1; i <= count; ++i) {
        db->Connection()->Execute(QStringLiteral("insert into headers (head_date, param_id) values (:d, 1)"),
                                  {{QStringLiteral("d"), i}});
        db->SetModified(true);
        std::cout << "saving " << i << std::endl;
        db->SaveInPlace();
        if (db->SaveFailed())
            return 1;
        std::cout << "saved " << i << std::endl;
    }
    // The file stays held until the caller closes standard input, so that a caller probing the
    // hold can tell a lapse during the saves from the end of the loop.
    for (std::string line; std::getline(std::cin, line);) {
    }
    db->TryClose();
    return 0;
}

const CliCommand::Add kTestHold{{.name = "test-hold",
                                 .usage = "test-hold FILE.tvd SERIES",
                                 .description = "keep FILE open and modified until standard input ends",
                                 .arguments = {kJobDatabaseArgument, {"SERIES", "the number of header rows to add"}},
                                 .run = TestHold}};
const CliCommand::Add kTestSaveLoop{{.name = "test-save-loop",
                                     .usage = "test-save-loop FILE.tvd COUNT",
                                     .description = "add a row and save, COUNT times",
                                     .arguments = {kJobDatabaseArgument, {"COUNT", "the number of saves"}},
                                     .run = TestSaveLoop}};
} // namespace
