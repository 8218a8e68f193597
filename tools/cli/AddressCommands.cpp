// tamvik-cli addresses and assign: the address book (list, add, import from a job database) and
// the assignment of a customer to a series as the header editing dialog does it on "&OK".
#include "CliCommand.h"
#include "CliJobDatabase.h"
#include "CliOutput.h"
#include "JsonOut.h"
#include "ReadOnlyCopy.h"

#include "addressbook/AddressBook.h"
#include "addressbook/AddressCsv.h"
#include "addressbook/CustomerId.h"
#include "addressbook/CustomerImport.h"
#include "browser/HeaderEdit.h"
#include "common/SettingsStore.h"

#include <QFile>
#include <QTextStream>

#include <map>

namespace {
using namespace CliJobDb;

// Splits the arguments into positional ones and options "--name value"; an option named in
// `repeated` may be given several times. False for an unknown option or one without value.
bool ReadArgs(const QStringList& args, const QStringList& names, QStringList& positional,
              std::multimap<QString, QString>& options, const QStringList& repeated = {}) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--"))) {
            if (!names.contains(args[i]) || i + 1 >= args.size())
                return false;
            if (options.count(args[i]) && !repeated.contains(args[i]))
                return false;
            options.emplace(args[i], args[i + 1]);
            ++i;
        } else {
            positional << args[i];
        }
    }
    return true;
}

QString Option(const std::multimap<QString, QString>& options, const char* name) {
    auto it = options.find(QLatin1String(name));
    return it == options.end() ? QString() : it->second;
}

// A cell shows one line; tabs and line breaks would break the columns of the listing.
QString OneLine(QString text) {
    for (QChar& ch : text)
        if (ch == u'\t' || ch == u'\n' || ch == u'\r')
            ch = u' ';
    return text;
}

int List(const QStringList& args) {
    QStringList positional;
    std::multimap<QString, QString> options;
    if (!ReadArgs(args, {QStringLiteral("--sort")}, positional, options) || !positional.isEmpty())
        return UsageFail(QStringLiteral("usage: tamvik-cli addresses list [--sort \"name,ort DESC\"]"));
    TAddressBook book;
    book.SetOrder(ParseAddressOrder(Option(options, "--sort")));
    QTextStream out(stdout);
    for (int row = 0; row < book.RowCount(); ++row) {
        const TAddress a = book.Address(row);
        out << QStringList{a.userId, a.name, a.street, a.plz, a.ort, a.telephon, a.fax}
                   .replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "))
                   .join(QLatin1Char('\t'))
            << '\n';
    }
    return 0;
}

int Add(const QStringList& args) {
    QStringList positional;
    std::multimap<QString, QString> options;
    const QStringList names = {QStringLiteral("--street"), QStringLiteral("--plz"), QStringLiteral("--ort"),
                               QStringLiteral("--tel"), QStringLiteral("--fax")};
    if (!ReadArgs(args, names, positional, options) || positional.size() != 1)
        return UsageFail(QStringLiteral(
            "usage: tamvik-cli addresses add NAME [--street S] [--plz P] [--ort O] [--tel T] [--fax F]"));
    const QString plz = Option(options, "--plz");
    if (plz.size() > 6 || !std::all_of(plz.begin(), plz.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return Fail(QStringLiteral("the postal code takes at most 6 digits: %1").arg(plz));
    TAddressBook book;
    book.Append();
    book.SetValue(QStringLiteral("name"), OneLine(positional[0]));
    const std::pair<const char*, const char*> fields[] = {
        {"--street", "street"}, {"--plz", "PLZ"}, {"--ort", "ort"}, {"--tel", "telephon"}, {"--fax", "fax"}};
    for (const auto& [option, field] : fields)
        if (options.count(QLatin1String(option)))
            book.SetValue(QLatin1String(field), OneLine(Option(options, option)));
    const QString id = book.Value(QStringLiteral("user_id")).toString();
    book.PostEntry();
    QTextStream(stdout) << id << '\n';
    return 0;
}

int Import(const QStringList& args) {
    QStringList positional;
    std::multimap<QString, QString> options;
    if (!ReadArgs(args, {QStringLiteral("--id")}, positional, options, {QStringLiteral("--id")}) ||
        positional.size() != 1)
        return UsageFail(QStringLiteral("usage: tamvik-cli addresses import FILE.tvd [--id ID]..."));
    ReadOnlyCopy copy(Absolute(positional[0]));
    DbQuery source(&copy.Connection(), ImportSourceQueryLines());
    source.Open();
    QList<int> rows;
    const int idField = source.FieldIndex(QStringLiteral("user_id"));
    if (!options.count(QStringLiteral("--id"))) {
        for (int row = 0; row < source.RecordCount(); ++row)
            rows << row;
    }
    for (auto [it, end] = options.equal_range(QStringLiteral("--id")); it != end; ++it) {
        int found = -1;
        for (int row = 0; row < source.RecordCount() && found < 0; ++row)
            if (source.Value(row, idField).toString().compare(it->second, Qt::CaseInsensitive) == 0)
                found = row;
        if (found < 0)
            return Fail(QStringLiteral("no customer with the id %1 in %2").arg(it->second, positional[0]));
        rows << found;
    }
    TAddressBook book;
    DbTransaction transaction(book.Connection());
    DbCommand command(book.Connection());
    const TImportCount count = CopyCustomerRows(command, source, rows);
    transaction.Commit();
    QTextStream(stdout)
        << JsonOut::Object().AddNumber("added", count.added).AddNumber("skipped", count.skipped).ToString() << '\n';
    return 0;
}

int Export(const QStringList& args) {
    QStringList positional;
    std::multimap<QString, QString> options;
    const bool force = args.contains(QStringLiteral("--force"));
    QStringList rest = args;
    rest.removeAll(QStringLiteral("--force"));
    if (!ReadArgs(rest, {QStringLiteral("--separator")}, positional, options) || positional.size() != 1)
        return UsageFail(QStringLiteral("usage: tamvik-cli addresses export OUT.csv [--separator S] [--force]"));
    const TCsvFormat format = TCsvFormat::WithOverrides(Option(options, "--separator"), QString());
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, Absolute(positional[0]), {TAddressBook::DefaultPath()}, force))
        return status;
    TAddressBook book;
    if (const int status = WriteOutput(*out, AddressBookCsv(book, format.separator)))
        return status;
    QTextStream(stdout) << positional[0] << ": " << book.RowCount() << " customers\n";
    return 0;
}

// Shows what the file adds and skips, then adds it (unless --dry-run); a malformed file adds nothing.
int ImportCsv(const QStringList& args) {
    QStringList positional;
    std::multimap<QString, QString> options;
    const bool dryRun = args.contains(QStringLiteral("--dry-run"));
    QStringList rest = args;
    rest.removeAll(QStringLiteral("--dry-run"));
    if (!ReadArgs(rest, {QStringLiteral("--separator")}, positional, options) || positional.size() != 1)
        return UsageFail(QStringLiteral("usage: tamvik-cli addresses import-csv FILE.csv [--separator S] [--dry-run]"));
    const TCsvFormat format = TCsvFormat::WithOverrides(Option(options, "--separator"), QString());
    QFile file(positional[0]);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: %2").arg(positional[0], file.errorString()));
    const QByteArray bytes = file.readAll();
    TAddressBook book;
    const TAddressImportPlan plan = PlanAddressImport(book.Connection(), bytes, format.separator);
    QTextStream out(stdout);
    for (const TAddress& a : plan.added)
        out << "add\t" << a.userId << '\t' << OneLine(a.name) << '\n';
    for (const TAddress& a : plan.skipped)
        out << "skip\t" << a.userId << '\t' << OneLine(a.name) << '\n';
    const TImportCount count = dryRun ? TImportCount{0, 0} : ApplyAddressImport(book.Connection(), plan);
    out << JsonOut::Object().AddNumber("added", count.added).AddNumber("skipped", dryRun ? 0 : count.skipped).ToString()
        << '\n';
    return 0;
}

int Addresses(const QStringList& args) {
    const QString sub = args.value(0);
    try {
        if (sub == QLatin1String("list"))
            return List(args.mid(1));
        if (sub == QLatin1String("add"))
            return Add(args.mid(1));
        if (sub == QLatin1String("import"))
            return Import(args.mid(1));
        if (sub == QLatin1String("export"))
            return Export(args.mid(1));
        if (sub == QLatin1String("import-csv"))
            return ImportCsv(args.mid(1));
    } catch (const EAppError& e) {
        return Fail(e.message());
    }
    return UsageFail(QStringLiteral("usage: tamvik-cli addresses list|add|import|export|import-csv ..."));
}

int Assign(const QStringList& args) {
    QStringList positional;
    std::multimap<QString, QString> options;
    if (!ReadArgs(args, {QStringLiteral("--comment"), QStringLiteral("--result")}, positional, options) ||
        positional.size() != 3)
        return UsageFail(QStringLiteral(
            "usage: tamvik-cli assign FILE.tvd HEADER_ID USER_ID [--comment TEXT] [--result ok|bad|unknown]"));
    std::optional<int> result;
    if (options.count(QStringLiteral("--result"))) {
        static const std::map<QString, int> results = {{QStringLiteral("ok"), ResultOk},
                                                       {QStringLiteral("bad"), ResultBad},
                                                       {QStringLiteral("unknown"), ResultUnknown}};
        auto it = results.find(Option(options, "--result"));
        if (it == results.end())
            return Fail(QStringLiteral("--result takes ok, bad or unknown"));
        result = it->second;
    }
    std::optional<QString> comment;
    if (options.count(QStringLiteral("--comment")))
        comment = Option(options, "--comment");
    bool headerIdOk = false;
    positional[1].toLongLong(&headerIdOk);
    if (!headerIdOk)
        return Fail(QStringLiteral("HEADER_ID is a number: %1").arg(positional[1]));

    std::unique_ptr<TAddressBook> book;
    try {
        book = std::make_unique<TAddressBook>();
    } catch (const EAppError& e) {
        return Fail(e.message());
    }
    CliPrompts prompts;
    TJobDatabaseHost host;
    SettingsStore settings;
    auto db = OpenFile(Absolute(positional[0]), prompts, host, settings);
    if (!db)
        return 1;
    try {
        AssignCustomer(*db->Connection(), book.get(), positional[1], positional[2], comment, result);
    } catch (const EAppError& e) {
        db->SetModified(false);
        db->TryClose();
        return Fail(e.message());
    }
    db->SetModified(true);
    return SaveAndClose(*db) ? 0 : 1;
}

const CliCommand::Add kAddresses{
    {"addresses",
     "addresses list [--sort \"name,ort DESC\"] | add NAME [--street S] [--plz P] "
     "[--ort O] [--tel T] [--fax F] | import FILE.tvd [--id ID]... | export OUT.csv [--separator S] [--force] "
     "| import-csv FILE.csv [--separator S] [--dry-run]",
     "list, add to, import into or export the address book", Addresses}};
const CliCommand::Add kAssign{{"assign", "assign FILE.tvd HEADER_ID USER_ID [--comment TEXT] [--result ok|bad|unknown]",
                               "give a series its customer, comment and result", Assign}};
} // namespace
