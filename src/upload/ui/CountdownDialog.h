#pragma once
// The pattern shared by the transfer dialogs that continue on their own: a 30-second countdown
// shown in CloseLabel, ticked by Timer1 every second, a continue button ("Tovább") and a quit
// button ("Kilépés"). Every showing restarts the count; any button, the end of the count and
// closing stop it.
#include "upload/Countdown.h"

#include <QDialog>
#include <QTimer>

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

class TCountdownDialog : public QDialog {
    Q_OBJECT
public:
    TCountdownDialog(QWidget* parent, TDialogClock& clock);

    void SetClock(TDialogClock& clock) { countdown_.SetClock(clock); }
    TDialogClock& Clock() const { return countdown_.Clock(); }
    const TCountdown& Countdown() const { return countdown_; }

    QTimer* Timer1() { return &timer1_; }
    QLabel* CloseLabel() const { return closeLabel_; }
    QPushButton* WeiterBTN() const { return weiterBtn_; }
    QPushButton* AbbruchBtn() const { return abbruchBtn_; }
    QAction* TransferAction() const { return transferAction_; }
    QAction* AbbruchAction() const { return abbruchAction_; }

    // One tick of the timer: refreshes what the dialog shows and closes it with OK once the
    // 30 seconds have passed.
    void Timer1Timer();

protected:
    // The countdown text with the seconds left.
    virtual QString CountdownText(int remaining) const = 0;
    // What a tick refreshes besides the countdown.
    virtual void Tick() {}
    // Empties the countdown label and stops counting.
    void StopCountdown();
    // Puts the dialog's own content above the countdown label and the two buttons.
    void BuildLayout(QWidget* content);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TCountdown countdown_;
    QTimer timer1_;
    QLabel* closeLabel_ = nullptr;
    QPushButton* weiterBtn_ = nullptr;
    QPushButton* abbruchBtn_ = nullptr;
    QAction* transferAction_ = nullptr;
    QAction* abbruchAction_ = nullptr;
};

// A white dialog with the instruction text and a picture of the instrument's display steps.
class TInstructionDialog : public TCountdownDialog {
    Q_OBJECT
public:
    TInstructionDialog(QWidget* parent, TDialogClock& clock, const QString& caption, const QString& picture,
                       QSize size);
    // "Indítsa az adatátvitelt a RO ZARUZOR IRE készüléken és nyomja meg a párbeszéd során a
    // "Tovább" gombot"
    static QString InstructionText();
};
