#pragma once
#include "jobdb/DbQuery.h"

#include <QDialog>
#include <QTableView>

#include <memory>

class DbCommand;
class DbConnection;
class DbTransaction;
class QLabel;
class QPushButton;
class TAddressBook;
class TAddressListModel;

// The target list of the customer import: accepts rows dragged from the source list only.
class TImportTargetView : public QTableView {
    Q_OBJECT
public:
    explicit TImportTargetView(QWidget* parent = nullptr);
    void SetSource(QTableView* source) { source_ = source; }
    // A drag is accepted only when it comes from the source list.
    bool AcceptsDragFrom(const QObject* source) const { return source_ && source == source_; }

signals:
    void SourceRowsDropped();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTableView* source_ = nullptr;
};

// "Címek importálása másik/idegen adatbankból...": copies customers of a job database into the
// address book, keeping their ids. The left list shows the job database's customers (never the
// unknown one), the right one the address book. Everything copied while the dialog is open is
// one transaction on the address book: committed with "OK", rolled back otherwise. A customer
// whose id the address book holds already is skipped without a message.
class TBaseUsersForm : public QDialog {
    Q_OBJECT
public:
    TBaseUsersForm(DbConnection& jobDatabase, TAddressBook& book, QWidget* parent = nullptr);
    ~TBaseUsersForm() override;

    QTableView* SourceList() const { return source_; }
    TImportTargetView* TargetList() const { return target_; }
    QPushButton* AddAllButton() const { return addAll_; }
    QPushButton* AddButton() const { return add_; }

    // "Hozzáadás >" (and a drop of the source list's rows on the target list).
    void AddSelected();
    // "Összes hozzáadása": from the source list's current row to its end.
    void AddAll();

    void accept() override;
    void reject() override;

private:
    void AddRows(const QList<int>& rows);
    void ShowDetails(QTableView* list, const DbQuery& query, const QList<QLabel*>& labels);

    TAddressBook& book_;
    std::unique_ptr<DbTransaction> transaction_;
    std::unique_ptr<DbCommand> command_;
    DbQuery sourceQuery_;
    DbQuery targetQuery_;
    TAddressListModel* sourceModel_ = nullptr;
    TAddressListModel* targetModel_ = nullptr;
    QTableView* source_ = nullptr;
    TImportTargetView* target_ = nullptr;
    QPushButton* addAll_ = nullptr;
    QPushButton* add_ = nullptr;
};
