// tamvik-cli tree and list: the series tree and the header grid of a job database as its window
// shows them, read through a held working copy.
#include "CliCommand.h"
#include "ReadOnlyCopy.h"

#include "browser/HeaderGrid.h"
#include "browser/SeriesTree.h"
#include "jobdb/JobDatabase.h"

#include <QFileInfo>
#include <QTextStream>

#include <map>

namespace {
// Splits "FILE [--name value]..." into the file and the options; false for anything else.
bool ReadArgs(const QStringList& args, const QStringList& names, QString& file, std::map<QString, QString>& options) {
    for (int i = 0; i < args.size(); ++i) {
        if (names.contains(args[i])) {
            if (i + 1 >= args.size() || options.count(args[i]))
                return false;
            options[args[i]] = args[i + 1];
            ++i;
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            return false;
        }
    }
    return !file.isEmpty();
}

// A cell shows one line; tabs and line breaks would break the columns of the listing.
QString OneLine(QString text) {
    for (QChar& ch : text)
        if (ch == u'\t' || ch == u'\n' || ch == u'\r')
            ch = u' ';
    return text;
}

void PrintNodes(QTextStream& out, const std::vector<std::unique_ptr<TSeriesNode>>& nodes, int level) {
    for (const auto& node : nodes) {
        out << QString(level * 2, QLatin1Char(' ')) << node->Text << '\n';
        PrintNodes(out, node->Children, level + 1);
    }
}

int Tree(const QStringList& args) {
    QTextStream err(stderr);
    QString file;
    std::map<QString, QString> options;
    if (!ReadArgs(args, {QStringLiteral("--order")}, file, options)) {
        err << "usage: tamvik-cli tree FILE.tvd [--order name,date,project]\n";
        return 2;
    }
    try {
        TSeriesTree tree;
        if (options.count(QStringLiteral("--order")))
            tree.SetOrder(ParseGroupOrder(options[QStringLiteral("--order")]));
        ReadOnlyCopy copy(QFileInfo(file).absoluteFilePath());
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

int List(const QStringList& args) {
    QTextStream err(stderr);
    QString file;
    std::map<QString, QString> options;
    if (!ReadArgs(args, {QStringLiteral("--node"), QStringLiteral("--sort"), QStringLiteral("--order")}, file,
                  options)) {
        err << "usage: tamvik-cli list FILE.tvd [--node \"Összes/Customer/dd.mm.yyyy/Project\"] "
               "[--sort \"head_date,name DESC\"] [--order name,date,project]\n";
        return 2;
    }
    try {
        ReadOnlyCopy copy(QFileInfo(file).absoluteFilePath());
        DbQuery results(&copy.Connection(), {QStringLiteral("select * from results")});
        DbQuery prufParams(&copy.Connection(), {QStringLiteral("select * from PrufParams")});
        DbQuery headers(&copy.Connection(), HeaderQueryLines());
        results.Open();
        prufParams.Open();
        OpenListedHeaders(copy.Connection(), headers, options[QStringLiteral("--node")],
                          options[QStringLiteral("--sort")], options[QStringLiteral("--order")]);
        THeaderGridModel model(headers, results, prufParams);
        QTextStream out(stdout);
        QStringList line;
        for (int c = 0; c < model.columnCount(); ++c)
            line << model.headerData(c, Qt::Horizontal).toString();
        out << line.join(QLatin1Char('\t')) << '\n';
        for (int row = 0; row < model.rowCount(); ++row) {
            line.clear();
            for (int c = 0; c < model.columnCount(); ++c)
                line << OneLine(model.Text(row, c));
            out << line.join(QLatin1Char('\t')) << '\n';
        }
        return 0;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

const CliCommand::Add kTree{
    {"tree", "tree FILE.tvd [--order name,date,project]", "print the series tree of a job database", Tree}};
const CliCommand::Add kList{
    {"list", "list FILE.tvd [--node \"Összes/Customer/dd.mm.yyyy/Project\"] [--sort \"head_date,name DESC\"]",
     "print the header grid of a job database", List}};
} // namespace
