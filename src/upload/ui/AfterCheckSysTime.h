#pragma once
// Before a receive: the user starts the transfer on the instrument, then continues here.
#include "upload/ui/CountdownDialog.h"

class TAfterCheckSystemTime : public TInstructionDialog {
    Q_OBJECT
public:
    explicit TAfterCheckSystemTime(QWidget* parent = nullptr, TDialogClock& clock = TSystemDialogClock::Instance());

protected:
    QString CountdownText(int remaining) const override;
};
