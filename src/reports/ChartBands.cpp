/*
 * Looks up which chart, if any, a band of a printed layout carries, from a fixed table of five
 * band and layout pairs that is built once on first use.
 */
#include "reports/ChartBands.h"

#include <array>

std::optional<TChartBand> ChartOfBand(const QString& layoutName, const QString& bandName) {
    static const std::array<TChartBand, 5> kBands{{
        {QStringLiteral("Uberlagerung1"), TBandChart::Track, QStringLiteral("frReport"), true},
        {QStringLiteral("Uberlagerung2"), TBandChart::Usability, QStringLiteral("frReport1"), false},
        {QStringLiteral("Uberlagerung_Gebrauchsfaehigkeitspruefung"), TBandChart::Usability,
         QStringLiteral("Report_Gebrauchsfaehigkeit"), false},
        {QStringLiteral("Uberlagerung3"), TBandChart::Track, QStringLiteral("frReport3"), true},
        {QStringLiteral("Overlay_Grafik_G600"), TBandChart::Track, QStringLiteral("frReport_DichtheitspruefungG600"),
         true},
    }};
    // Both names must match exactly and case-sensitively, so a listed band name in another layout
    // falls through to empty.
    for (const TChartBand& band : kBands)
        if (band.bandName == bandName && band.layoutName == layoutName)
            return band;
    return std::nullopt;
}
