/*
 * Runs the instrument commands of the main window: Get data finds the instrument, makes sure a job
 * database window is open, passes the two clock dialogs and starts a receive that stores into the
 * active window; the ident dialog sends its lines through SendIdent. Both paths find the
 * instrument through FindInstrument and refuse to start while the progress window is running. The
 * unit, device chooser and clock are pointers, so a test can swap them; SetUnit and SetClock also
 * hand the new object on to the dialogs that use it.
 */
#include "app/ui/TransferCommands.h"

#include "app/ui/MainForm.h"
#include "browser/ui/TChildForm.h"
#include "common/AppError.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Prompts.h"
#include "common/ui/OverrideCursorGuard.h"
#include "device/ui/KXListe.h"
#include "device/ui/XxForms.h"
#include "jobdb/JobDatabase.h"
#include "jobdb/StoreTransfer.h"
#include "upload/TransferJobDatabase.h"
#include "upload/ui/AfterCheckSysTime.h"
#include "upload/ui/BeforeSendToDevice.h"
#include "upload/ui/CheckSysTime.h"
#include "upload/ui/IdentBlock.h"
#include "upload/ui/OpenBaseTrasferDialog.h"

#include <QFileInfo>

#include <optional>

namespace {

// Shows the list window only after the hourglass of the enumeration has gone.
class TCursorReleasingChooser : public TDeviceChooser {
public:
    // Wraps the real chooser and holds a reference to FindInstrument's cursor guard, which must
    // outlive this object.
    TCursorReleasingChooser(TDeviceChooser& chooser, std::optional<OverrideCursorGuard>& busy)
        : chooser_(chooser), busy_(busy) {}
    std::optional<QString> ChooseDevice(const QStringList& serials) override {
        // Clears the guard, so the normal cursor is back before the list window asks the user;
        // when FindInstrument's scope ends, the empty guard does nothing more.
        busy_.reset();
        return chooser_.ChooseDevice(serials);
    }

private:
    TDeviceChooser& chooser_;
    std::optional<OverrideCursorGuard>& busy_;
};
} // namespace

// The progress window and the three clock dialogs are created with the main window as parent, so
// they live as long as it does and are reused by every command.
TTransferCommands::TTransferCommands(TMainForm& mainForm, Prompts& prompts)
    : QObject(&mainForm), mainForm_(mainForm), prompts_(prompts), unit_(&TD2XXUnit::Global()),
      listChooser_(std::make_unique<TKXListChooser>(&mainForm)), chooser_(listChooser_.get()),
      clock_(&TSystemDialogClock::Instance()) {
    xxForm_ = new TXxForm(*unit_, &mainForm);
    checkSystemTime_ = new TCheckSystemTime(prompts, &mainForm, *clock_);
    afterCheckSystemTime_ = new TAfterCheckSystemTime(&mainForm, *clock_);
    beforeSend_ = new TBeforeSendTo_Device(&mainForm, *clock_);
    // The progress window goes on with a send only when the before-send dialog is accepted.
    xxForm_->BeforeSend = [this] { return beforeSend_->exec() == QDialog::Accepted; };
}

TTransferCommands::~TTransferCommands() = default;

void TTransferCommands::SetUnit(TD2XXUnit& unit) {
    unit_ = &unit;
    xxForm_->SetUnit(unit);
}

void TTransferCommands::SetClock(TDialogClock& clock) {
    clock_ = &clock;
    checkSystemTime_->SetClock(clock);
    afterCheckSystemTime_->SetClock(clock);
    beforeSend_->SetClock(clock);
}

QString TTransferCommands::FindInstrument() {
    QString serial;
    int found = 0;
    {
        // The hourglass is shown while FindDevice runs; the wrapping chooser may end it early.
        std::optional<OverrideCursorGuard> busy(std::in_place);
        TCursorReleasingChooser chooser(*chooser_, busy);
        found = FindDevice(*unit_, chooser, serial);
    }
    // Only a result of 1 yields a serial; 0 shows the not-found box, and any other result ends the
    // command with no message here.
    if (found == 0)
        prompts_.ShowMessage(XxDevice::NotFoundMessage(), Prompts::Icon::Error);
    return found == 1 ? serial : QString();
}

bool TTransferCommands::EnsureJobDatabase() {
    if (!mainForm_.ChildWindows().isEmpty())
        return true;
    TOpenBaseTrasferForm question(&mainForm_);
    switch (question.exec()) {
    case TOpenBaseTrasferForm::mrOk: OpenJobDatabase(); break;
    case TOpenBaseTrasferForm::mrYes: mainForm_.CreateNewActionExecute(); break;
    default: return false;
    }
    // True only when a job database window is really active after the chosen command, since New or
    // Open may be cancelled or fail.
    return mainForm_.ActiveChildForm() != nullptr;
}

void TTransferCommands::OpenJobDatabase() {
    // The steps of the open command; a file that is no job database is reported here, because
    // the open command itself closes its window again without a message.
    const std::optional<QString> path = prompts_.AskOpenFileName(TJobDatabase::FileFilter());
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile() || !TJobDatabase::IsDatabaseFree(*path, prompts_))
        return;
    bool invalid = false;
    try {
        // A failed open of a file that is still a valid job database shows nothing here; an
        // exception is treated as invalid data.
        invalid = !mainForm_.OpenChildWindow(*path, omOpen) && !TransferJobDatabase::IsJobDatabaseFile(*path);
    } catch (const std::exception&) {
        invalid = true;
    }
    if (invalid)
        prompts_.ShowMessage(TJobDatabase::InvalidDataMessage(), Prompts::Icon::Error);
}

void TTransferCommands::GetDataActionExecute() {
    // A second start while a transfer runs is ignored.
    if (xxForm_->Running())
        return;
    const QString serial = FindInstrument();
    if (serial.isEmpty() || !EnsureJobDatabase())
        return;
    // Both clock dialogs must be accepted, in this order, before the receive starts.
    if (checkSystemTime_->exec() != QDialog::Accepted)
        return;
    if (afterCheckSystemTime_->exec() != QDialog::Accepted)
        return;
    // Looked up again because the dialogs above may have been shown after a window was opened.
    TChildForm* child = mainForm_.ActiveChildForm();
    if (!child)
        return;

    // The receive stores into the window active now; the modal progress window keeps it so.
    storeTarget_ = std::make_unique<TJobDatabaseStoreTarget>(child->Database(), *child, child);
    // Kept as members so the store step outlives this call; the callback below holds only a raw
    // pointer to it.
    store_ = std::make_unique<TTransferStore>(*storeTarget_);
    TTransferStore* store = store_.get();
    xxForm_->OnTransferred = [store](TXxThread& thread) { store->StoreTransfer(thread); };
    xxForm_->StoreState = store;

    auto information = std::make_unique<TXxInformation>();
    information->SerialNumber = serial;
    xxForm_->StartReceive(std::move(information));
}

void TTransferCommands::SendIdent(const IdentLines::TLines& lines) {
    if (xxForm_->Running())
        return;
    // The transfer thread reads the clock when it builds the block, after the device list and
    // the countdown.
    TDialogClock* clock = clock_;
    // The clock pointer is copied now, so a later SetClock does not affect a send already
    // prepared.
    auto information = IdentLines::SendInformation(lines, [clock] { return clock->Now(); });
    const QString serial = FindInstrument();
    if (serial.isEmpty())
        return;
    information->SerialNumber = serial;
    xxForm_->StartSend(std::move(information));
}

void TTransferCommands::IdentActionExecute() {
    // Every opening reads the INI file anew. A file that cannot be written (the defaults of a
    // first opening, a save) is reported instead of ending the program.
    try {
        // The INI file is opened again on each run, so changes saved in the last session are read
        // back.
        TIniFile ini(Paths::IniFile());
        TIdentBlockForm form(
            ini, [this](const IdentLines::TLines& lines) { SendIdent(lines); }, checkSystemTime_->SetDateTimeAction(),
            &mainForm_, *clock_);
        form.exec();
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}
