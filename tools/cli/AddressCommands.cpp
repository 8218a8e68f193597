// tamvik-cli addresses and assign: the address book (list, add, import from a job database) and
// the assignment of a customer to a series as the header editing dialog does it on "&OK".
#include "CliCommand.h"
#include "CliCsv.h"
#include "CliJobDatabase.h"
#include "CliOutput.h"
#include "JsonOut.h"
#include "ReadOnlyCopy.h"
#include "TabLines.h"

#include "addressbook/AddressBook.h"
#include "addressbook/AddressCsv.h"
#include "addressbook/CustomerId.h"
#include "addressbook/CustomerImport.h"
#include "browser/HeaderEdit.h"

#include <QFile>
#include <QTextStream>

#include <map>

namespace {
using namespace CliJobDb;

// Prints every row of the address book in the order parsed from --sort, as one tab-joined line of
// seven fields per address.
int List(const QCommandLineParser& args) {
    TAddressBook book;
    // ParseAddressOrder gets an empty string when --sort is not given.
    book.SetOrder(ParseAddressOrder(args.value(QStringLiteral("sort"))));
    QTextStream out(stdout);
    for (int row = 0; row < book.RowCount(); ++row) {
        const TAddress a = book.Address(row);
        out << TabLine({a.userId, a.name, a.street, a.plz, a.ort, a.telephon, a.fax}) << '\n';
    }
    return 0;
}

// Checks the postal code before touching the address book, so a bad code adds nothing. It then
// appends a row, fills in the name and each option given, posts the row and prints the id it was
// given.
int Add(const QCommandLineParser& args) {
    const QString plz = args.value(QStringLiteral("plz"));
    // An empty code passes, because all_of over no characters is true, so an absent --plz is
    // accepted; "12345a" or a seven-digit code fails.
    if (plz.size() > 6 || !std::all_of(plz.begin(), plz.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return Fail(QStringLiteral("the postal code takes at most 6 digits: %1").arg(plz));
    TAddressBook book;
    book.Append();
    // The name is the first positional argument, and OneLine is applied to it as to every stored
    // text.
    book.SetValue(QStringLiteral("name"), OneLine(args.positionalArguments()[0]));
    // Pairs each option with its address book field; options that are not given leave their fields
    // untouched.
    const std::pair<const char*, const char*> fields[] = {
        {"street", "street"}, {"plz", "PLZ"}, {"ort", "ort"}, {"tel", "telephon"}, {"fax", "fax"}};
    for (const auto& [option, field] : fields)
        if (args.isSet(QLatin1String(option)))
            book.SetValue(QLatin1String(field), OneLine(args.value(QLatin1String(option))));
    // The id is read from the row being edited, before PostEntry ends the editing.
    const QString id = book.Value(QStringLiteral("user_id")).toString();
    book.PostEntry();
    QTextStream(stdout) << id << '\n';
    return 0;
}

// Reads the job database through a read-only copy and picks the rows to import. It copies them
// into the address book in one transaction and prints the added and skipped counts as JSON.
int Import(const QCommandLineParser& args) {
    const QString file = args.positionalArguments()[0];
    const QStringList ids = args.values(QStringLiteral("id"));
    ReadOnlyCopy copy(Absolute(file));
    DbQuery source(&copy.Connection(), ImportSourceQueryLines());
    source.Open();
    QList<int> rows;
    const int idField = source.FieldIndex(QStringLiteral("user_id"));
    // Without --id, every source row is imported.
    if (ids.isEmpty()) {
        for (int row = 0; row < source.RecordCount(); ++row)
            rows << row;
    }
    // Each id is matched without regard to case, and the first match wins. One unknown id stops
    // the command before anything is copied.
    for (const QString& id : ids) {
        int found = -1;
        for (int row = 0; row < source.RecordCount() && found < 0; ++row)
            if (source.Value(row, idField).toString().compare(id, Qt::CaseInsensitive) == 0)
                found = row;
        if (found < 0)
            return Fail(QStringLiteral("no customer with the id %1 in %2").arg(id, file));
        // An id given twice puts its row in the list twice; CopyCustomerRows gets the list as it
        // stands.
        rows << found;
    }
    TAddressBook book;
    // The transaction covers every copied row; Commit comes only after CopyCustomerRows returns.
    DbTransaction transaction(book.Connection());
    DbCommand command(book.Connection());
    const TImportCount count = CopyCustomerRows(command, source, rows);
    transaction.Commit();
    QTextStream(stdout)
        << JsonOut::Object().AddNumber("added", count.added).AddNumber("skipped", count.skipped).ToString() << '\n';
    return 0;
}

// OpenOutput gets the address book's default path in its list, along with the --force switch. A
// non-zero status from it or from WriteOutput becomes the exit code.
int Export(const QCommandLineParser& args) {
    const QString named = args.positionalArguments()[0];
    const TCsvFormat format = CsvFormatOption(args);
    std::optional<TOutputFile> out;
    if (const int status =
            OpenOutput(out, Absolute(named), {TAddressBook::DefaultPath()}, args.isSet(QStringLiteral("force"))))
        return status;
    TAddressBook book;
    if (const int status = WriteOutput(*out, AddressBookCsv(book, format.separator)))
        return status;
    // The count printed is the book's row count, not one read back from the written file.
    QTextStream(stdout) << named << ": " << book.RowCount() << " customers\n";
    return 0;
}

// Shows what the file adds and skips, then adds it (unless --dry-run); a malformed file adds nothing.
int ImportCsv(const QCommandLineParser& args) {
    const bool dryRun = args.isSet(QStringLiteral("dry-run"));
    const TCsvFormat format = CsvFormatOption(args);
    QFile file(args.positionalArguments()[0]);
    // A file that cannot be opened fails with its name and the system's error text.
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = file.readAll();
    TAddressBook book;
    // The plan is always worked out, so the add and skip lines print even on a dry run.
    const TAddressImportPlan plan = PlanAddressImport(book.Connection(), bytes, format.separator);
    QTextStream out(stdout);
    for (const TAddress& a : plan.added)
        out << "add\t" << a.userId << '\t' << OneLine(a.name) << '\n';
    for (const TAddress& a : plan.skipped)
        out << "skip\t" << a.userId << '\t' << OneLine(a.name) << '\n';
    // A dry run applies nothing and reports 0 added and 0 skipped, while the lines above still
    // list the plan.
    const TImportCount count = dryRun ? TImportCount{0, 0} : ApplyAddressImport(book.Connection(), plan);
    out << JsonOut::Object().AddNumber("added", count.added).AddNumber("skipped", dryRun ? 0 : count.skipped).ToString()
        << '\n';
    return 0;
}

// Checks --result and the header id first, then opens the address book and the job database,
// assigns the customer and saves. An error from the assignment clears the modified flag and closes
// the database without saving.
int Assign(const QCommandLineParser& args) {
    const QStringList positional = args.positionalArguments();
    std::optional<int> result;
    if (args.isSet(QStringLiteral("result"))) {
        // Only these three words are accepted, matched with their exact case.
        static const std::map<QString, int> results = {{QStringLiteral("ok"), ResultOk},
                                                       {QStringLiteral("bad"), ResultBad},
                                                       {QStringLiteral("unknown"), ResultUnknown}};
        auto it = results.find(args.value(QStringLiteral("result")));
        if (it == results.end())
            return Fail(QStringLiteral("--result takes ok, bad or unknown"));
        result = it->second;
    }
    // Stays nullopt when --comment is absent and holds an empty string when it is given empty;
    // AssignCustomer receives that difference.
    std::optional<QString> comment;
    if (args.isSet(QStringLiteral("comment")))
        comment = args.value(QStringLiteral("comment"));
    bool headerIdOk = false;
    // Only checks that HEADER_ID parses as a number; the text itself is what AssignCustomer
    // receives.
    positional[1].toLongLong(&headerIdOk);
    if (!headerIdOk)
        return Fail(QStringLiteral("HEADER_ID is a number: %1").arg(positional[1]));

    // The address book is opened before the job database, so a failure to open it returns before
    // the job database is touched.
    std::unique_ptr<TAddressBook> book;
    try {
        book = std::make_unique<TAddressBook>();
    } catch (const EAppError& e) {
        return Fail(e.message());
    }
    CliJobDatabase job;
    // A failed Open returns 1 without a Fail message from this function.
    if (!job.Open(positional[0]))
        return 1;
    TJobDatabase* db = job.db.get();
    try {
        AssignCustomer(*db->Connection(), book.get(), positional[1], positional[2], comment, result);
    } catch (const EAppError& e) {
        // Marked unmodified before TryClose, so the failed assignment is not marked for saving.
        db->SetModified(false);
        db->TryClose();
        return Fail(e.message());
    }
    // Marked modified so that the save that follows sees a change; its outcome decides between
    // exit codes 0 and 1.
    db->SetModified(true);
    return SaveAndClose(*db) ? 0 : 1;
}

// The FILE.tvd argument of the import subcommand, with its file pattern.
const CliArgument kJobDatabaseOfCustomers{"FILE.tvd", "the job database whose customers are imported", "*.tvd"};

// Registers the addresses command with its five subcommands, each naming its run function above.
const CliCommand::Add kAddresses{
    {.name = "addresses",
     .usage = "addresses COMMAND [ARGUMENTS]",
     .description = "list, add to, import into or export the address book",
     .subcommands = {
         {.name = "list",
          .usage = "addresses list [--sort \"name,ort DESC\"]",
          .description = "print the address book, one address a line, tab-separated",
          .options = {CliOption::Value("sort", "ORDER", "the order of the addresses (\"name,ort DESC\")")},
          .run = List},
         {.name = "add",
          .usage = "addresses add NAME [--street S] [--plz P] [--ort O] [--tel T] [--fax F]",
          .description = "add a customer to the address book; prints the new id",
          .arguments = {{"NAME", "the customer's name"}},
          .options = {CliOption::Value("street", "S", "the street"),
                      CliOption::Value("plz", "P", "the postal code, at most 6 digits"),
                      CliOption::Value("ort", "O", "the town"), CliOption::Value("tel", "T", "the telephone number"),
                      CliOption::Value("fax", "F", "the fax number")},
          .run = Add},
         {.name = "import",
          .usage = "addresses import FILE.tvd [--id ID]...",
          .description = "import the customers of a job database into the address book",
          .arguments = {kJobDatabaseOfCustomers},
          .options = {CliOption::Value("id", "ID", "only this customer (may be given several times)").Repeated()},
          .run = Import},
         {.name = "export",
          .usage = "addresses export OUT.csv [--separator S] [--force]",
          .description = "write the address book as a CSV file",
          .arguments = {{"OUT.csv", "the CSV file to write", "*.csv"}},
          .options = {kSeparatorOption, kForceOption},
          .run = Export},
         {.name = "import-csv",
          .usage = "addresses import-csv FILE.csv [--separator S] [--dry-run]",
          .description = "add the addresses of a CSV file that the address book lacks",
          .arguments = {{"FILE.csv", "the CSV file to read", "*.csv"}},
          .options = {kSeparatorOption, CliOption::Switch("dry-run", "only list what would be added and skipped")},
          .run = ImportCsv}}}};
// Registers assign as a top-level command; its three positional arguments are positional[0] to
// positional[2] in Assign.
const CliCommand::Add kAssign{
    {.name = "assign",
     .usage = "assign FILE.tvd HEADER_ID USER_ID [--comment TEXT] [--result ok|bad|unknown]",
     .description = "give a series its customer, comment and result",
     .arguments = {kJobDatabaseArgument, kHeaderIdArgument, {"USER_ID", "the customer's id in the address book"}},
     .options = {CliOption::Value("comment", "TEXT", "the series' comment"),
                 CliOption::Value("result", "ok|bad|unknown", "the series' result")},
     .run = Assign}};
} // namespace
