/*
 * Computes completion candidates from the command registry. CompletionWords walks the typed words
 * through commands and groups as the parser does. CommandWords then decides from the last two or
 * three words whether an option's value, an option name or a positional argument's file pattern is
 * wanted. File and folder candidates come back as one "@files PATTERN" or "@dirs" line for the
 * shell to expand.
 */
#include "CliCompletion.h"
#include "CliCommand.h"
#include "CliUsage.h"

namespace {
const CliOption* FindOption(const CliCommand& command, const QString& word) {
    if (!word.startsWith(QLatin1String("--")))
        return nullptr;
    for (const CliOption& o : command.options)
        if (word.mid(2) == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// No pattern gives no candidates; "/" asks for folders; anything else is passed on as a file
// pattern.
QStringList Files(const char* files) {
    if (!files)
        return {};
    if (qstrcmp(files, "/") == 0)
        return {QStringLiteral("@dirs")};
    return {QStringLiteral("@files ") + QString::fromUtf8(files)};
}

QStringList Options(const CliCommand& command) {
    QStringList names;
    for (const CliOption& o : command.options)
        names << QStringLiteral("--") + QString::fromUtf8(o.name);
    return names << QStringLiteral("--help");
}

// The value of an option: file names, or the values its value name lists.
QStringList OptionValues(const CliOption& option) {
    if (option.files)
        return Files(option.files);
    const QString valueName = QString::fromUtf8(option.valueName);
    // Example: "ok|bad|unknown" gives three words. A plain value name such as "OUT" gives none,
    // since it lists no values.
    return valueName.contains(QLatin1Char('|')) ? valueName.split(QLatin1Char('|')) : QStringList();
}

// The words of a command's own part of the line; the last one is being typed.
QStringList CommandWords(const CliCommand& command, const QStringList& words) {
    const QString current = words.last();
    const QString previous = words.size() >= 2 ? words[words.size() - 2] : QString();
    // "--name VALUE", "--name=VALUE" (the shell splits at "=": "--name", "=", "VALUE").
    if (const CliOption* o = FindOption(command, previous); o && o->valueName)
        return OptionValues(*o);
    if (previous == QLatin1String("=") && words.size() >= 3)
        if (const CliOption* o = FindOption(command, words[words.size() - 3]); o && o->valueName)
            return OptionValues(*o);
    if (current.startsWith(QLatin1Char('-')))
        return Options(command);
    // The argument this word is: the words before it that are neither options nor their values.
    qsizetype argument = 0;
    bool onlyArguments = false;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const QString& word = words[i];
        // After "--", every word counts as an argument, even one that starts with a dash.
        if (!onlyArguments && word == QLatin1String("--")) {
            onlyArguments = true;
        } else if (!onlyArguments && word.startsWith(QLatin1Char('-'))) {
            const CliOption* o = FindOption(command, word);
            // The value is skipped only when it is not the word being typed; that case was
            // answered above.
            if (o && o->valueName && i + 2 < words.size())
                i += words[i + 1] == QLatin1String("=") ? 2 : 1;
        } else {
            ++argument;
        }
    }
    if (argument < qsizetype(command.arguments.size()) && command.arguments[argument].files)
        return Files(command.arguments[argument].files);
    return Options(command);
}
} // namespace

QStringList CompletionWords(const QStringList& typed) {
    // An empty line is treated as one empty word being typed, so all command names are offered.
    QStringList words = typed.isEmpty() ? QStringList{QString()} : typed;
    const std::vector<CliCommand>* commands = &CliCommand::All();
    QStringList options = {QStringLiteral("--help"), QStringLiteral("--version")};
    for (;;) {
        if (words.size() == 1)
            return words.first().startsWith(QLatin1Char('-')) ? options : CommandNames(*commands);
        const CliCommand* command = FindCommand(*commands, words.first());
        // An unknown command word gives no candidates.
        if (!command)
            return {};
        words.removeFirst();
        if (command->subcommands.empty())
            return CommandWords(*command, words);
        commands = &command->subcommands;
        // Inside a group only --help is offered, since --version belongs to the program alone.
        options = {QStringLiteral("--help")};
    }
}
