#include "common/SortMarkers.h"

#include <algorithm>

TSortMarkers ToggleSortMarker(const TSortMarkers& markers, int column, bool control) {
    TSortMarkers result = markers;
    auto it = std::find_if(result.begin(), result.end(), [column](const TSortMarker& m) { return m.column == column; });
    if (!control) {
        const bool descending = it != result.end() && !it->descending;
        return {{column, descending}};
    }
    if (it == result.end())
        result.push_back({column, false});
    else if (!it->descending)
        it->descending = true;
    else
        result.erase(it);
    return result;
}

QString SortOrderText(const TSortMarkers& markers, const QStringList& fields) {
    QString text = QStringLiteral("order by ");
    for (size_t p = 0; p < markers.size() && p < MaxSortPositions; ++p) {
        if (p > 0)
            text += QStringLiteral(", ");
        text += fields.at(markers[p].column);
        if (markers[p].descending)
            text += QStringLiteral(" DESC");
    }
    return text;
}
