#pragma once
#include <QString>
#include <QStringList>

// The help topics the program opens by name or by number. Each is the identifier of a keyword
// of the help file (resources/help/tamvik.qhp): the commands' help context numbers as digits,
// the named topics of the dialogs as their names.
namespace HelpTopic {
// Topics opened by the help buttons and F1 of the dialogs.
inline const QString EditSeries = QStringLiteral("Messreihen bearbeiten");
inline const QString ReportFunctions = QStringLiteral("Berichtfunktionen");
inline const QString AddressImport = QStringLiteral("Adressbuch importieren");
inline const QString SeriesBrowser = QStringLiteral("Adatbank-ablak");
inline const QString IdentLines = QStringLiteral("Azonosító sorok");
inline const QString Transfer = QStringLiteral("Adatátvitel");
inline const QString AddressBook = QStringLiteral("Címjegyzék");
inline const QString Overview = QStringLiteral("Teljes áttekintés");
inline const QString ReportOptions = QStringLiteral("Kisegíto információk");

// Help context numbers of the report options dialog's fields and its cancel button.
constexpr int OptionsText1 = 3080;
constexpr int OptionsText2 = 3081;
constexpr int OptionsPruffer = 3082;
constexpr int OptionsCancel = 3013;

// The identifier of a help context number.
inline QString FromContext(int helpContext) { return QString::number(helpContext); }

// Every topic the dialogs and windows open (the main window's commands apart, which carry their
// numbers in the command table).
QStringList DialogTopics();
} // namespace HelpTopic
