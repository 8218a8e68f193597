#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// Sort markers of a grid with sortable titles, in the order of their positions (the first
// element is position 1). A marker names the grid's column and its direction.
struct TSortMarker {
    int column;
    bool descending = false;
    bool operator==(const TSortMarker&) const = default;
};
using TSortMarkers = std::vector<TSortMarker>;

// Only the first four positions take part in the order.
inline constexpr int MaxSortPositions = 4;

// The markers after a click on the title of `column`. A plain click makes the column the only
// sort column, turning its direction when it was sorted already; a control-click adds the
// column at the next position, or turns an ascending marker to descending and removes a
// descending one.
TSortMarkers ToggleSortMarker(const TSortMarkers& markers, int column, bool control);

// "order by " followed by the fields of positions 1 to 4 (`fields` holds the field of each
// column), separated by ", ", each followed by " DESC" when its marker is descending.
QString SortOrderText(const TSortMarkers& markers, const QStringList& fields);

// Reads an order written as fields separated by commas, each optionally followed by "ASC" or
// "DESC" ("head_date,name DESC"). `fields` holds the field of each column (compared without
// regard to case), empty for a column that does not sort. Throws EAppError for another field,
// or one given twice.
TSortMarkers ParseSortMarkers(const QString& text, const QStringList& fields);
