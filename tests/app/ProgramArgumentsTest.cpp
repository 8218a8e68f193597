// The desktop program's command line: one job database, help and version.
#include "app/ProgramArguments.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

namespace {
using TAction = TProgramArguments::TAction;

// Holds one command line. `file` is the expected file name, or "" when none is expected. The text
// is read as UTF-8.
struct ArgumentsCase {
    QStringList arguments; // after the program name
    TAction action;
    const char* file;
};

// GoogleTest calls PrintTo to name a parameter in failure output. Printing the joined arguments
// shows which command line failed, not a byte dump of the struct.
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.arguments.join(' ').toStdString(); }

class ProgramArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArguments, AreReadAsTheUsageSays) {
    const ArgumentsCase& c = GetParam();
    // The parser is given the whole argument list with the program name first, as the system
    // passes it. The cases list only what comes after the name.
    const TProgramArguments parsed = ParseProgramArguments(QStringList{"tamvik"} + c.arguments);
    EXPECT_EQ(parsed.Action, c.action);
    EXPECT_EQ(parsed.File, QString::fromUtf8(c.file));
    // Error text is present exactly for a usage error and empty for every other action.
    EXPECT_EQ(parsed.ErrorText.isEmpty(), c.action != TAction::UsageError);
}

// Traced through the cases: no argument runs with no file, and one name runs with that file. Two
// names are a usage error, and so is an unknown option. After "--" a leading dash belongs to a
// file name. "--version" and "-h" are found even beside window-system options such as "-platform
// offscreen", or beside a file. When both appear, help wins over version.
INSTANTIATE_TEST_SUITE_P(Lines, ProgramArguments,
                         testing::Values(ArgumentsCase{{}, TAction::Run, ""},
                                         ArgumentsCase{{"a.tvd"}, TAction::Run, "a.tvd"},
                                         // A file whose name looks like an option comes after "--".
                                         ArgumentsCase{{"--", "-x.tvd"}, TAction::Run, "-x.tvd"},
                                         ArgumentsCase{{"a.tvd", "b.tvd"}, TAction::UsageError, ""},
                                         ArgumentsCase{{"--frobnicate"}, TAction::UsageError, ""},
                                         ArgumentsCase{{"--version"}, TAction::Version, ""},
                                         ArgumentsCase{{"-h"}, TAction::Help, ""},
                                         // Help and version answer beside options that only the window system knows.
                                         ArgumentsCase{{"-platform", "offscreen", "--version"}, TAction::Version, ""},
                                         ArgumentsCase{{"a.tvd", "--help", "--version"}, TAction::Help, ""}));

// The manual pages are made from these at build time, where there is no display.
TEST(DesktopProgram, AnswersHelpAndVersionWithoutADisplay) {
    // Each option runs in its own child process. The expected text must begin standard output,
    // which may go on after it, and standard error must stay empty.
    for (const auto& [option, expected] :
         {std::pair{"--version", "2.4.1.45\n"}, std::pair{"--help", "Usage: tamvik [FILE.tvd]\n"}}) {
        TChildProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these three variables removed, the child has no display to reach. It therefore
        // passes only if it answers before it needs a window system.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TAMVIK_PROGRAM_PATH), {QString::fromLatin1(option)});
        // waitForFinished takes milliseconds, so each run gets 30 seconds. Streaming `option` into
        // each check names the run that failed.
        ASSERT_TRUE(process.waitForFinished(30000)) << option;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(process.exitCode(), 0) << option;
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).startsWith(QString::fromUtf8(expected)))
            << option;
        EXPECT_EQ(process.readAllStandardError(), QByteArray()) << option;
    }
}

// The offscreen platform lets the child start without a display. A second file must end the
// process with exit code 2.
TEST(DesktopProgram, RefusesASecondFileWithTheUsage) {
    TChildProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAMVIK_PROGRAM_PATH), {"a.tvd", "b.tvd"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    // Unlike "--help", here the usage goes only to standard error. The error names the extra file,
    // "b.tvd", and the first file is kept out of the message.
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains("more than one file given: \"b.tvd\"")) << err.toStdString();
    EXPECT_TRUE(err.contains("Usage: tamvik [FILE.tvd]")) << err.toStdString();
}
} // namespace
