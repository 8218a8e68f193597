/*
 * Reads and writes the report texts and the logo name in one INI section, under the keys that
 * ReportOptionKeys returns. Loading first creates a missing file with the three default texts and
 * ignores an EAppError from that write. Both loading and saving cut the texts to MaxLength
 * characters; the logo is never cut.
 */
#include "reports/ReportOptions.h"

#include "common/AppError.h"
#include "common/IniFile.h"
#include "common/Paths.h"

namespace ReportOptionKeys {
QString Section() { return QStringLiteral("Ident"); }
QString Text1() { return QStringLiteral("Text1"); }
QString Text2() { return QStringLiteral("Text2"); }
QString Tester() { return QStringLiteral("Vizsgáló személy"); }
QString Logo() { return QStringLiteral("Logo"); }
} // namespace ReportOptionKeys

namespace {
const QString kDefaultText1 = QStringLiteral("Zusatztext 1");
const QString kDefaultText2 = QStringLiteral("Zusatztext 2");
const QString kDefaultTester = QStringLiteral("Sampelo");

// Keeps the first MaxLength (24) characters; a shorter text stays as it is.
QString Cut(const QString& s) { return s.left(ReportOptionKeys::MaxLength); }
} // namespace

TReportOptions LoadReportOptions(const QString& iniFile) {
    using namespace ReportOptionKeys;
    TIniFile ini(iniFile);
    if (!ini.Exists()) {
        // A folder that cannot take the file leaves the defaults, read below; the program and
        // its reports go on with them.
        try {
            // Logo is not written here, so a file created this way reads back an empty logo, which
            // is the program's own.
            ini.WriteStrings(Section(),
                             {{Text1(), kDefaultText1}, {Text2(), kDefaultText2}, {Tester(), kDefaultTester}});
        } catch (const EAppError&) {
        }
    }
    TReportOptions o;
    o.Text1 = Cut(ini.ReadString(Section(), Text1(), kDefaultText1));
    o.Text2 = Cut(ini.ReadString(Section(), Text2(), kDefaultText2));
    o.pruffer = Cut(ini.ReadString(Section(), Tester(), kDefaultTester));
    // Not passed through Cut, so a path longer than 24 characters is kept whole.
    o.Logo = ini.ReadString(Section(), Logo(), QString());
    return o;
}

TReportOptions LoadReportOptions() { return LoadReportOptions(Paths::IniFile()); }

void SaveReportOptions(const TReportOptions& options, const QString& iniFile) {
    using namespace ReportOptionKeys;
    // The four keys are written in one call, including an empty Logo.
    TIniFile(iniFile).WriteStrings(Section(), {{Text1(), Cut(options.Text1)},
                                               {Text2(), Cut(options.Text2)},
                                               {Tester(), Cut(options.pruffer)},
                                               {Logo(), options.Logo}});
}

void SaveReportOptions(const TReportOptions& options) { SaveReportOptions(options, Paths::IniFile()); }
