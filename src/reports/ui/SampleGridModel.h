#pragma once
#include "reports/TrackSeries.h"

#include <QAbstractTableModel>

// The samples of a series for the report window's grid: time as elapsed-time text, temperature
// and pressure with two decimals, under titles with the series' units.
class TSampleGridModel : public QAbstractTableModel {
public:
    explicit TSampleGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetSeries(TTrackSeries series);
    const TTrackSeries& Series() const { return series_; }
    void SetUnits(const QString& tunit, const QString& punit);
    // Row of the sample at `time`; -1 when there is none.
    int RowOfTime(double time) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TTrackSeries series_;
    QString tunit_;
    QString punit_;
};
