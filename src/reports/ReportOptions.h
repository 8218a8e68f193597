#pragma once
#include <QString>

// The three texts every graphic report prints: two additional lines and the tester's name, and
// the company's logo. They live in section "Ident" of the INI file, beside the ident lines.
struct TReportOptions {
    QString Text1;
    QString Text2;
    QString pruffer;
    // The logo's picture: a name in the per-user data folder (or an absolute path); empty for the
    // program's own logo (see ReportLogo.h). Initialised here, so that options written as the
    // three texts alone leave it empty.
    QString Logo = {};
};

namespace ReportOptionKeys {
inline constexpr int MaxLength = 24;
QString Section(); // "Ident"
QString Text1();   // "Text1"
QString Text2();   // "Text2"
QString Tester();  // "Vizsgáló személy"
QString Logo();    // "Logo"
} // namespace ReportOptionKeys

// Reads the three texts, each cut to its first 24 characters, a missing key giving its default
// ("Zusatztext 1", "Zusatztext 2", "Sampelo"), and the logo (none when missing). When there is no INI file, one is
// created with the three defaults first; when it cannot be created, the defaults are read all the same.
TReportOptions LoadReportOptions(const QString& iniFile);
TReportOptions LoadReportOptions(); // Paths::IniFile()
// Writes the three texts (cut to 24 characters) and the logo; other keys of the file stay.
void SaveReportOptions(const TReportOptions& options, const QString& iniFile);
void SaveReportOptions(const TReportOptions& options);
