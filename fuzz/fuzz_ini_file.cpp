// The INI file is the user's to edit: any bytes must read without a crash, and writing the
// report options into it must keep every other key readable with its old value.
#include "common/IniFile.h"
#include "reports/ReportOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.path() + "/Tamvik.INI";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TIniFile ini(path);
    const QString line1 = ini.ReadString("Ident", "Line1", "-");
    const QString other = ini.ReadString("Other", "Key", "-");
    const TReportOptions options = LoadReportOptions(path);
    if (options.Text1.size() > 24 || options.Text2.size() > 24 || options.pruffer.size() > 24)
        std::abort();
    SaveReportOptions({"egy", "kettő", "Vizsgáló"}, path);
    const TReportOptions back = LoadReportOptions(path);
    if (back.Text1 != "egy" || back.Text2 != "kettő" || back.pruffer != "Vizsgáló")
        std::abort();
    // Keys other than the three keep their values (unless the input named them twice, where
    // the first one counts, as before).
    if (ini.ReadString("Ident", "Line1", "-") != line1 || ini.ReadString("Other", "Key", "-") != other)
        std::abort();
    return 0;
}
