/*
 * Serves a track series to a Qt item view as a three-column table, one row per sample, with
 * elapsed time, temperature and pressure. The header titles take the unit strings set through
 * SetUnits. SetSeries replaces the whole series inside a model reset, so views drop and re-read
 * every row, while SetUnits only asks them to refresh the titles.
 */
#include "reports/ui/SampleGridModel.h"

#include "common/DateTimeValue.h"

#include <algorithm>

void TSampleGridModel::SetSeries(TTrackSeries series) {
    beginResetModel();
    series_ = std::move(series);
    endResetModel();
}

void TSampleGridModel::SetUnits(const QString& tunit, const QString& punit) {
    tunit_ = tunit;
    punit_ = punit;
    // Sections 0 to 2 are all of the columns, so views re-read every title without touching the
    // rows.
    emit headerDataChanged(Qt::Horizontal, 0, 2);
}

int TSampleGridModel::RowOfTime(double time) const {
    // The search needs series_.time sorted ascending, and only an exact match counts: with times
    // {0, 1, 2}, time 1 gives row 1 and time 1.5 gives -1.
    const auto it = std::lower_bound(series_.time.begin(), series_.time.end(), time);
    return it != series_.time.end() && *it == time ? static_cast<int>(it - series_.time.begin()) : -1;
}

int TSampleGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(series_.size());
}

int TSampleGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TSampleGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The row is used without a range check, so every index a view passes must be below rowCount.
    const size_t row = static_cast<size_t>(index.row());
    switch (index.column()) {
    case 0: return ElapsedTimeText(series_.time[row]);
    case 1: return QString::number(series_.temp[row], 'f', 2);
    case 2: return QString::number(series_.press[row], 'f', 2);
    }
    return {};
}

QVariant TSampleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The grid is narrow: a title cut short is shown whole as its tool tip.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return QStringLiteral("Ido [hh:mm:ss]");
    case 1: return QStringLiteral("Homérséklet [%1]").arg(tunit_);
    case 2: return QStringLiteral("Nyomás [%1]").arg(punit_);
    }
    // Any other section has an empty title.
    return {};
}
