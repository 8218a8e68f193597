#pragma once
#include "common/AppError.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// An option of a subcommand: "--name VALUE", or a switch "--name". `files` tells the completion
// what the value is: a pattern of file names ("*.tvd", "*" for any file), "/" for a folder.
struct CliOption {
    const char* name = nullptr;      // without the dashes
    const char* valueName = nullptr; // null for a switch
    const char* description = nullptr;
    const char* files = nullptr;
    bool repeated = false; // may be given more than once
    bool required = false; // must be given, with a value that is not empty

    static constexpr CliOption Value(const char* name, const char* valueName, const char* description) {
        return {name, valueName, description};
    }
    static constexpr CliOption Switch(const char* name, const char* description) {
        return {name, nullptr, description};
    }
    constexpr CliOption Files(const char* pattern) const {
        CliOption o = *this;
        o.files = pattern;
        return o;
    }
    constexpr CliOption Repeated() const {
        CliOption o = *this;
        o.repeated = true;
        return o;
    }
    constexpr CliOption Required() const {
        CliOption o = *this;
        o.required = true;
        return o;
    }
};

// A positional argument of a subcommand; optional ones come last. `files` as for an option.
struct CliArgument {
    const char* name = nullptr;
    const char* description = nullptr;
    const char* files = nullptr;
    bool optional = false;
};

// The argument of most commands.
inline constexpr CliArgument kJobDatabaseArgument{"FILE.tvd", "the job database", "*.tvd"};
// The series of a job database that a command reads.
inline constexpr CliArgument kHeaderIdArgument{"HEADER_ID", "the id of the series (its header id)"};

// One subcommand of tamvik-cli. Each source file registers its subcommands with a static
// CliCommand::Add object. The frame parses the arguments after the subcommand's name with a
// QCommandLineParser that declares `arguments` and `options` (and -h, --help); an unknown option,
// a missing value, an option given twice, a required option missing or the wrong number of
// arguments is a usage error, and so is an ECliUsage thrown by `run`: the message and the
// command's help go to standard error and the exit status is 2. `run` gets the parsed command
// line and returns the exit status; other failures are reported on standard error with the
// program's own messages. `usage` is the syntax after "tamvik-cli ", `description` one line of
// what the command does; both show in the program's and the command's --help.
// A command with `subcommands` is a group ("addresses"): its next word names one of them.
struct CliCommand {
    const char* name = nullptr;
    const char* usage = nullptr;
    const char* description = nullptr;
    std::vector<CliArgument> arguments{};
    std::vector<CliOption> options{};
    std::function<int(const QCommandLineParser& args)> run{};
    // Commands that draw (reports to PDF) need fonts, hence a GUI application; it runs on the
    // offscreen platform unless QT_QPA_PLATFORM names another.
    bool paints = false;
    // Commands that draw the charts need the widget library (the charts are widgets, drawn off
    // screen); they imply `paints`.
    bool charts = false;
    std::vector<CliCommand> subcommands{};

    static std::vector<CliCommand>& All();
    struct Add {
        explicit Add(CliCommand command) { All().push_back(std::move(command)); }
    };
};

// A fault of the command line that a command finds in its arguments (a value out of range, two
// outputs where one is wanted): the frame prints the message with the command's help on standard
// error and exits with 2.
class ECliUsage : public EAppError {
public:
    using EAppError::EAppError;
};

// The series that the argument after the job database names (kHeaderIdArgument); ECliUsage when
// it is no number.
inline qint64 HeaderIdArgument(const QCommandLineParser& args) {
    bool ok = false;
    const QString text = args.positionalArguments().value(1);
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        throw ECliUsage(QStringLiteral("HEADER_ID is a number: %1").arg(text));
    return id;
}
