#pragma once
#include "common/SortMarkers.h"
#include "jobdb/DbQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DbCommand;

// One column of the header grid: the field it shows, its title, its width at design size, its
// minimum width and whether a click on its title sorts.
struct THeaderColumn {
    const char* field;
    QString title;
    int width;
    int minWidth;
    bool sortable;
};

// The columns of the header grid, left to right.
const std::vector<THeaderColumn>& HeaderGridColumns();
// Column index of a field name (without regard to case), -1 when the grid has no such column.
int HeaderColumnIndex(const QString& field);

// Markers of a new window: "Dátum", "Név", "Utca", "Irányítószám", "Helység", ascending.
TSortMarkers InitialSortMarkers();
// The initial order line of the header query.
QString InitialOrderText();
// The order line for a set of markers: "order by " and the fields of positions 1 to 4, each
// followed by " DESC" when descending. With no marker at all the initial order line is kept,
// since "order by " alone is no statement.
QString OrderText(const TSortMarkers& markers);
// The markers after a click on the title of `column` (ToggleSortMarker); columns that do not
// sort leave the markers as they are.
TSortMarkers ClickSortMarker(const TSortMarkers& markers, int column, bool control);
// Reads an order written as fields separated by commas, each optionally followed by "ASC" or
// "DESC" ("head_date,name DESC"). Empty text gives the initial markers. Throws EAppError for a
// field the grid does not sort by, or one given twice.
TSortMarkers ParseSortOrder(const QString& text);

// Picture of a result in the "Eredmény" column: 0 a green tick for result_id 1, 1 a red cross
// for 0, 2 a document with a yellow burst for 2; -1 (no picture) for anything else.
int ResultPicture(const QVariant& resultId);

// The header query's rows as the grid shows them: one row per series, the grid's columns with
// their texts (dates as "dd.mm.yyyy - hh:nn", the lookups of result and test kind resolved).
// The model reads the query it is given; whoever closes and opens that query does so inside
// Reopen, so that views are reset around it.
class THeaderGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        ResultPictureRole = Qt::UserRole + 1, // int, -1 for none (result column only)
        HeaderIdRole,                         // the row's header_id
    };

    // `results` and `prufParams` are the window's lookup queries ("select * from results",
    // "select * from PrufParams").
    THeaderGridModel(DbQuery& headers, const DbQuery& results, const DbQuery& prufParams, QObject* parent = nullptr);

    // Runs `change` (which closes and opens the header query) with the model reset around it,
    // also when it fails.
    void Reopen(const std::function<void()>& change);
    // Re-reads the lookups and the rows (after the header query was opened elsewhere).
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Text of a cell as the grid shows it.
    QString Text(int row, int column) const;
    QVariant HeaderId(int row) const;
    // Row of a header_id, -1 when the query does not list it.
    int RowOfHeaderId(const QVariant& headerId) const;
    DbQuery& Headers() const { return headers_; }

private:
    void Bind();

    DbQuery& headers_;
    const DbQuery& results_;
    const DbQuery& prufParams_;
    QHash<int, QString> resultTexts_;
    QHash<int, QString> prufung_;
    QHash<int, QString> leitung_;
    // How each grid column makes its text: the field's text, the series' date, or a lookup.
    enum class TColumnKind { Plain, Date, Result, Prufung, Leitung };
    std::vector<TColumnKind> kindOf_;
    // Index in the header query of each grid column's field, and of the keys; -1 when missing.
    std::vector<int> fieldOf_;
    int headerIdField_ = -1;
    int resultIdField_ = -1;
    int paramIdField_ = -1;
};

// Deletes the series `ids` (header_id texts) one by one through the window's command object with
// "delete from headers where header_id=:header_id"; their samples go by the schema's cascade.
// After each delete `deleted` is called with the index of the id in the list. A failing delete
// stops the loop (the rows deleted before it stay deleted) and propagates.
void DeleteHeaders(DbCommand& command, const QStringList& ids, const std::function<void(int)>& deleted);

// The rows of the header query as a job database window lists them for the tree node `nodePath`
// (empty: "Összes") in the grouping order `groupOrder` (empty: name, date, project) and the
// order `sortText` (empty: the initial order): the tree is built on `connection`, the node's
// filter and the order are written into `headers` (a header query of 24 lines), and `headers`
// is opened. Throws EAppError when the path names no node, or for a bad order.
void OpenListedHeaders(DbConnection& connection, DbQuery& headers, const QString& nodePath,
                       const QString& sortText = {}, const QString& groupOrder = {});
