#pragma once
// The main window's commands that talk to the instrument: Get data (receive the recordings
// into the active job database) and the ident dialog (send the ident lines and the clock),
// with the windows they share for the whole run: the progress window and the countdown
// dialogs.
#include "device/D2XXUnit.h"
#include "device/FindDevice.h"
#include "upload/Countdown.h"
#include "upload/IdentLines.h"

#include <QObject>

#include <memory>

class Prompts;
class TAfterCheckSystemTime;
class TBeforeSendTo_Device;
class TCheckSystemTime;
class TJobDatabaseStoreTarget;
class TMainForm;
class TTransferStore;
class TXxForm;
class TKXListChooser;

class TTransferCommands : public QObject {
    Q_OBJECT
public:
    TTransferCommands(TMainForm& mainForm, Prompts& prompts);
    ~TTransferCommands() override;

    TXxForm& XxForm() const { return *xxForm_; }
    TCheckSystemTime& CheckSystemTime() const { return *checkSystemTime_; }
    TAfterCheckSystemTime& AfterCheckSystemTime() const { return *afterCheckSystemTime_; }
    TBeforeSendTo_Device& BeforeSendToDevice() const { return *beforeSend_; }

    // What the commands reach the instrument through, the device choice and the dialogs'
    // clock; the program's own unless a test replaces them.
    void SetUnit(TD2XXUnit& unit);
    void SetChooser(TDeviceChooser& chooser) { chooser_ = &chooser; }
    void SetClock(TDialogClock& clock);
    TDialogClock& Clock() const { return *clock_; }

    // "&RO Zaruzor IREból..." (F3).
    void GetDataActionExecute();
    // "&RO Zaruzor IREhoz...": the ident dialog.
    void IdentActionExecute();
    // The send of the ident dialog: finds the instrument and sends the lines with the clock
    // (read from Clock() when the block is built for sending) plus the lead; the progress window
    // shows the send countdown first.
    void SendIdent(const IdentLines::TLines& lines);

private:
    // Discovery with the hourglass, the not-found box for none; the serial of the one
    // instrument, or empty when the command ends.
    QString FindInstrument();
    // With no job database window open, the create-or-open question and its command; false
    // when the command ends.
    bool EnsureJobDatabase();
    // "&Megnyitás" of the question: the open command's file dialog and window; a file that is
    // no job database shows "HIBA! Érvénytelen adatforma.".
    void OpenJobDatabase();

    TMainForm& mainForm_;
    Prompts& prompts_;
    TD2XXUnit* unit_;
    std::unique_ptr<TKXListChooser> listChooser_;
    TDeviceChooser* chooser_;
    TDialogClock* clock_;
    TXxForm* xxForm_ = nullptr;
    TCheckSystemTime* checkSystemTime_ = nullptr;
    TAfterCheckSystemTime* afterCheckSystemTime_ = nullptr;
    TBeforeSendTo_Device* beforeSend_ = nullptr;
    // The storing step of the receive running or last run, and the window it stores into.
    std::unique_ptr<TJobDatabaseStoreTarget> storeTarget_;
    std::unique_ptr<TTransferStore> store_;
};
