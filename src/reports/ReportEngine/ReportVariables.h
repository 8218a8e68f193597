#pragma once
#include "reports/ReportEngine/ReportValue.h"

#include <QHash>
#include <QString>
#include <mutex>

// The report variables the program supplies: one store for the whole run. A value set for one
// report stays for later reports until it is set again. Names ignore case, as the layouts do.
// A layout's own definition of a name applies only while the store has no value of that name.
class TReportVariables {
public:
    static TReportVariables& Instance();

    void Set(const QString& name, const TReportValue& value);
    void SetText(const QString& name, const QString& text) { Set(name, TReportValue::FromText(text)); }
    void SetNumber(const QString& name, double v) { Set(name, TReportValue::FromNumber(v)); }
    void SetBool(const QString& name, bool v) { Set(name, TReportValue::FromBool(v)); }
    bool Find(const QString& name, TReportValue& value) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    QHash<QString, TReportValue> values_;
};
