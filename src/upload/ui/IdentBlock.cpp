/*
 * Builds the ident dialog: one numbered label and length-limited line edit per ident line, filled
 * from the INI file, a row showing the PC clock, and save, send and quit buttons. The clock label
 * is refreshed by a 2-second timer that runs only while the dialog is visible. Save writes the
 * edited lines back through IdentLines::Save and closes with accept. Send hands the current lines
 * to the send callback and keeps the dialog open, and quit rejects without writing. Lines() reads
 * the edits at the moment it is called, so both save and send take whatever text the boxes hold at
 * the click.
 */
#include "upload/ui/IdentBlock.h"

#include "common/IniFile.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TIdentBlockForm::TIdentBlockForm(TIniFile& ini, TSend send, QAction* setDateTime, QWidget* parent, TDialogClock& clock)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowContextHelpButtonHint),
      ini_(ini), send_(std::move(send)), clock_(clock) {
    setObjectName(QStringLiteral("IdentBlockForm"));
    setWindowTitle(QString::fromUtf8("Készülék-azonosítás, feldolgozás..."));
    SetHelpTopic(this, HelpTopic::IdentLines);

    auto* grid = new QGridLayout;
    const IdentLines::TLines lines = IdentLines::Load(ini_);
    // Row i holds line i+1, so the clock row that follows lands at grid row Count, just below the
    // last line. Each edit spans columns 1 and 2 so that it lines up with the time label plus the
    // button under it.
    for (int i = 0; i < IdentLines::Count; ++i) {
        auto* label = new QLabel(QStringLiteral("%1 sor:").arg(i + 1), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setMaxLength(IdentLines::MaxLength);
        edit->setText(lines[size_t(i)]);
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1, 1, 2);
        // Kept so that Lines() and Edit(index) reach the boxes without searching by object name.
        edits_[i] = edit;
    }
    auto* label6 = new QLabel(QStringLiteral("PC-ido:"), this);
    label6->setObjectName(QStringLiteral("Label6"));
    timeLabel_ = new QLabel(this);
    timeLabel_->setObjectName(QStringLiteral("TimeLabel"));
    setDateTimeBtn_ = new QPushButton(QString::fromUtf8("PC- Sytemzeit ändern"), this);
    setDateTimeBtn_->setObjectName(QStringLiteral("SetDateTimeBtn"));
    // Kept out of the auto-default buttons so that Enter in a line edit does not trigger the date
    // and time action.
    setDateTimeBtn_->setAutoDefault(false);
    // setDateTime may be null; the button is then shown but does nothing.
    if (setDateTime)
        connect(setDateTimeBtn_, &QPushButton::clicked, setDateTime, &QAction::trigger);
    grid->addWidget(label6, IdentLines::Count, 0);
    grid->addWidget(timeLabel_, IdentLines::Count, 1);
    grid->addWidget(setDateTimeBtn_, IdentLines::Count, 2);
    grid->setColumnStretch(1, 1);

    saveBtn_ = new QPushButton(QString::fromUtf8("&Mentés"), this);
    saveBtn_->setObjectName(QStringLiteral("SAVE_Btn"));
    saveBtn_->setToolTip(QString::fromUtf8("Azonosítást menteni, de a készülékre nem küldeni"));
    saveBtn_->setIcon(QIcon(QStringLiteral(":/pictures/SaveDatabaseAction.svg")));
    sendBtn_ = new QPushButton(QString::fromUtf8("&Küldés"), this);
    sendBtn_->setObjectName(QStringLiteral("BitBtn_Senden"));
    sendBtn_->setToolTip(QString::fromUtf8("Információt menteni és a készülékre küldeni"));
    sendBtn_->setIcon(QIcon(QStringLiteral(":/pictures/IdentAction.svg")));
    quitBtn_ = new QPushButton(QString::fromUtf8("&Kilépés"), this);
    quitBtn_->setObjectName(QStringLiteral("BitBtn3"));
    quitBtn_->setToolTip(QString::fromUtf8("Azonosítást nem kell menteni"));
    quitBtn_->setIcon(QIcon(QStringLiteral(":/pictures/transfer/line2.svg")));
    connect(saveBtn_, &QPushButton::clicked, this, &TIdentBlockForm::SaveClick);
    connect(sendBtn_, &QPushButton::clicked, this, &TIdentBlockForm::SendClick);
    connect(quitBtn_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveBtn_);
    buttons->addWidget(sendBtn_);
    buttons->addWidget(quitBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Only the interval is set here; showEvent starts the timer and hideEvent stops it, so a
    // hidden dialog never ticks.
    timerUhr_.setInterval(2000);
    connect(&timerUhr_, &QTimer::timeout, this, &TIdentBlockForm::Timer_UhrTimer);
    // Fills the label once so it already holds a time before the first show.
    Timer_UhrTimer();
    // The size is at least 273×198 but grows to the layout's size hint, then is fixed so the user
    // cannot resize the dialog.
    setFixedSize(QSize(273, 198).expandedTo(sizeHint()));
}

IdentLines::TLines TIdentBlockForm::Lines() const {
    IdentLines::TLines lines;
    for (int i = 0; i < IdentLines::Count; ++i)
        lines[size_t(i)] = edits_[i]->text();
    return lines;
}

// Uses the clock given at construction (the system clock by default) rather than reading the time
// directly.
void TIdentBlockForm::Timer_UhrTimer() { timeLabel_->setText(CountdownTexts::ClockText(clock_.Now())); }

void TIdentBlockForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refreshes at once so the label is not up to 2 seconds stale when the dialog appears.
    Timer_UhrTimer();
    timerUhr_.start();
}

void TIdentBlockForm::hideEvent(QHideEvent* event) {
    timerUhr_.stop();
    QDialog::hideEvent(event);
}

void TIdentBlockForm::SaveClick() {
    // Writes first and only then accepts, so exec() returns Accepted only after the lines are in
    // the INI file.
    IdentLines::Save(ini_, Lines());
    accept();
}

void TIdentBlockForm::SendClick() {
    // The dialog stays open and the lines are not saved.
    if (send_)
        send_(Lines());
}
