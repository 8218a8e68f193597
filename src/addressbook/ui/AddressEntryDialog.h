#pragma once
#include <QDialog>

#include <array>

class Prompts;
class QLineEdit;
class TAddressBook;

// The address entry dialog "Új cím bevitele...": the six columns of the address book's row
// being inserted or edited (the caller appends or edits the row first). "&OK" gives a changed
// address a new id and posts the row (a failure is shown and the dialog stays); "&Megszakítás" drops the pending insert
// or edit.
class TaddressbookdialogForm : public QDialog {
    Q_OBJECT
public:
    TaddressbookdialogForm(TAddressBook& book, Prompts& prompts, QWidget* parent = nullptr);

    // The edit box of a column ("name", "street", "PLZ", "ort", "telephon", "fax").
    QLineEdit* Edit(const QString& field) const;

    void accept() override;
    void reject() override;

private:
    TAddressBook& book_;
    Prompts& prompts_;
    std::array<QLineEdit*, 6> edits_{};
};
