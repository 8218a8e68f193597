#pragma once
#include <QString>

// Reads an entry of the program's version information ("FileVersion", "ProductVersion",
// "ProductName", "InternalName", "OriginalFilename"); these are compiled in by the build.
// Unknown entries give empty text.
QString ReadVersionValue(const QString& entry);

namespace VersionTexts {
QString ApplicationTitle(); // "Tamvik 2.4"
QString MainCaption();      // "Tamvik 2.4 (Magyar)"
QString AboutCaption();     // "Tamvik Programról"
QString DeviceLabel();      // "BREKSTAL RO Zaruzor IRE"
QString MainVersionLabel(); // "V 2.4"
QString LanguageCode();     // "HU"
QString Notice();           // the short notice text of the labels and the report line

// "v %s (%s)" with the file version and the language code.
QString VersionLabel(const QString& fileVersion);
// "TAMVIK V. %s (%s), %s": the report variable `version`.
QString ReportVersionLine(const QString& fileVersion);
// Both with ReadVersionValue("FileVersion").
QString VersionLabel();
QString ReportVersionLine();

QString NameLabel(const QString& name);       // "Név: %s"
QString CompanyLabel(const QString& company); // "Cég: %s"
} // namespace VersionTexts

// The user's name and company from the read-only system settings file (values "Name" and
// "Company" in its group "2.4"); a missing file or value gives empty text.
struct OwnerInfo {
    QString name;
    QString company;
};
OwnerInfo ReadOwnerInfo();
OwnerInfo ReadOwnerInfo(const QString& systemSettingsFile);
