/*
 * Implements the clock check dialog. It adds the live PC time and a button for the date and time
 * settings to the countdown dialog. The button and the action share one slot. That slot stops the
 * countdown, so the dialog stays open while the user sets the clock. The time label keeps updating
 * from the base timer.
 */
#include "upload/ui/CheckSysTime.h"

#include "common/Prompts.h"
#include "common/ui/OverrideCursorGuard.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TCheckSystemTime::TCheckSystemTime(Prompts& prompts, QWidget* parent, TDialogClock& clock, TProgramLauncher& launcher)
    : TCountdownDialog(parent, clock), prompts_(prompts), launcher_(&launcher) {
    setObjectName(QStringLiteral("CheckSystemTime"));
    setWindowTitle(QString::fromUtf8("PC-Renszeridő módosítása"));

    // A single action serves the button here and callers that take it through SetDateTimeAction.
    setDateTimeAction_ = new QAction(QString::fromUtf8("PC-Renszeridő módosítása"), this);
    setDateTimeAction_->setObjectName(QStringLiteral("SetDateTimeAction"));
    connect(setDateTimeAction_, &QAction::triggered, this, &TCheckSystemTime::SetDateTimeActionExecute);

    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label1 = new QLabel(QString::fromUtf8("A PC-idő az adatátvitel befejezésekor automatikusan \náttöltődik a "
                                                "készülékre. Kérem ellenőrizze a PC-óráját és szükség \nesetén "
                                                "állítsa be a pontos időt."),
                              content);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label6 = new QLabel(QString::fromUtf8("PC- idő:"), content);
    label6->setObjectName(QStringLiteral("Label6"));
    timeLabel_ = new QLabel(content);
    timeLabel_->setObjectName(QStringLiteral("TimeLabel"));
    QFont bold = timeLabel_->font();
    bold.setBold(true);
    timeLabel_->setFont(bold);
    // The button takes its text from the action, so both show the same caption.
    setDateTimeBtn_ = new QPushButton(setDateTimeAction_->text(), content);
    setDateTimeBtn_->setObjectName(QStringLiteral("SetDateTimeBtn"));
    // Kept from being default so that Enter still presses the continue button.
    setDateTimeBtn_->setAutoDefault(false);
    // The button triggers the action rather than the slot, so every path runs through the action.
    connect(setDateTimeBtn_, &QPushButton::clicked, setDateTimeAction_, &QAction::trigger);

    grid->addWidget(label1, 0, 0, 1, 3);
    grid->addWidget(label6, 1, 0);
    grid->addWidget(timeLabel_, 1, 1);
    grid->addWidget(setDateTimeBtn_, 1, 2, Qt::AlignRight);
    // The time column takes the spare width, pushing the button to the right edge.
    grid->setColumnStretch(1, 1);
    BuildLayout(content);
    // Fills the time label before the dialog is first shown, so it is never empty.
    Tick();
}

QString TCheckSystemTime::CountdownText(int remaining) const { return CountdownTexts::CheckSystemTime(remaining); }

// Called by the base timer every second, even after the countdown has stopped, so the label shows
// the new time once the user changes the clock.
void TCheckSystemTime::Tick() { timeLabel_->setText(CountdownTexts::ClockText(Clock().Now())); }

void TCheckSystemTime::SetDateTimeActionExecute() {
    // Stopping first keeps the dialog from closing itself while the settings program is open.
    StopCountdown();
    int code = -1;
    {
        // The busy cursor lasts only while searching and starting, and is restored before any
        // message box appears.
        OverrideCursorGuard busy;
        code = DateTimeSettings::Open(*launcher_);
    }
    if (code != 0)
        prompts_.ShowMessage(DateTimeSettings::ErrorMessage(code), Prompts::Icon::Error);
}
