#pragma once
#include <QDialog>

#include <functional>
#include <memory>

class DbTransaction;
class Prompts;
class QPushButton;
class QTableView;
class TAddressBook;
class TAddressListModel;
class TSortHeaderView;

// The address book window "Címjegyzék": the grid of the address book query with sortable titles,
// the commands "&Hozzáadás", "&Törlés", "&Szerkesztés" (buttons and the grid's context menu),
// "&OK" and "&Kilépés", and the export and import of the address book as CSV. Every change made while it is open
// belongs to one transaction on the address book: committed with "&OK", rolled back otherwise (after asking when
// something changed).
class TAdressForm : public QDialog {
    Q_OBJECT
public:
    TAdressForm(TAddressBook& book, Prompts& prompts, QWidget* parent = nullptr);
    ~TAdressForm() override;

    QTableView* Grid() const { return grid_; }
    TSortHeaderView* SortHeader() const { return header_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* EditButton() const { return edit_; }
    bool Changed() const { return changed_; }

    // The commands (the entry dialog is shown modally).
    void AddExecute();
    void EditExecute();
    void DeleteExecute();
    // Asks for a file and writes the address book there as CSV in the user's locale.
    void ExportCsvExecute();
    // Asks for a CSV file, shows what it adds and skips, and adds it when the user agrees.
    void ImportCsvExecute();

    void accept() override;
    void reject() override;

private:
    void UpdateCommands();
    void ShowEntryDialog();
    void SortMarkersChanged();
    // Re-reads the grid after the query changed, with the query's current row current.
    void Reopen(const std::function<void()>& change);
    void SyncCurrentRow();
    // Whether the window may close without committing; asks when something changed.
    bool ConfirmDiscard();

    TAddressBook& book_;
    Prompts& prompts_;
    std::unique_ptr<DbTransaction> transaction_;
    TAddressListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    TSortHeaderView* header_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* edit_ = nullptr;
    bool changed_ = false;
};
