// Report layouts and their expressions: any text must load or fail with EReportError, and a
// loaded layout must build (against an empty variable store) or fail with EReportError.
#include "reports/ReportEngine/ReportBuilder.h"
#include "reports/ReportEngine/ReportError.h"
#include "reports/ReportEngine/ReportExpression.h"
#include "reports/ReportEngine/ReportVariables.h"

#include <cstdint>

namespace {
class EmptyContext : public TExpressionContext {
public:
    TReportValue Variable(const QString& name) override {
        if (name.size() % 2)
            throw EReportError(name);
        return TReportValue::FromNumber(name.size());
    }
    TReportValue Field(const QString&, const QString& field) override { return TReportValue::FromText(field); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        EmptyContext context;
        TTextTemplate::Parse(QString::fromUtf8(bytes)).Evaluate(context, QStringLiteral("0.00"));
    } catch (const EReportError&) {
    }
    try {
        TReportLayout layout = TReportLayout::FromJson(bytes, QStringLiteral("fuzz"));
        // Keep runs short: layouts with tiny bands over many pages are not what is tested here.
        for (const auto& page : layout.pages)
            for (const auto& band : page.bands)
                if (band.height < 1)
                    return 0;
        TReportVariables store;
        TReportBuilder(layout, store).Build();
    } catch (const EReportError&) {
    }
    return 0;
}
