#include "jobdb/RescueFile.h"

#include "common/AppError.h"
#include "common/Win1250.h"
#include "jobdb/FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

namespace {
QString RescueFailure(const QString& reason) {
    return QStringLiteral("A biztonsági mentés nem írható: %1").arg(reason);
}

// The rescue file, written line by line straight to the file (no buffering in the program), and
// synced to the disk when it is closed.
class RescueWriter {
public:
    explicit RescueWriter(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            Fail();
    }

    void Entry(const QString& key, const QString& value) {
        const QByteArray line = (key + QLatin1Char(':') + value).toUtf8() + "\r\n";
        if (file_.write(line) != line.size())
            Fail();
    }
    void Entry(const QString& key, const QByteArray& received) { Entry(key, DecodeWin1250(received)); }
    void Entry(const QString& key, char received) { Entry(key, QByteArray(1, received)); }

    void Close() {
        if (!file_.flush() || ::fsync(file_.handle()) != 0)
            Fail();
        file_.close();
        FileOps::SyncDirectory(QFileInfo(file_.fileName()).absolutePath());
    }

private:
    [[noreturn]] void Fail() {
        throw EAppError(RescueFailure(file_.fileName() + QStringLiteral(": ") + file_.errorString()));
    }
    QFile file_;
};
} // namespace

QString RescueTimeText(const QDateTime& now, const QLocale& locale) {
    // The long time format of many locales carries the time zone ("18:39:18 UTC"): its letters
    // "t" outside quoted text are dropped, with the blanks that separated them.
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    QString timeFormat;
    bool quoted = false;
    for (const QChar c : longTime) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            timeFormat += c;
    }
    return locale.toString(now, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + timeFormat.simplified());
}

QString WriteRescueFile(TStoreStatus& status, const TXxInformation& information, qsizetype index, const QString& folder,
                        const QDateTime& now) {
    const TXxTable& t = information.Tables(index);
    QString path;
    try {
        path = FileOps::ReserveUniqueFile(folder, QStringLiteral("MR"), QStringLiteral(".tmp"));
    } catch (const EAppError& e) {
        throw EAppError(RescueFailure(e.message()));
    }
    // A file that could not be written whole goes again: an empty or cut file in the folder
    // would look like a rescued series.
    struct RemoveUnlessKept {
        QString path;
        bool keep = false;
        ~RemoveUnlessKept() {
            if (!keep)
                QFile::remove(path);
        }
    } cleanup{path};
    RescueWriter out(path);
    out.Entry(QStringLiteral("Time"), RescueTimeText(now));
    try {
        out.Entry(QStringLiteral("m_param_id"), t.MasTP);
        out.Entry(QStringLiteral("g_param_id"), t.GasTP);
        out.Entry(QStringLiteral("date"), t.Year + t.Month + t.Day + t.Hour + t.Minute);
        out.Entry(QStringLiteral("time_soll"), t.TimeSollHours + t.TimeSollMinutes + t.TimeSollSeconds);
        out.Entry(QStringLiteral("time_ist"), t.TimeIstHours + t.TimeIstMinutes + t.TimeIstSeconds);
        out.Entry(QStringLiteral("press_soll"), t.PressSoll);
        out.Entry(QStringLiteral("lost_quant"), t.LostQuant);
        out.Entry(QStringLiteral("tunit_id"), t.TempUnit);
        out.Entry(QStringLiteral("punit_id"), t.PressUnit);
        out.Entry(QStringLiteral("line1"), information.Line1);
        out.Entry(QStringLiteral("line2"), information.Line2);
        out.Entry(QStringLiteral("line3"), information.Line3);
        out.Entry(QStringLiteral("line4"), information.Line4);
        out.Entry(QStringLiteral("project_number"), t.ProjectNumber);
        out.Entry(QStringLiteral("RDM"), t.RDM);
        out.Entry(QStringLiteral("RLaenge"), t.RLaenge);
        out.Entry(QStringLiteral("WRefill"), t.WRefill);
        out.Entry(QStringLiteral("PKritIST"), t.PKritIST);
        out.Entry(QStringLiteral("PKritSOLL"), t.PKritSOLL);
        status.CheckAbort();
        out.Entry(QStringLiteral("StorePeriod"), t.Interval);
        const qsizetype n = t.ValueCount();
        if (n > 0)
            out.Entry(QStringLiteral("Tabelle"), QStringLiteral("press_value;temp_value"));
        for (qsizetype k = 0; k < n; ++k) {
            const TXxValue& v = t.Values(k);
            out.Entry(QStringLiteral("p/t"), v.Press + ';' + v.Temp);
            status.CheckAbort();
        }
    } catch (const EAbort&) {
        // The user cancelled: the file keeps what was written so far.
    }
    out.Close();
    cleanup.keep = true;
    return path;
}
