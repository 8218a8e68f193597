/*
 * Shows a DbQuery's rows as a read-only Qt table. Bind looks up each column's field name in the
 * query once, and data reads each cell from the query by row and that field index. The query is
 * held by reference, and its field indices may change when it is reopened. Callers therefore close
 * and open it only inside Reopen, which resets the views around the change and binds the columns
 * again before views read.
 */
#include "addressbook/AddressListModel.h"

#include <QScopeGuard>

// Widths are in pixels, and only PLZ is right-aligned. Each caller supplies the name column's
// title.
std::vector<TAddressColumn> AddressBookColumns(const QString& nameTitle) {
    return {{QStringLiteral("name"), nameTitle, 147, false},
            {QStringLiteral("street"), QStringLiteral("Utca"), 128, false},
            {QStringLiteral("PLZ"), QStringLiteral("Irányítószám"), 71, true},
            {QStringLiteral("ort"), QStringLiteral("Helység"), 113, false}};
}

TAddressListModel::TAddressListModel(const DbQuery& query, std::vector<TAddressColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)) {
    Bind();
}

// A field the query lacks gets index -1. data turns that into an empty cell, or an invalid user
// id, so a query without such a column shows blanks and does not fail.
void TAddressListModel::Bind() {
    fieldOf_.clear();
    for (const TAddressColumn& column : columns_)
        fieldOf_.push_back(query_.FieldIndex(column.field));
    idField_ = query_.FieldIndex(QStringLiteral("user_id"));
}

// The scope guard runs Bind and endResetModel even when change throws. The model never stays
// half-reset, and it binds against the query as change left it.
void TAddressListModel::Reopen(const std::function<void()>& change) {
    beginResetModel();
    auto end = qScopeGuard([this] {
        Bind();
        endResetModel();
    });
    change();
}

int TAddressListModel::rowCount(const QModelIndex& parent) const {
    // A closed query counts as zero rows, so views never read values from it.
    return parent.isValid() || !query_.Active() ? 0 : query_.RecordCount();
}

int TAddressListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TAddressListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const auto c = static_cast<size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: {
        const int f = fieldOf_[c];
        return f < 0 ? QString() : query_.Value(index.row(), f).toString();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (columns_[c].rightAligned ? Qt::AlignRight : Qt::AlignLeft));
    // Every column of a row answers UserIdRole with the same user_id, so a caller can take the id
    // from whichever cell it has.
    case UserIdRole: return idField_ < 0 ? QVariant() : query_.Value(index.row(), idField_);
    default: return {};
    }
}

QVariant TAddressListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[static_cast<size_t>(section)].title;
    return {};
}

Qt::ItemFlags TAddressListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}
