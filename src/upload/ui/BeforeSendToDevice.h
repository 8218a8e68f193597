#pragma once
// Before a send: the user puts the instrument into its receive mode, then continues here.
#include "upload/ui/CountdownDialog.h"

class TBeforeSendTo_Device : public TInstructionDialog {
    Q_OBJECT
public:
    explicit TBeforeSendTo_Device(QWidget* parent = nullptr, TDialogClock& clock = TSystemDialogClock::Instance());

protected:
    QString CountdownText(int remaining) const override;
    void showEvent(QShowEvent* event) override;
};
