// The Get data command end to end over the in-process simulated instrument: discovery, the
// create-or-open question, the two countdown dialogs, the receive and its storing into the job
// database window; and the ident dialog's send with its clock.
#include "app/ui/MainForm.h"
#include "app/ui/TransferCommands.h"
#include "browser/ui/TChildForm.h"
#include "common/SettingsStore.h"
#include "device/FindDevice.h"
#include "device/sim/Scenario.h"
#include "device/sim/SimPort.h"
#include "device/ui/XxForms.h"
#include "jobdb/DbConnection.h"
#include "jobdb/JobDatabase.h"
#include "support/ModalDriver.h"
#include "support/QueuedCalls.h"
#include "support/ScriptedPrompts.h"
#include "support/XxFormWait.h"
#include "upload/TransferJobDatabase.h"
#include "upload/ui/CheckSysTime.h"

#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Replaces the device list shown when more than one instrument is found. It counts each question
// in Asked and runs OnAsked before answering, so a test can move a clock forward as if the user
// were slow. An empty Answer gives no device, which the TwoInstrumentsListCancelled case uses to
// end the command.
class TScriptedChooser : public TDeviceChooser {
public:
    std::optional<QString> Answer;
    int Asked = 0;
    std::function<void()> OnAsked; // the time the user takes to choose
    std::optional<QString> ChooseDevice(const QStringList&) override {
        ++Asked;
        if (OnAsked)
            OnAsked();
        return Answer;
    }
};

// One or two simulated instruments holding the demo scenario.
struct TDemoInstruments {
    // One link clock shared by every simulated port and by the unit built over them.
    TManualLinkClock Clock;
    TSimScenario Scenario = LoadScenarioFile(QStringLiteral(":/demo/scenario.json"));
    // The checks on Simulator concern this first instrument only; a second one gets its own
    // simulator, which is not kept.
    std::shared_ptr<TInstrumentSimulator> Simulator = std::make_shared<TInstrumentSimulator>(Scenario.Image());
    std::unique_ptr<TD2XXUnit> Unit;

    // A count of 1 gives one port named "ZI0815". Any larger count adds exactly one more port,
    // "ZI0003", which is enough to make the command ask the chooser.
    explicit TDemoInstruments(int count = 1) {
        TPortBackends backends{std::make_shared<TSimPortBackend>(Simulator, Clock, "ZI0815")};
        if (count > 1)
            backends.push_back(std::make_shared<TSimPortBackend>(
                std::make_shared<TInstrumentSimulator>(Scenario.Image()), Clock, "ZI0003"));
        // Built only after the backend list is complete, because the unit is given the list as it
        // stands.
        Unit = std::make_unique<TD2XXUnit>(backends, Clock);
    }
};

class GetDataTest : public ::testing::Test {
protected:
    // The chooser and the dialog clock are handed to the transfer before any command runs, so
    // every dialog in a test reads this fake time.
    GetDataTest() {
        form.Transfer().SetChooser(chooser);
        form.Transfer().SetClock(clock);
        form.Transfer().XxForm().OnNotify = [](bool) {};
    }
    void Use(TDemoInstruments& instruments) { form.Transfer().SetUnit(*instruments.Unit); }
    // Tests ASSERT on this, so a transfer that never ends stops the test instead of letting the
    // later checks read half-stored data.
    bool WaitEnded() { return WaitTransferEnded(form.Transfer().XxForm()); }
    // Both countdown dialogs left alone: their clock runs out.
    void LetCountdownsRunOut(ModalDriver& driver) {
        // Neither dialog gets a button press. Moving the dialog clock on by 30 000 ms and then
        // firing one timer tick is taken to be past each countdown, so the test needs no real
        // wait.
        for (const char* name : {"CheckSystemTime", "AfterCheckSystemTime"}) {
            driver.Expect(name, [this](QWidget* w) {
                clock.Advance(30'000);
                static_cast<TCountdownDialog*>(w)->Timer1Timer();
            });
        }
    }
    // Returns -1 when there is no active window or its database has no command. Otherwise it
    // returns the row count of the headers table, which the tests compare with the scenario's
    // table count.
    int StoredSeries() {
        TChildForm* child = form.ActiveChildForm();
        if (!child || !child->Database().Command())
            return -1;
        child->Database().Command()->SetText(QStringLiteral("select count(*) from headers"));
        return child->Database().Command()->ExecuteScalar().toInt();
    }

    // prompts and settings are declared before form because form is built from them, and members
    // are constructed in declaration order.
    ScriptedPrompts prompts;
    SettingsStore settings;
    TMainForm form{prompts, settings};
    TScriptedChooser chooser;
    TManualDialogClock clock;
};

TEST_F(GetDataTest, WithAWindowOpenTheReceiveStoresEverySeries) {
    TDemoInstruments instruments;
    Use(instruments);
    form.CreateNewActionExecute();
    TChildForm* child = form.ActiveChildForm();
    ASSERT_NE(child, nullptr);
    // Cleared here so that a true Modified() afterwards can only come from the receive.
    child->Database().SetModified(false);

    ModalDriver driver;
    LetCountdownsRunOut(driver);
    // The dialogs are modal and are answered inside trigger(). The receive is then awaited with
    // WaitEnded.
    form.Action(CommandId::GetData)->trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Seen, QStringList({"CheckSystemTime", "AfterCheckSystemTime"}));
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(driver.Unexpected.isEmpty()) << driver.Unexpected.join(',').toStdString();

    EXPECT_EQ(form.Transfer().XxForm().LastResult(), TXxResult::xrSuccess);
    EXPECT_FALSE(form.Transfer().XxForm().isVisible());
    EXPECT_EQ(StoredSeries(), int(instruments.Scenario.Information->TableCount()));
    EXPECT_TRUE(child->Modified());
    EXPECT_TRUE(form.Action(CommandId::SaveDatabase)->isEnabled());
    // Besides the data, the instrument was also sent its clock during the command.
    EXPECT_TRUE(instruments.Simulator->ClockReceived());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(GetDataTest, WithoutAWindowNewCreatesOneAndGoesOn) {
    TDemoInstruments instruments;
    Use(instruments);
    ModalDriver driver;
    // Without an open window the command first asks whether to create or open one; this answer
    // creates it.
    driver.Expect("OpenBaseTrasferForm", ModalDriver::Click("BitBtn3")); // "&Új"
    LetCountdownsRunOut(driver);
    form.Action(CommandId::GetData)->trigger();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(driver.Seen, QStringList({"OpenBaseTrasferForm", "CheckSystemTime", "AfterCheckSystemTime"}));
    // The window created by the question is the only one, and the series went into it.
    EXPECT_EQ(form.ChildWindows().size(), 1);
    EXPECT_EQ(StoredSeries(), int(instruments.Scenario.Information->TableCount()));
}

// Every way the command ends before the receive: nothing is transferred and no window opens.
TEST_F(GetDataTest, CommandEndsWithoutTransfer) {
    // clicks lists the dialogs in the order they appear and the button pressed in each; messages
    // lists the boxes expected, in order.
    struct Case {
        const char* name;
        int instruments;
        bool windowOpen;
        std::vector<std::pair<const char*, const char*>> clicks; // dialog, button
        QStringList messages;
    };
    const QString notFound = XxDevice::NotFoundMessage();
    // The cases without a window come first; the first case with one opens it.
    const Case cases[] = {
        {"TwoInstrumentsListCancelled", 2, false, {}, {}},
        {"QuestionCancelled", 1, false, {{"OpenBaseTrasferForm", "BitBtn1"}}, {}},
        {"NoInstrument", 0, true, {}, {notFound}},
        {"ClockDialogQuit", 1, true, {{"CheckSystemTime", "AbbruchBtn"}}, {}},
        {"StartDialogQuit", 1, true, {{"CheckSystemTime", "WeiterBTN"}, {"AfterCheckSystemTime", "AbbruchBtn"}}, {}},
    };
    // The form is shared by every case, so a window opened in one case stays open for the later
    // ones. That is why the windowless cases must come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        if (c.windowOpen && form.ChildWindows().isEmpty())
            form.CreateNewActionExecute();
        ASSERT_EQ(!form.ChildWindows().isEmpty(), c.windowOpen);
        std::unique_ptr<TDemoInstruments> instruments;
        // An empty unit finds no instrument; it is declared inside the loop so it lives as long as
        // this case's command.
        TD2XXUnit none({});
        if (c.instruments > 0) {
            instruments = std::make_unique<TDemoInstruments>(c.instruments);
            Use(*instruments);
        } else {
            form.Transfer().SetUnit(none);
        }
        // Reset for each case so that Asked counts only this case's question, and an empty Answer
        // means no device is chosen.
        chooser.Asked = 0;
        chooser.Answer.reset();
        ModalDriver driver;
        QStringList expected;
        for (const auto& [dialog, button] : c.clicks) {
            driver.Expect(dialog, ModalDriver::Click(button));
            expected << dialog;
        }
        // The command's dialogs are modal: it has ended when trigger() returns. Whatever it left
        // scheduled runs before the checks.
        form.Action(CommandId::GetData)->trigger();
        // The test fails here if the queued calls cannot be run, instead of checking a state that
        // is still moving.
        ASSERT_TRUE(RunQueuedCalls());
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(driver.Seen, expected);
        EXPECT_TRUE(driver.Unexpected.isEmpty()) << driver.Unexpected.join(',').toStdString();
        EXPECT_EQ(prompts.messages, c.messages);
        // The device list is shown only when two instruments are found; one instrument is used
        // without asking, and none gives the not-found box.
        EXPECT_EQ(chooser.Asked, c.instruments == 2 ? 1 : 0);
        EXPECT_FALSE(form.Transfer().XxForm().Running());
        EXPECT_FALSE(form.Transfer().XxForm().isVisible());
        if (instruments) {
            // Zero bytes shows that no dialog or cancellation let anything reach the instrument.
            EXPECT_EQ(instruments->Simulator->BytesReceived(), 0);
        }
        // Clears any scripted answer left unused, so it cannot leak into the next case.
        prompts.answers.clear();
    }
}

// "&Megnyitás" in the create-or-open question: a file that is no job database is reported and
// the command ends; a job database opens and the command goes on to the clock dialog.
TEST_F(GetDataTest, OpenUnderGetDataReportsAFileThatIsNoJobDatabase) {
    QTemporaryDir dir;
    // Writes the bytes to a file in the temporary directory and returns its full path for the case
    // table.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString otherDatabase = dir.filePath("other.tvd");
    // A real database file whose only table belongs to another program, so the check must look at
    // the content, not just open the file.
    DbConnection::CreateDatabase(otherDatabase);
    DbConnection(otherDatabase).Execute(QStringLiteral("create table notes (text varchar)"));
    const QString jobDatabase = dir.filePath("job.tvd");
    // The command-line tool at the path fixed by the build must create a job database and exit
    // with 0.
    ASSERT_EQ(QProcess::execute(QStringLiteral(TAMVIK_CLI_PATH), {"new", jobDatabase}), 0);
    const QString invalid = TJobDatabase::InvalidDataMessage();
    const struct {
        const char* what;
        std::optional<QString> file;
        QStringList messages;
        bool opens;
    } cases[] = {
        {"text file", write("notes.tvd", "Nem adatbank.\n"), {invalid}, false},
        {"empty file", write("empty.tvd", {}), {invalid}, false},
        {"database of another program", otherDatabase, {invalid}, false},
        {"file dialog cancelled", std::nullopt, {}, false},
        {"job database", jobDatabase, {}, true},
    };
    TDemoInstruments instruments;
    Use(instruments);
    // All cases share one set of instruments and one form. The job database case comes last
    // because it leaves a window open, while every earlier case expects none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.messages.clear();
        // Queued for the file dialog; the empty value is the cancelled dialog.
        prompts.fileNames.push_back(c.file);
        ModalDriver driver;
        driver.Expect("OpenBaseTrasferForm", ModalDriver::Click("BitBtn2")); // "&Megnyitás"
        QStringList seen{"OpenBaseTrasferForm"};
        if (c.opens) {
            // Only an opened job database reaches the clock dialog, and quitting it there keeps
            // the transfer from starting.
            driver.Expect("CheckSystemTime", ModalDriver::Click("AbbruchBtn"));
            seen << "CheckSystemTime";
        }
        form.Action(CommandId::GetData)->trigger();
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(driver.Seen, seen);
        EXPECT_TRUE(driver.Unexpected.isEmpty()) << driver.Unexpected.join(',').toStdString();
        EXPECT_EQ(prompts.messages, c.messages);
        EXPECT_EQ(form.ChildWindows().size(), c.opens ? 1 : 0);
        // No case, not even the successful open, sends anything to the instrument.
        EXPECT_EQ(instruments.Simulator->BytesReceived(), 0);
    }
    // The files are unchanged by the check.
    QFile text(dir.filePath("notes.tvd"));
    // Opening the file read-only and comparing every byte shows the failed check did not rewrite
    // it.
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Nem adatbank.\n"));
}

TEST_F(GetDataTest, IdentSendCarriesTheClockOfTheBlockPlusTenSeconds) {
    // Two instruments, so the device list and its 20-second delay really occur.
    TDemoInstruments instruments(2);
    Use(instruments);
    clock.SetNow(QDateTime(QDate(2026, 5, 20), QTime(14, 59, 23)));
    // The user takes 20 seconds to choose from the device list, and the countdown before the
    // send 25 more: the clock value is read when the block is built, after both.
    chooser.Answer = QStringLiteral("0815"); // the list shows the numbers without "ZI"
    // The 20 000 ms are added while the chooser is being asked, before the send dialog appears.
    chooser.OnAsked = [this] { clock.Advance(20'000); };
    ModalDriver driver;
    // 25 more seconds pass in the countdown dialog before it continues, so 45 seconds in total
    // pass before the block is built.
    driver.Expect("BeforeSendTo_Device", [this](QWidget* w) {
        clock.Advance(25'000);
        ModalDriver::Click("WeiterBTN")(w);
    });
    // Four lines are sent; the empty third one checks that a blank line keeps its place, so index
    // 3 still holds the last text.
    form.Transfer().SendIdent({"Brekstal", "Line 2", "", "Tel."});
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(form.Transfer().XxForm().LastResult(), TXxResult::xrSuccess);
    ASSERT_TRUE(instruments.Simulator->IdentReceived());
    const TSimReceivedBlock& block = instruments.Simulator->IdentBlock();
    // Problems collects what the simulator found wrong in the block; printing it makes a failure
    // readable.
    EXPECT_TRUE(block.Problems.isEmpty()) << block.Problems.join(';').toStdString();
    EXPECT_EQ(block.Lines[0], QStringLiteral("Brekstal"));
    EXPECT_EQ(block.Lines[3], QStringLiteral("Tel."));
    // The instrument keeps minutes: 14:59:23 plus 45 seconds of waiting plus 10 seconds is
    // 15:00 (the press time plus 10 seconds would have been 14:59).
    EXPECT_EQ(block.Clock, QDateTime(QDate(2026, 5, 20), QTime(15, 0)));
}

// With no instrument the ident command ends at the not-found box: no countdown dialog appears and
// the transfer form stays hidden.
TEST_F(GetDataTest, IdentSendWithoutInstrumentShowsOnlyTheNotFoundBox) {
    TD2XXUnit none({});
    form.Transfer().SetUnit(none);
    ModalDriver driver;
    form.Transfer().SendIdent({"a", "b", "c", "d"});
    // The message box may be scheduled rather than shown at once, so queued calls are run before
    // the checks.
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_EQ(prompts.messages, QStringList{XxDevice::NotFoundMessage()});
    EXPECT_TRUE(driver.Seen.isEmpty());
    EXPECT_TRUE(driver.Unexpected.isEmpty());
    EXPECT_FALSE(form.Transfer().XxForm().isVisible());
}
} // namespace
