/*
 * Supplies the program's fixed version, caption and label texts, and the owner's name and company.
 * ReadVersionValue looks names up in a fixed table filled from the build's version constants. The
 * version label and report line without arguments fill in the FileVersion value this way.
 * ReadOwnerInfo reads the system settings file without writing to it.
 */
#include "common/VersionInfo.h"

#include "common/Paths.h"
#include "common/Version.h"

#include <QFileInfo>
#include <QSettings>

// The entry must match a name exactly, case included; any other name gives an empty text.
QString ReadVersionValue(const QString& entry) {
    using namespace tamvik::version;
    struct Item {
        const char* name;
        const char* value;
    };
    static const Item items[] = {{"FileVersion", FileVersion},
                                 {"ProductVersion", ProductVersion},
                                 {"ProductName", ProductName},
                                 {"InternalName", InternalName},
                                 {"OriginalFilename", OriginalFilename}};
    for (const Item& item : items) {
        if (entry == QLatin1String(item.name))
            return QString::fromUtf8(item.value);
    }
    return QString();
}

namespace VersionTexts {
QString ApplicationTitle() { return QStringLiteral("Tamvik 2.4"); }
QString MainCaption() { return QStringLiteral("Tamvik 2.4 (Magyar)"); }
QString AboutCaption() { return QString::fromUtf8("Tamvik Programról"); }
QString DeviceLabel() { return QStringLiteral("BREKSTAL RO Zaruzor IRE"); }
QString MainVersionLabel() { return QStringLiteral("V 2.4"); }
QString LanguageCode() { return QStringLiteral("HU"); }
QString Notice() { return QString::fromUtf8("© Brekstal, minden jog fenntartva"); }

QString VersionLabel(const QString& fileVersion) {
    // For a file version V the label reads "v V (HU)", with the language code taken from
    // LanguageCode.
    return QStringLiteral("v %1 (%2)").arg(fileVersion, LanguageCode());
}

QString ReportVersionLine(const QString& fileVersion) {
    return QStringLiteral("TAMVIK V. %1 (%2), %3").arg(fileVersion, LanguageCode(), Notice());
}

QString VersionLabel() { return VersionLabel(ReadVersionValue(QStringLiteral("FileVersion"))); }

QString ReportVersionLine() { return ReportVersionLine(ReadVersionValue(QStringLiteral("FileVersion"))); }

QString NameLabel(const QString& name) { return QString::fromUtf8("Név: %1").arg(name); }
QString CompanyLabel(const QString& company) { return QString::fromUtf8("Cég: %1").arg(company); }
} // namespace VersionTexts

OwnerInfo ReadOwnerInfo() { return ReadOwnerInfo(Paths::SystemSettingsFile()); }

OwnerInfo ReadOwnerInfo(const QString& systemSettingsFile) {
    OwnerInfo owner;
    // Without a regular file at the path, both fields stay empty. A folder with that name also
    // counts as missing.
    if (!QFileInfo(systemSettingsFile).isFile())
        return owner;
    // Read only: QSettings writes nothing back unless a value is set.
    QSettings s(systemSettingsFile, QSettings::IniFormat);
    // The values sit in the "2.4" group, the same root that the per-user settings use.
    s.beginGroup(QStringLiteral("2.4"));
    owner.name = s.value(QStringLiteral("Name")).toString();
    owner.company = s.value(QStringLiteral("Company")).toString();
    return owner;
}
