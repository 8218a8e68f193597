#pragma once
#include "jobdb/DbQuery.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

// One column of a list of customers: the field it shows, its title, its width in pixels and
// whether its text is right-aligned.
struct TAddressColumn {
    QString field;
    QString title;
    int width = 100;
    bool rightAligned = false;
};

// The columns of the address book window's grid and of the customer picker's list: name
// ("Megrendelo neve" in the window), street, PLZ (right-aligned), ort.
std::vector<TAddressColumn> AddressBookColumns(const QString& nameTitle);

// The rows of a query with the columns of users (the address book query, a job database's
// customers) as a read-only table of the given columns. Every cell gives the row's user_id under
// UserIdRole. Whoever closes and opens the query does so inside Reopen, so that views are reset.
class TAddressListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { UserIdRole = Qt::UserRole + 1 };

    TAddressListModel(const DbQuery& query, std::vector<TAddressColumn> columns, QObject* parent = nullptr);

    void Reopen(const std::function<void()>& change);
    void Refresh() {
        Reopen([] {});
    }
    const std::vector<TAddressColumn>& Columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void Bind();

    const DbQuery& query_;
    std::vector<TAddressColumn> columns_;
    std::vector<int> fieldOf_;
    int idField_ = -1;
};
