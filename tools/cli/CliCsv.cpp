#include "CliCsv.h"

TCsvFormat CsvFormatOption(const QCommandLineParser& args) {
    // Asked only when given: a command without the decimal option has the locale's decimal sign.
    const auto given = [&](const QString& name) {
        return args.optionNames().contains(name) ? args.value(name) : QString();
    };
    try {
        return TCsvFormat::WithOverrides(given(QStringLiteral("separator")), given(QStringLiteral("decimal")));
    } catch (const EAppError& e) {
        throw ECliUsage(e.message());
    }
}
