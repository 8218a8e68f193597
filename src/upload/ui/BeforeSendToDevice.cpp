/*
 * Send-side instruction dialog with the send steps picture. It is placed on the primary screen's
 * centre when shown.
 */
#include "upload/ui/BeforeSendToDevice.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

TBeforeSendTo_Device::TBeforeSendTo_Device(QWidget* parent, TDialogClock& clock)
    : TInstructionDialog(parent, clock, QString::fromUtf8("Adatátvitelt megkezdeni"),
                         QStringLiteral(":/pictures/transfer/send_steps.svg"), QSize(211, 648)) {
    setObjectName(QStringLiteral("BeforeSendTo_Device"));
    // The tooltip repeats the window title on the continue button.
    WeiterBTN()->setToolTip(QString::fromUtf8("Adatátvitelt megkezdeni"));
}

QString TBeforeSendTo_Device::CountdownText(int remaining) const {
    return CountdownTexts::BeforeSendToDevice(remaining);
}

// Moves before the base showEvent starts the countdown; the fixed size from TInstructionDialog
// makes rect() right before the first paint. Without a primary screen the dialog stays where Qt
// placed it.
void TBeforeSendTo_Device::showEvent(QShowEvent* event) {
    // Centred on the screen rather than over its owner.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TInstructionDialog::showEvent(event);
}
