/*
 * Supplies the header grid of a job database window: a fixed column table, helpers that turn title
 * clicks and written orders into sort markers and the header query's order line, and a Qt table
 * model over a header query. The model's Bind caches the query's field indexes and fills three
 * lookup hashes from the result and test-kind queries; Text resolves each cell through them. Any
 * close and open of the header query must run inside Reopen, which resets the model and rebinds
 * even when the change throws. DeleteHeaders and OpenListedHeaders work on the database directly;
 * OpenListedHeaders builds a series tree, takes a node's filter and writes it with the order into
 * the header query before opening it.
 */
#include "browser/HeaderGrid.h"

#include "browser/SeriesTree.h"
#include "common/AppError.h"
#include "common/DateTimeValue.h"
#include "jobdb/JobDatabase.h"

#include <algorithm>

namespace {
// Serves both as a new window's order and as the fallback when no marker is left.
const QString kInitialOrder = QStringLiteral("order by head_date, name, street, PLZ");

// Closes the model's reset on every way out of a reopen.
class ResetGuard {
public:
    // The destructor runs `end_`, so the reset is closed whether the change returns or throws;
    // copying is deleted so that it runs only once.
    explicit ResetGuard(const std::function<void()>& end) : end_(end) {}
    ~ResetGuard() { end_(); }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;

private:
    std::function<void()> end_;
};
} // namespace

const std::vector<THeaderColumn>& HeaderGridColumns() {
    // Built once on first call. The positions are the column indexes used by sort markers,
    // `kindOf_` and `fieldOf_`, so reordering entries changes all of them. "result", "MASTP" and
    // "GASTP" are the columns that do not sort.
    static const std::vector<THeaderColumn> columns = {
        {"project_number", QStringLiteral("Projekt szám"), 97, 20, true},
        {"result", QStringLiteral("Eredmény"), 73, 20, false},
        {"head_date", QStringLiteral("Dátum"), 109, 20, true},
        {"name", QStringLiteral("Név"), 100, 0, true},
        {"street", QStringLiteral("Utca"), 77, 20, true},
        {"PLZ", QStringLiteral("Irányítószám"), 60, 20, true},
        {"ORT", QStringLiteral("Helység"), 61, 20, true},
        {"MASTP", QStringLiteral("Mérés jellege"), 110, 20, false},
        {"GASTP", QStringLiteral("Vezeték/Vizsgálat jellege"), 110, 20, false},
    };
    return columns;
}

int HeaderColumnIndex(const QString& field) {
    const auto& columns = HeaderGridColumns();
    // Linear search; "plz" gives 5, and an unknown field gives -1.
    for (size_t i = 0; i < columns.size(); ++i)
        if (field.compare(QLatin1String(columns[i].field), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TSortMarkers InitialSortMarkers() {
    TSortMarkers markers;
    // head_date, name, street, PLZ and ORT give columns 2 to 6; the second member false marks each
    // one ascending.
    for (const char* field : {"head_date", "name", "street", "PLZ", "ORT"})
        markers.push_back({HeaderColumnIndex(QLatin1String(field)), false});
    return markers;
}

QString InitialOrderText() { return kInitialOrder; }

QString OrderText(const TSortMarkers& markers) {
    if (markers.empty())
        return kInitialOrder;
    QStringList fields;
    // Field names in column order, so that a marker's column index picks its field.
    for (const THeaderColumn& column : HeaderGridColumns())
        fields << QLatin1String(column.field);
    return SortOrderText(markers, fields);
}

TSortMarkers ClickSortMarker(const TSortMarkers& markers, int column, bool control) {
    const auto& columns = HeaderGridColumns();
    // A click outside the grid or on a column that does not sort, such as "Eredmény" at index 1,
    // returns the markers unchanged.
    if (column < 0 || column >= static_cast<int>(columns.size()) || !columns[static_cast<size_t>(column)].sortable)
        return markers;
    return ToggleSortMarker(markers, column, control);
}

TSortMarkers ParseSortOrder(const QString& text) {
    if (text.trimmed().isEmpty())
        return InitialSortMarkers();
    // The sortable columns by their fields, in the order the message names them.
    QStringList fields;
    // Columns that do not sort enter as empty strings, which keeps each position equal to its
    // column index.
    for (const THeaderColumn& column : HeaderGridColumns())
        fields << (column.sortable ? QString::fromLatin1(column.field) : QString());
    return ParseSortMarkers(text, fields);
}

int ResultPicture(const QVariant& resultId) {
    // Null is checked first because a null value's toInt gives 0, which would show the red cross.
    if (resultId.isNull())
        return -1;
    switch (resultId.toInt()) {
    case 1: return 0;
    case 0: return 1;
    case 2: return 2;
    default: return -1;
    }
}

THeaderGridModel::THeaderGridModel(DbQuery& headers, const DbQuery& results, const DbQuery& prufParams, QObject* parent)
    : QAbstractTableModel(parent), headers_(headers), results_(results), prufParams_(prufParams) {
    // Binding here makes the indexes and lookups valid before any view asks for data.
    Bind();
}

void THeaderGridModel::Bind() {
    // The hashes are cleared first so that a lookup query that is now closed leaves its hash empty
    // instead of keeping old texts.
    resultTexts_.clear();
    prufung_.clear();
    leitung_.clear();
    auto read = [](const DbQuery& q, const char* key, const char* value, QHash<int, QString>& into) {
        const int k = q.FieldIndex(QLatin1String(key));
        const int v = q.FieldIndex(QLatin1String(value));
        // An inactive query or a missing key or value column adds nothing; its cells then show
        // empty text. With duplicate keys the later row wins.
        if (!q.Active() || k < 0 || v < 0)
            return;
        for (int row = 0; row < q.RecordCount(); ++row)
            into.insert(q.Value(row, k).toInt(), q.Value(row, v).toString());
    };
    read(results_, "result_id", "result", resultTexts_);
    read(prufParams_, "param_id", "prufung", prufung_);
    read(prufParams_, "param_id", "leitung", leitung_);

    const auto& columns = HeaderGridColumns();
    fieldOf_.assign(columns.size(), -1);
    kindOf_.assign(columns.size(), TColumnKind::Plain);
    for (size_t c = 0; c < columns.size(); ++c) {
        fieldOf_[c] = headers_.FieldIndex(QLatin1String(columns[c].field));
        const std::string_view field = columns[c].field;
        // The kind is chosen by field name; every other field shows its text as it stands.
        kindOf_[c] = field == "result"      ? TColumnKind::Result
                     : field == "MASTP"     ? TColumnKind::Prufung
                     : field == "GASTP"     ? TColumnKind::Leitung
                     : field == "head_date" ? TColumnKind::Date
                                            : TColumnKind::Plain;
    }
    // The key fields are read separately since they are not grid columns; each stays -1 when the
    // query lacks it.
    headerIdField_ = headers_.FieldIndex(QStringLiteral("header_id"));
    resultIdField_ = headers_.FieldIndex(QStringLiteral("result_id"));
    paramIdField_ = headers_.FieldIndex(QStringLiteral("param_id"));
}

void THeaderGridModel::Reopen(const std::function<void()>& change) {
    // The reset begins before `change` touches the query, so no view reads rows while it is
    // closed.
    beginResetModel();
    ResetGuard guard([this] {
        Bind();
        endResetModel();
    });
    change();
}

void THeaderGridModel::Refresh() {
    // An empty change only re-reads the lookups and indexes and resets the views.
    Reopen([] {});
}

int THeaderGridModel::rowCount(const QModelIndex& parent) const {
    // A closed query shows no rows; a valid parent has no children, since the model is a flat
    // table.
    return parent.isValid() || !headers_.Active() ? 0 : headers_.RecordCount();
}

int THeaderGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(HeaderGridColumns().size());
}

QString THeaderGridModel::Text(int row, int column) const {
    // Out-of-range cells give empty text instead of reading past the query.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QString();
    // A missing key field, a null key or a key absent from the table all give empty text.
    auto lookup = [&](int keyField, const QHash<int, QString>& table) {
        if (keyField < 0)
            return QString();
        const QVariant key = headers_.Value(row, keyField);
        return key.isNull() ? QString() : table.value(key.toInt());
    };
    const auto c = static_cast<size_t>(column);
    switch (kindOf_[c]) {
    case TColumnKind::Result: return lookup(resultIdField_, resultTexts_);
    case TColumnKind::Prufung: return lookup(paramIdField_, prufung_);
    case TColumnKind::Leitung: return lookup(paramIdField_, leitung_);
    case TColumnKind::Date:
        // A null date gives empty text; otherwise the stored number is formatted, so the query
        // must give the date as a number.
        return fieldOf_[c] < 0 || headers_.IsNull(row, fieldOf_[c]) ? QString()
                                                                    : SeriesDateText(headers_.Number(row, fieldOf_[c]));
    case TColumnKind::Plain: return fieldOf_[c] < 0 ? QString() : headers_.Text(row, fieldOf_[c]);
    }
    return QString();
}

QVariant THeaderGridModel::HeaderId(int row) const {
    if (headerIdField_ < 0 || row < 0 || row >= rowCount())
        return {};
    return headers_.Value(row, headerIdField_);
}

int THeaderGridModel::RowOfHeaderId(const QVariant& headerId) const {
    if (headerId.isNull() || headerIdField_ < 0)
        return -1;
    // Ids compare as 64-bit integers, so a header_id given as the text "42" finds the row holding
    // the number 42. The scan is linear and the first match wins.
    const qint64 id = headerId.toLongLong();
    for (int row = 0; row < rowCount(); ++row)
        if (headers_.Value(row, headerIdField_).toLongLong() == id)
            return row;
    return -1;
}

QVariant THeaderGridModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes left over from a larger row count.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return Text(index.row(), index.column());
    case ResultPictureRole:
        // Every column but "result" answers -1, an int, instead of an empty variant, matching the
        // role's contract.
        if (std::string_view(HeaderGridColumns()[static_cast<size_t>(index.column())].field) != "result" ||
            resultIdField_ < 0)
            return -1;
        return ResultPicture(headers_.Value(index.row(), resultIdField_));
    case HeaderIdRole: return HeaderId(index.row());
    default: return {};
    }
}

QVariant THeaderGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the grid are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return HeaderGridColumns()[static_cast<size_t>(section)].title;
    return {};
}

Qt::ItemFlags THeaderGridModel::flags(const QModelIndex& index) const {
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DeleteHeaders(DbCommand& command, const QStringList& ids, const std::function<void(int)>& deleted) {
    // The text is set once and only the parameter changes per id; an empty list executes nothing.
    command.SetText(QStringLiteral("delete from headers where header_id=:header_id"));
    for (int i = 0; i < ids.size(); ++i) {
        command.SetParam(QStringLiteral("header_id"), ids[i]);
        command.Execute();
        if (deleted)
            deleted(i);
    }
}

void OpenListedHeaders(DbConnection& connection, DbQuery& headers, const QString& nodePath, const QString& sortText,
                       const QString& groupOrder) {
    // The order is parsed before any database work, so a bad order throws before the tree query
    // runs.
    const TSortMarkers markers = ParseSortOrder(sortText);
    TSeriesTree tree;
    tree.TreeQuery.SetConnection(&connection);
    if (!groupOrder.trimmed().isEmpty())
        tree.SetOrder(ParseGroupOrder(groupOrder));
    tree.Rebuild(QString());
    // Rebuild always creates "Összes" first, so AllNode is not null here.
    const QString path = nodePath.isEmpty() ? tree.AllNode()->Text : nodePath;
    const TSeriesNode* node = tree.FindNode(path);
    if (!node)
        throw EAppError(QStringLiteral("no such node in the series tree: %1").arg(nodePath));
    headers.SetConnection(&connection);
    // The query is closed before its filter line and parameters change, so Open runs the new
    // statement.
    headers.Close();
    SetFilter(node, headers);
    headers.SetLine(HeaderQueryOrderLine, OrderText(markers));
    headers.Open();
}
