#pragma once
#include <QStringList>
#include <functional>
#include <vector>

// One subcommand of tamvik-cli. Each source file registers its subcommands with a static
// CliCommand::Add object. `run` gets the arguments after the subcommand's name and returns the
// exit status; failures are reported on standard error with the program's own messages.
// `usage` is the syntax after "tamvik-cli ", `description` one line of what the command does;
// both show in the program's and the command's --help.
struct CliCommand {
    const char* name;
    const char* usage;
    const char* description;
    std::function<int(const QStringList& args)> run;
    // Commands that draw (reports to PDF) need fonts, hence a GUI application; it runs on the
    // offscreen platform unless QT_QPA_PLATFORM names another.
    bool paints = false;
    // Commands that draw the charts need the widget library (the charts are widgets, drawn off
    // screen); they imply `paints`.
    bool charts = false;

    static std::vector<CliCommand>& All();
    struct Add {
        explicit Add(CliCommand command) { All().push_back(std::move(command)); }
    };
};
