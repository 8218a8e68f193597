// tamvik-cli tree and list: the series tree and the header grid of a job database as its window
// shows them, read through a held working copy.
#include "CliCommand.h"
#include "CliListing.h"
#include "ReadOnlyCopy.h"
#include "TabLines.h"

#include "browser/HeaderGrid.h"
#include "browser/SeriesTree.h"
#include "jobdb/JobDatabase.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
// Prints depth first, two spaces of indent per level, so each child line comes right after its
// parent and before the parent's next sibling. A node at level 2 is indented four spaces.
void PrintNodes(QTextStream& out, const std::vector<std::unique_ptr<TSeriesNode>>& nodes, int level) {
    for (const auto& node : nodes) {
        out << QString(level * 2, QLatin1Char(' ')) << node->Text << '\n';
        PrintNodes(out, node->Children, level + 1);
    }
}

// Any EAppError from opening the copy, from the order option or from the query ends up as its
// message on standard error with exit status 1.
int Tree(const QCommandLineParser& args) {
    QTextStream err(stderr);
    try {
        TSeriesTree tree;
        // The order is set only when the option is given; otherwise the tree keeps its own
        // grouping. It is set before Rebuild, so the tree is built once, in that order.
        if (args.isSet(QStringLiteral("order")))
            tree.SetOrder(ParseGroupOrder(args.value(QStringLiteral("order"))));
        // Argument 0 is always present, because the frame checks the argument count before `run`.
        // The path is made absolute before the copy is taken.
        ReadOnlyCopy copy(QFileInfo(args.positionalArguments()[0]).absoluteFilePath());
        // The query must have the copy's connection before Rebuild reads through it. The copy
        // stays open until the tree has been printed.
        tree.TreeQuery.SetConnection(&copy.Connection());
        tree.Rebuild(QString());
        QTextStream out(stdout);
        PrintNodes(out, tree.TopLevel(), 0);
        return 0;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

// Opens the whole results and PrufParams tables and the header query, which is narrowed and sorted
// by --node, --sort and --order (empty when not given). It then prints the grid as tab-separated
// lines: the column titles first, then one line per row.
int List(const QCommandLineParser& args) {
    QTextStream err(stderr);
    try {
        ReadOnlyCopy copy(QFileInfo(args.positionalArguments()[0]).absoluteFilePath());
        DbQuery results(&copy.Connection(), {QStringLiteral("select * from results")});
        DbQuery prufParams(&copy.Connection(), {QStringLiteral("select * from PrufParams")});
        DbQuery headers(&copy.Connection(), HeaderQueryLines());
        // Both lookup queries are opened before the model is built over them, together with the
        // headers.
        results.Open();
        prufParams.Open();
        OpenListedHeaders(copy.Connection(), headers, args.value(QStringLiteral("node")),
                          args.value(QStringLiteral("sort")), args.value(QStringLiteral("order")));
        THeaderGridModel model(headers, results, prufParams);
        QTextStream out(stdout);
        QStringList line;
        for (int c = 0; c < model.columnCount(); ++c)
            line << model.headerData(c, Qt::Horizontal).toString();
        out << TabLine(line) << '\n';
        // Each cell comes from the model's Text, not from its display data. The reused list is
        // cleared per row so that lines don't accumulate.
        for (int row = 0; row < model.rowCount(); ++row) {
            line.clear();
            for (int c = 0; c < model.columnCount(); ++c)
                line << model.Text(row, c);
            out << TabLine(line) << '\n';
        }
        return 0;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

// Registered at static initialization through CliCommand::Add; the frame finds the command by its
// name.
const CliCommand::Add kTree{{.name = "tree",
                             .usage = "tree FILE.tvd [--order name,date,project]",
                             .description = "print the series tree of a job database",
                             .arguments = {kJobDatabaseArgument},
                             .options = {kGroupOrderOption},
                             .run = Tree}};
const CliCommand::Add kList{
    {.name = "list",
     .usage = "list FILE.tvd [--node \"Összes/Customer/dd.mm.yyyy/Project\"] [--sort \"head_date,name DESC\"] "
              "[--order name,date,project]",
     .description = "print the header grid of a job database",
     .arguments = {kJobDatabaseArgument},
     .options = {kNodeOption, kSortOption, kGroupOrderOption},
     .run = List}};
} // namespace
