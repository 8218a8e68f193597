#pragma once
// The question of a receive when no job database is open: create a new one, open an existing
// one, or give up.
#include <QDialog>

class QPushButton;

class TOpenBaseTrasferForm : public QDialog {
    Q_OBJECT
public:
    // The results of the three buttons.
    enum TResult { mrOk = 1, mrCancel = 2, mrYes = 6 };

    explicit TOpenBaseTrasferForm(QWidget* parent = nullptr);

    QPushButton* BitBtn3() const { return new_; }    // "&Új": Yes
    QPushButton* BitBtn2() const { return open_; }   // "&Megnyitás": OK
    QPushButton* BitBtn1() const { return cancel_; } // "&Kilépés": Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* new_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
