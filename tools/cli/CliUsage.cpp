/*
 * Builds tamvik-cli's help texts and the hint for a misspelt command. Commands are listed in name
 * order through SortedCommands, in two-column rows whose left column is padded to the widest
 * entry. CommandHelp gives its arguments and options one shared width, so both sections line up.
 * EditDistance and NearestName find the command name that a mistyped one was most likely meant to
 * be. The program name is read each time a help text is built, so SetProgramName has to come
 * before any help is made.
 */
#include "CliUsage.h"

#include <algorithm>
#include <vector>

namespace {
QString programName = QStringLiteral("tamvik-cli");

using TRows = QList<std::pair<QString, QString>>;

qsizetype Width(const TRows& rows) {
    qsizetype width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    return width;
}

// Rows of a help section: the left column padded to `width`, then the description.
QString Rows(const TRows& rows, qsizetype width) {
    QString text;
    for (const auto& [left, description] : rows)
        text += QStringLiteral("  %1  %2\n").arg(left, -int(width)).arg(description);
    return text;
}

QString CommandList(const std::vector<CliCommand>& commands) {
    TRows rows;
    for (const CliCommand* c : SortedCommands(commands))
        rows.append({QString::fromUtf8(c->name), QString::fromUtf8(c->description)});
    return Rows(rows, Width(rows));
}
} // namespace

QString ProgramName() { return programName; }
void SetProgramName(const QString& name) { programName = name; }

std::vector<const CliCommand*> SortedCommands(const std::vector<CliCommand>& commands) {
    std::vector<const CliCommand*> sorted;
    for (const CliCommand& c : commands)
        sorted.push_back(&c);
    // qstrcmp compares bytes, so the order is byte order. The returned pointers point into
    // `commands`, which must outlive the result.
    std::sort(sorted.begin(), sorted.end(),
              [](const CliCommand* a, const CliCommand* b) { return qstrcmp(a->name, b->name) < 0; });
    return sorted;
}

QStringList CommandNames(const std::vector<CliCommand>& commands) {
    QStringList names;
    for (const CliCommand* c : SortedCommands(commands))
        names << QString::fromUtf8(c->name);
    return names;
}

// The match is exact and case-sensitive; when two commands share a name, the first one wins.
const CliCommand* FindCommand(const std::vector<CliCommand>& commands, const QString& name) {
    for (const CliCommand& c : commands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString ProgramHelp() {
    return QStringLiteral("Usage: %1 COMMAND [ARGUMENTS]\n"
                          "Headless access to Tamvik's job databases, reports and instrument.\n\n"
                          "Commands:\n")
               .arg(programName) +
           CommandList(CliCommand::All()) +
           QStringLiteral("\nOptions:\n"
                          "  -h, --help    show this help and exit\n"
                          "  --version     show the version and exit\n\n"
                          "\"%1 COMMAND --help\" shows the arguments of a command.\n")
               .arg(programName);
}

QString GroupHelp(const QString& path, const CliCommand& group) {
    return QStringLiteral("Usage: %1 %2\n%3\n\nCommands:\n")
               .arg(programName, QString::fromUtf8(group.usage), QString::fromUtf8(group.description)) +
           CommandList(group.subcommands) +
           QStringLiteral("\n\"%1 %2 COMMAND --help\" shows the arguments of a command.\n").arg(programName, path);
}

QString CommandHelp(const CliCommand& command) {
    QString text = QStringLiteral("Usage: %1 %2\n%3\n")
                       .arg(programName, QString::fromUtf8(command.usage), QString::fromUtf8(command.description));
    TRows arguments;
    for (const CliArgument& a : command.arguments)
        arguments.append({QString::fromUtf8(a.name), QString::fromUtf8(a.description)});
    TRows options;
    for (const CliOption& o : command.options) {
        QString left = QStringLiteral("--") + QString::fromUtf8(o.name);
        if (o.valueName)
            left += QLatin1Char(' ') + QString::fromUtf8(o.valueName);
        options.append({left, QString::fromUtf8(o.description)});
    }
    // Every command gets the help row, and it counts toward the shared width too.
    options.append({QStringLiteral("-h, --help"), QStringLiteral("show this help and exit")});
    // One column for both sections.
    const qsizetype width = std::max(Width(arguments), Width(options));
    if (!arguments.isEmpty())
        text += QStringLiteral("\nArguments:\n") + Rows(arguments, width);
    return text + QStringLiteral("\nOptions:\n") + Rows(options, width);
}

int EditDistance(const QString& a, const QString& b) {
    // Levenshtein distance kept in a single row: after outer step i, row[j] is the distance from
    // the first i characters of `a` to the first j of `b`. For example, "decod" to "decode" is 1
    // (one insert).
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // `diagonal` keeps the value of the previous row at j-1 before it is overwritten, which is
        // the cost of the replace-or-keep step.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

QString NearestName(const QString& typed, const QStringList& names) {
    QString best;
    int bestDistance = 0;
    for (const QString& name : names) {
        // Only `typed` is lowered, so each capital letter in a name costs an edit.
        const int distance = EditDistance(typed.toLower(), name);
        // "evalute" against "evaluate" has distance 1, and 1*3 = 3 <= 8, so it is near. "ev" has
        // distance 6 and 18 > 8, but as a prefix of two or more characters it is still near.
        const bool near = distance * 3 <= std::max(typed.size(), name.size()) ||
                          (typed.size() >= 2 && name.startsWith(typed, Qt::CaseInsensitive));
        // The strict < keeps the earliest of equally near names, so in a tie the order of `names`
        // decides. The check on an empty `best` lets the first near name in whatever its distance.
        if (near && (best.isEmpty() || distance < bestDistance)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}
