#pragma once
// The ident dialog: the four lines the instrument prints on its records, kept in the INI file,
// and the button that sends them with the PC clock to the instrument.
#include "upload/Countdown.h"
#include "upload/IdentLines.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class TIniFile;

class TIdentBlockForm : public QDialog {
    Q_OBJECT
public:
    using TSend = std::function<void(const IdentLines::TLines& lines)>;

    // Reads the lines from `ini` (creating it with the default lines when missing). `send`
    // sends the lines with the clock, which is taken when the block is built for sending;
    // `setDateTime` is the action that opens the date and time settings.
    TIdentBlockForm(TIniFile& ini, TSend send, QAction* setDateTime, QWidget* parent = nullptr,
                    TDialogClock& clock = TSystemDialogClock::Instance());

    QLineEdit* Edit(int index) const { return edits_[index]; } // 0 to 3: Edit1 to Edit4
    QLabel* TimeLabel() const { return timeLabel_; }
    QTimer* Timer_Uhr() { return &timerUhr_; }
    QPushButton* SAVE_Btn() const { return saveBtn_; }
    QPushButton* BitBtn_Senden() const { return sendBtn_; }
    QPushButton* BitBtn3() const { return quitBtn_; }
    QPushButton* SetDateTimeBtn() const { return setDateTimeBtn_; }

    IdentLines::TLines Lines() const;
    // Refreshes the PC clock label (the timer calls it every 2 seconds).
    void Timer_UhrTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SaveClick();
    void SendClick();

    TIniFile& ini_;
    TSend send_;
    TDialogClock& clock_;
    QLineEdit* edits_[IdentLines::Count] = {};
    QLabel* timeLabel_ = nullptr;
    QTimer timerUhr_;
    QPushButton* saveBtn_ = nullptr;
    QPushButton* sendBtn_ = nullptr;
    QPushButton* quitBtn_ = nullptr;
    QPushButton* setDateTimeBtn_ = nullptr;
};
