// The command-line conventions of tamvik-cli and tamvik-devsim: help, version, a misspelt command
// and usage errors, checked on the programs themselves.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

namespace {
// Stays -1 when the program does not end normally, so a crash never matches an expected exit code.
struct RunResult {
    int status = -1;
    QString out;
    QString err;
};

// Closes standard input so a program that reads it sees end of input instead of waiting until the
// 60-second limit.
RunResult RunProgram(const QString& program, const QStringList& args) {
    TChildProcess process;
    process.start(program, args);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

struct Case {
    const char* program;
    QStringList args;
    int status;
    const char* out; // text that standard output contains (empty: nothing is printed there)
    const char* err; // text that standard error contains (empty: nothing is printed there)
};

// Gives googletest a readable label for each case in its failure messages: the program and its
// arguments.
void PrintTo(const Case& c, std::ostream* os) { *os << c.program << ' ' << c.args.join(' ').toStdString(); }

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersAsTheConventionsSay) {
    const Case& c = GetParam();
    // "cli" selects tamvik-cli; every other value selects tamvik-devsim.
    const QString program =
        QString::fromUtf8(c.program) == "cli" ? QStringLiteral(TAMVIK_CLI_PATH) : QStringLiteral(TAMVIK_DEVSIM_PATH);
    const RunResult result = RunProgram(program, c.args);
    EXPECT_EQ(result.status, c.status) << result.err.toStdString();
    const QString outText = QString::fromUtf8(c.out);
    // An empty expectation requires the stream to be empty; otherwise the stream only has to
    // contain the text.
    EXPECT_TRUE(outText.isEmpty() ? result.out.isEmpty() : result.out.contains(outText)) << result.out.toStdString();
    const QString errText = QString::fromUtf8(c.err);
    EXPECT_TRUE(errText.isEmpty() ? result.err.isEmpty() : result.err.contains(errText)) << result.err.toStdString();
    // Every text the programs print ends its last line.
    for (const QString& text : {result.out, result.err})
        EXPECT_TRUE(text.isEmpty() || text.endsWith('\n')) << text.toStdString();
}

// Help and version exit 0 with output on standard output only. Usage errors exit 2 with output on
// standard error only. A near-miss command name gets a "did you mean" suggestion, while a name
// close to none gets a plain "unknown command".
INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    testing::Values(
        Case{"cli", {"--help"}, 0, "Usage: tamvik-cli COMMAND", ""}, Case{"cli", {"-h"}, 0, "  info", ""},
        Case{"cli", {"--version"}, 0, "2.4.1.45\n", ""}, Case{"cli", {}, 2, "", "Usage: tamvik-cli COMMAND"},
        Case{"cli", {"--frobnicate"}, 2, "", "Usage: tamvik-cli COMMAND"},
        Case{"cli", {"infoo", "x.tvd"}, 2, "", "did you mean \"info\"?"},
        Case{"cli", {"reprot"}, 2, "", "did you mean \"report\"?"},
        Case{"cli", {"zzzzzzzz"}, 2, "", "unknown command \"zzzzzzzz\"\n"},
        Case{"cli", {"info", "--help"}, 0, "Usage: tamvik-cli info FILE.tvd\nprint the version", ""},
        Case{"cli", {"report", "-h"}, 0, "Usage: tamvik-cli report FILE.tvd HEADER_ID", ""},
        Case{"cli", {"info"}, 2, "", "tamvik-cli info: missing argument FILE.tvd\n\nUsage: tamvik-cli info"},
        Case{"cli", {"info", "x.tvd", "--help-all"}, 0, "Usage: tamvik-cli info FILE.tvd", ""},
        Case{"cli", {"evaluate", "x.tvd", "1", "2"}, 2, "", "unexpected argument \"2\""},
        Case{"cli", {"tree", "x.tvd", "--order"}, 2, "", "Missing value after '--order'"},
        Case{"cli", {"list", "x.tvd", "--sort", "name", "--sort", "ort"}, 2, "", "--sort is given more"},
        Case{"cli", {"report", "x.tvd", "1"}, 2, "", "--pdf OUT.pdf is missing"},
        Case{"cli", {"report", "x.tvd", "1", "--pdf", ""}, 2, "", "--pdf OUT.pdf is missing"},
        Case{"cli", {"chart", "x.tvd", "one", "--svg", "o.svg"}, 2, "", "HEADER_ID is a number"},
        Case{"cli", {"receive-image", "--serial", "", "o.bin"}, 2, "", "--serial takes"},
        Case{"cli", {"addresses"}, 2, "", "no command given\n\nUsage: tamvik-cli addresses COMMAND"},
        Case{"cli", {"addresses", "-h"}, 0, "\n  import-csv  add the addresses", ""},
        Case{"cli", {"addresses", "lst"}, 2, "", "did you mean \"list\"?"},
        Case{"cli", {"addresses", "--sort"}, 2, "", "unknown option \"--sort\""},
        // A separator or decimal sign that is no single character is a usage error, found
        // before any file is touched.
        Case{"cli", {"addresses", "export", "o.csv", "--separator", ";;"}, 2, "", "separator"},
        Case{"cli", {"addresses", "import-csv", "in.csv", "--separator", "\""}, 2, "", "separator"},
        Case{"cli", {"export", "x.tvd", "1", "--csv", "o.csv", "--decimal", ",,"}, 2, "", "decimal"},
        Case{"cli",
             {"overview", "x.tvd", "--csv", "o.csv", "--separator", ";", "--decimal", ";"},
             2,
             "",
             "Usage: tamvik-cli overview"},
        Case{"devsim", {"--help"}, 0, "Usage: tamvik-devsim", ""}, Case{"devsim", {"-h"}, 0, "frameReply\n", ""},
        Case{"devsim", {"--version"}, 0, "2.4.1.45\n", ""},
        Case{"devsim", {"--baud", "x"}, 2, "", "Usage: tamvik-devsim"},
        Case{"devsim", {"--bogus"}, 2, "", "Usage: tamvik-devsim"}));

// Every command's help lists each of its options with its value, and an option it does not know
// is a usage error with that help on standard error.
struct CommandOptions {
    QStringList command;
    QStringList options; // as the help shows them
};

void PrintTo(const CommandOptions& c, std::ostream* os) { *os << c.command.join(' ').toStdString(); }

class CommandHelp : public testing::TestWithParam<CommandOptions> {};

TEST_P(CommandHelp, ListsEveryOptionAndRefusesAnUnknownOne) {
    const CommandOptions& c = GetParam();
    const QString usage = QStringLiteral("Usage: tamvik-cli %1").arg(c.command.join(' '));
    RunResult result = RunProgram(QStringLiteral(TAMVIK_CLI_PATH), c.command + QStringList{"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.startsWith(usage)) << result.out.toStdString();
    // Each option must start a line indented by two spaces and be followed by two spaces, so its
    // value name, as in "--sort ORDER", must be shown exactly; "-h, --help" is expected in every
    // command's help.
    for (const QString& option : c.options + QStringList{"-h, --help"})
        EXPECT_TRUE(result.out.contains(QStringLiteral("\n  %1  ").arg(option))) << option.toStdString();
    EXPECT_TRUE(result.err.isEmpty());

    // An unknown option gives exit 2, nothing on standard output, and on standard error the
    // command prefix, the message, a blank line and then the full usage.
    result = RunProgram(QStringLiteral(TAMVIK_CLI_PATH), c.command + QStringList{"--no-such-option"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.startsWith(
        QStringLiteral("tamvik-cli %1: Unknown option 'no-such-option'.\n\n%2").arg(c.command.join(' '), usage)))
        << result.err.toStdString();
}

// Group commands such as addresses appear only through their subcommands; HoldsEveryCommand checks
// this table against the program's own listing.
const std::vector<CommandOptions> kCommands = {
    CommandOptions{{"addresses", "list"}, {"--sort ORDER"}},
    CommandOptions{{"addresses", "add"}, {"--street S", "--plz P", "--ort O", "--tel T", "--fax F"}},
    CommandOptions{{"addresses", "import"}, {"--id ID"}},
    CommandOptions{{"addresses", "export"}, {"--separator S", "--force"}},
    CommandOptions{{"addresses", "import-csv"}, {"--separator S", "--dry-run"}},
    CommandOptions{{"assign"}, {"--comment TEXT", "--result ok|bad|unknown"}},
    CommandOptions{{"chart"}, {"--svg OUT", "--png OUT", "--width W", "--height H", "--force"}},
    CommandOptions{{"decode"}, {}},
    CommandOptions{{"devices"}, {}},
    CommandOptions{{"evaluate"}, {}},
    CommandOptions{{"export"}, {"--csv OUT.csv", "--separator S", "--decimal D", "--force"}},
    CommandOptions{{"help-check"}, {}},
    CommandOptions{{"info"}, {}},
    CommandOptions{{"list"}, {"--node PATH", "--sort ORDER", "--order name,date,project"}},
    CommandOptions{{"new"}, {"--force"}},
    CommandOptions{{"overview"},
                   {"--node PATH", "--sort ORDER", "--order name,date,project", "--pdf OUT.pdf", "--csv OUT.csv",
                    "--separator S", "--decimal D", "--force"}},
    CommandOptions{{"receive"}, {"--serial S", "--new"}},
    CommandOptions{{"receive-image"}, {"--serial S", "--force"}},
    CommandOptions{{"report"}, {"--pdf OUT.pdf", "--logo FILE", "--force"}},
    CommandOptions{{"send-ident"}, {"--serial S"}},
    CommandOptions{{"store"}, {}},
    CommandOptions{{"tree"}, {"--order name,date,project"}},
    CommandOptions{{"upgrade"}, {}}};

INSTANTIATE_TEST_SUITE_P(Commands, CommandHelp, testing::ValuesIn(kCommands));

// The commands of a --help text, as its "Commands:" section lists them.
QStringList ListedCommands(const QString& help) {
    QStringList names;
    // Takes the text after the first "Commands:" line up to the next blank line. For "Commands:\n
    // info  print\n  list  show\n\n" it yields {"info", "list"}; a help without that section
    // yields an empty list.
    const QString section = help.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    for (const QString& line : section.split('\n', Qt::SkipEmptyParts))
        names << line.trimmed().section(' ', 0, 0);
    return names;
}

// The table above holds every command the program lists, so that a new one cannot go untested.
TEST(CommandHelpTable, HoldsEveryCommand) {
    QStringList listed;
    // A command whose own help has a Commands section is a group and is counted only as "group
    // sub" entries, while any other command is counted by its own name.
    for (const QString& name : ListedCommands(RunProgram(QStringLiteral(TAMVIK_CLI_PATH), {"--help"}).out)) {
        const QString groupHelp = RunProgram(QStringLiteral(TAMVIK_CLI_PATH), {name, "--help"}).out;
        if (!groupHelp.contains(QStringLiteral("\nCommands:\n")))
            listed << name;
        for (const QString& sub : ListedCommands(groupHelp))
            listed << name + ' ' + sub;
    }
    QStringList tested;
    for (const CommandOptions& c : kCommands)
        tested << c.command.join(' ');
    listed.sort();
    tested.sort();
    // Both lists are sorted, so order does not matter, but a duplicate or a missing entry on
    // either side fails the test.
    EXPECT_EQ(listed, tested);
}

TEST(CommandLineList, ShowsEveryUserCommandWithItsDescriptionAndNoTestCommand) {
    const RunResult result = RunProgram(QStringLiteral(TAMVIK_CLI_PATH), {"--help"});
    // Each name must follow a two-space indent and be followed by a space, so a name that is only
    // a prefix of a longer one does not count.
    for (const char* command :
         {"addresses", "assign", "chart", "decode", "devices", "evaluate", "help-check", "info", "list", "new",
          "overview", "receive", "receive-image", "report", "send-ident", "store", "tree", "upgrade"})
        EXPECT_TRUE(result.out.contains(QStringLiteral("\n  %1 ").arg(command))) << command;
    // The test-only commands must not appear in the user's help.
    EXPECT_FALSE(result.out.contains("test-hold"));
    EXPECT_FALSE(result.out.contains("test-save-loop"));
}
} // namespace
