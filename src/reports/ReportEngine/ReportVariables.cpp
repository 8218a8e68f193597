/*
 * Holds the program-wide report variables in one instance, keyed by the lower-cased name so that
 * lookups ignore case. Each call takes the mutex, so Set, Find and Clear may come from different
 * threads.
 */
#include "reports/ReportEngine/ReportVariables.h"

TReportVariables& TReportVariables::Instance() {
    static TReportVariables store;
    return store;
}

void TReportVariables::Set(const QString& name, const TReportValue& value) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier value stored under the same name in any case.
    values_.insert(name.toLower(), value);
}

bool TReportVariables::Find(const QString& name, TReportValue& value) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(name.toLower());
    if (it == values_.constEnd())
        return false;
    value = *it;
    return true;
}

void TReportVariables::Clear() {
    std::lock_guard lock(mutex_);
    values_.clear();
}
