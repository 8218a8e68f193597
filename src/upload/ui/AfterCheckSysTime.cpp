/*
 * Receive-side instruction dialog with the receive steps picture and its own countdown text.
 */
#include "upload/ui/AfterCheckSysTime.h"

TAfterCheckSystemTime::TAfterCheckSystemTime(QWidget* parent, TDialogClock& clock)
    : TInstructionDialog(parent, clock, QString::fromUtf8("DÜ starten"),
                         QStringLiteral(":/pictures/transfer/receive_steps.svg"), QSize(211, 558)) {
    setObjectName(QStringLiteral("AfterCheckSystemTime"));
}

// Fills the base dialog's countdown label.
QString TAfterCheckSystemTime::CountdownText(int remaining) const {
    return CountdownTexts::AfterCheckSystemTime(remaining);
}
