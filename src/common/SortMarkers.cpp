/*
 * Turns clicks on sortable grid titles into a list of sort markers, writes the markers as an SQL
 * "order by" clause, and reads such an order back. Only the position in the list ranks the
 * columns. Each column appears in the list at most once, which ToggleSortMarker and
 * ParseSortMarkers both keep.
 */
#include "common/SortMarkers.h"

#include "common/AppError.h"

#include <algorithm>

TSortMarkers ToggleSortMarker(const TSortMarkers& markers, int column, bool control) {
    TSortMarkers result = markers;
    auto it = std::find_if(result.begin(), result.end(), [column](const TSortMarker& m) { return m.column == column; });
    if (!control) {
        // A plain click on the only ascending column turns it to descending. Any other plain click
        // starts ascending: [{2, asc}] clicked on 2 gives [{2, desc}], clicked on 5 gives [{5,
        // asc}], and a descending 2 clicked again gives [{2, asc}].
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
    // With no markers the text is just "order by ", with no fields after it.
    QString text = QStringLiteral("order by ");
    for (size_t p = 0; p < markers.size() && p < MaxSortPositions; ++p) {
        if (p > 0)
            text += QStringLiteral(", ");
        // at() needs every marker column to be an index into fields.
        text += fields.at(markers[p].column);
        if (markers[p].descending)
            text += QStringLiteral(" DESC");
    }
    return text;
}

TSortMarkers ParseSortMarkers(const QString& text, const QStringList& fields) {
    TSortMarkers markers;
    // An empty text still splits into one empty item; it names no field and so throws.
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QStringList words = item.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int column = -1;
        // Empty fields never match, so a column that does not sort cannot be named. If two columns
        // carry the same field, the last one wins.
        for (int c = 0; !words.isEmpty() && c < fields.size(); ++c)
            if (!fields[c].isEmpty() && words[0].compare(fields[c], Qt::CaseInsensitive) == 0)
                column = c;
        bool descending = false;
        bool ok = column >= 0 && words.size() <= 2;
        if (ok && words.size() == 2) {
            descending = words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            ok = descending || words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0;
        }
        // A field given twice fails here, because markers already holds its column.
        ok = ok && std::none_of(markers.begin(), markers.end(),
                                [column](const TSortMarker& m) { return m.column == column; });
        if (!ok) {
            QStringList names = fields;
            // The message lists only the fields that can be given.
            names.removeAll(QString());
            throw EAppError(QStringLiteral("invalid sort order \"%1\": give fields of %2, each once, optionally "
                                           "followed by DESC")
                                .arg(item.trimmed(), names.join(QStringLiteral(", "))));
        }
        markers.push_back({column, descending});
    }
    return markers;
}
