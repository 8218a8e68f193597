#pragma once
// The clock confirmation before a receive: the PC clock goes to the instrument at the end of
// the transfer, so the user checks it here and may open the date and time settings.
#include "upload/DateTimeSettings.h"
#include "upload/ui/CountdownDialog.h"

class Prompts;

class TCheckSystemTime : public TCountdownDialog {
    Q_OBJECT
public:
    TCheckSystemTime(Prompts& prompts, QWidget* parent = nullptr, TDialogClock& clock = TSystemDialogClock::Instance(),
                     TProgramLauncher& launcher = TSystemProgramLauncher::Instance());

    void SetLauncher(TProgramLauncher& launcher) { launcher_ = &launcher; }

    // Opens the desktop's date and time settings; stops the countdown for good. Also used by
    // the ident dialog.
    QAction* SetDateTimeAction() const { return setDateTimeAction_; }
    void SetDateTimeActionExecute();

    QLabel* TimeLabel() const { return timeLabel_; }
    QPushButton* SetDateTimeBtn() const { return setDateTimeBtn_; }

protected:
    QString CountdownText(int remaining) const override;
    void Tick() override;

private:
    Prompts& prompts_;
    TProgramLauncher* launcher_;
    QAction* setDateTimeAction_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QPushButton* setDateTimeBtn_ = nullptr;
};
