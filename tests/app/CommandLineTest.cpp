// The command-line conventions of tamvik-cli and tamvik-devsim: help, version, a misspelt command
// and usage errors, checked on the programs themselves.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

namespace {
struct RunResult {
    int status = -1;
    QString out;
    QString err;
};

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

void PrintTo(const Case& c, std::ostream* os) { *os << c.program << ' ' << c.args.join(' ').toStdString(); }

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersAsTheConventionsSay) {
    const Case& c = GetParam();
    const QString program =
        QString::fromUtf8(c.program) == "cli" ? QStringLiteral(TAMVIK_CLI_PATH) : QStringLiteral(TAMVIK_DEVSIM_PATH);
    const RunResult result = RunProgram(program, c.args);
    EXPECT_EQ(result.status, c.status) << result.err.toStdString();
    const QString outText = QString::fromUtf8(c.out);
    EXPECT_TRUE(outText.isEmpty() ? result.out.isEmpty() : result.out.contains(outText)) << result.out.toStdString();
    const QString errText = QString::fromUtf8(c.err);
    EXPECT_TRUE(errText.isEmpty() ? result.err.isEmpty() : result.err.contains(errText)) << result.err.toStdString();
    // Every text the programs print ends its last line.
    for (const QString& text : {result.out, result.err})
        EXPECT_TRUE(text.isEmpty() || text.endsWith('\n')) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    testing::Values(Case{"cli", {"--help"}, 0, "Usage: tamvik-cli COMMAND", ""}, Case{"cli", {"-h"}, 0, "  info", ""},
                    Case{"cli", {"--version"}, 0, "2.4.1.45\n", ""},
                    Case{"cli", {}, 2, "", "Usage: tamvik-cli COMMAND"},
                    Case{"cli", {"--frobnicate"}, 2, "", "Usage: tamvik-cli COMMAND"},
                    Case{"cli", {"infoo", "x.tvd"}, 2, "", "did you mean \"info\"?"},
                    Case{"cli", {"reprot"}, 2, "", "did you mean \"report\"?"},
                    Case{"cli", {"zzzzzzzz"}, 2, "", "unknown command \"zzzzzzzz\"\n"},
                    Case{"cli", {"info", "--help"}, 0, "Usage: tamvik-cli info FILE.tvd\nprint the version", ""},
                    Case{"cli", {"report", "-h"}, 0, "Usage: tamvik-cli report FILE.tvd HEADER_ID", ""},
                    Case{"cli", {"info"}, 2, "", "usage: tamvik-cli info"},
                    Case{"devsim", {"--help"}, 0, "Usage: tamvik-devsim", ""},
                    Case{"devsim", {"-h"}, 0, "frameReply\n", ""}, Case{"devsim", {"--version"}, 0, "2.4.1.45\n", ""},
                    Case{"devsim", {"--baud", "x"}, 2, "", "Usage: tamvik-devsim"},
                    Case{"devsim", {"--bogus"}, 2, "", "Usage: tamvik-devsim"}));

TEST(CommandLineList, ShowsEveryUserCommandWithItsDescriptionAndNoTestCommand) {
    const RunResult result = RunProgram(QStringLiteral(TAMVIK_CLI_PATH), {"--help"});
    for (const char* command :
         {"addresses", "assign", "chart", "decode", "devices", "evaluate", "help-check", "info", "list", "new",
          "overview", "receive", "receive-image", "report", "send-ident", "store", "tree", "upgrade"})
        EXPECT_TRUE(result.out.contains(QStringLiteral("\n  %1 ").arg(command))) << command;
    EXPECT_FALSE(result.out.contains("test-hold"));
    EXPECT_FALSE(result.out.contains("test-save-loop"));
}
} // namespace
