// tamvik-cli evaluate: the evaluation of one stored series, as the reports use it.
#include "CliCommand.h"
#include "JsonOut.h"
#include "ReadOnlyCopy.h"

#include "reports/SeriesEvaluation.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
// Absent values become JSON null, so a missing part can be told apart from zero, false or empty
// text.
QString Number(const std::optional<double>& v) { return v ? JsonOut::Number(*v) : QStringLiteral("null"); }
QString Text(const std::optional<QString>& v) { return v ? JsonOut::Quote(*v) : QStringLiteral("null"); }
QString Bool(const std::optional<bool>& v) {
    return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

QString ToJson(const TSeriesEvaluation& e) {
    // `part` reads one member of BeginEnd through a pointer to member; for example,
    // part(&TBeginEnd::pressend) gives e.BeginEnd->pressend. All four begin and end values are
    // null together when BeginEnd is absent.
    auto part = [&](double TBeginEnd::*m) -> std::optional<double> {
        return e.BeginEnd ? std::optional<double>((*e.BeginEnd).*m) : std::nullopt;
    };
    // pd and td are derived by TBeginEnd and follow the same null rule as the values they come
    // from.
    const auto pd = e.BeginEnd ? std::optional<double>(e.BeginEnd->pd()) : std::nullopt;
    const auto td = e.BeginEnd ? std::optional<double>(e.BeginEnd->td()) : std::nullopt;
    // OBText and Norm are written only for the usability check, and LQText also for the loss
    // quantity report. For every other kind these keys are null, even when the evaluation holds
    // text for them.
    const bool kind5 = e.ReportKind == rkUsabilityCheck;
    const bool lossText = kind5 || e.ReportKind == rkLossQuantity;
    return JsonOut::Object()
        .AddNumber(QStringLiteral("ReportKind"), e.ReportKind)
        .Add(QStringLiteral("EvaluationEnabled"), Bool(e.EvaluationEnabled))
        .Add(QStringLiteral("pressbegin"), Number(part(&TBeginEnd::pressbegin)))
        .Add(QStringLiteral("tempbegin"), Number(part(&TBeginEnd::tempbegin)))
        .Add(QStringLiteral("pressend"), Number(part(&TBeginEnd::pressend)))
        .Add(QStringLiteral("tempend"), Number(part(&TBeginEnd::tempend)))
        .Add(QStringLiteral("pd"), Number(pd))
        .Add(QStringLiteral("td"), Number(td))
        .Add(QStringLiteral("LQText"), lossText ? JsonOut::Quote(e.LQText) : QStringLiteral("null"))
        .Add(QStringLiteral("lq"), Text(e.lq))
        .Add(QStringLiteral("OBText"), kind5 ? JsonOut::Quote(e.OBText) : QStringLiteral("null"))
        .Add(QStringLiteral("Norm"), kind5 ? JsonOut::Quote(e.Norm) : QStringLiteral("null"))
        .Add(QStringLiteral("Memo_Bewertung_visible"), Bool(e.Memo_Bewertung_visible))
        .AddText(QStringLiteral("vac_typeoftest"), e.vac_typeoftest)
        .Add(QStringLiteral("Show_pipelength"), Bool(e.Show_pipelength))
        .Add(QStringLiteral("LeitungsVolumen"),
             e.Adaptation ? JsonOut::Quote(e.Adaptation->LeitungsVolumen) : QStringLiteral("null"))
        .Add(QStringLiteral("frV_AnpassZeit_SOLL"),
             e.Adaptation ? JsonOut::Quote(e.Adaptation->frV_AnpassZeit_SOLL) : QStringLiteral("null"))
        .AddText(QStringLiteral("head_date"), e.head_date)
        .AddText(QStringLiteral("time_soll"), e.time_soll)
        .AddText(QStringLiteral("time_ist"), e.time_ist)
        .ToString();
}

int Evaluate(const QCommandLineParser& args) {
    QTextStream err(stderr);
    const qint64 id = HeaderIdArgument(args);
    try {
        // The evaluation reads a ReadOnlyCopy made from the absolute path of the job database. The
        // copy's lifetime ends with the try block, on success as on EAppError.
        ReadOnlyCopy copy(QFileInfo(args.positionalArguments()[0]).absoluteFilePath());
        // The JSON is printed only once EvaluateSeries has returned, so a failed evaluation writes
        // only its reason, to standard error, and returns 1.
        QTextStream(stdout) << ToJson(EvaluateSeries(copy.Connection(), id)) << '\n';
        return 0;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

// The command's entry takes the job database file and the header id, and no options.
const CliCommand::Add kEvaluate{{.name = "evaluate",
                                 .usage = "evaluate FILE.tvd HEADER_ID",
                                 .description = "evaluate a series (JSON)",
                                 .arguments = {kJobDatabaseArgument, kHeaderIdArgument},
                                 .run = Evaluate}};
} // namespace
