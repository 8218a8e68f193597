#pragma once
#include <QString>
#include <QStringList>

#include <array>

class DbCommand;
class DbConnection;
class Prompts;

// The job database schema: its embedded scripts, the creation of a new schema and the version
// check with its upgrade walk.
namespace SchemaScripts {

inline constexpr const char* CurrentVersion = "2.200";
// Resource paths of the three scripts.
inline constexpr const char* CreationScript = ":/sql/create.sql";
inline constexpr const char* Upgrade2100Script = ":/sql/upgrade2100.sql";
inline constexpr const char* Upgrade2200Script = ":/sql/upgrade2200.sql";

// One position of the upgrade walk: the version prefix, and the script run when the walk passes
// it (none for the current version, where the walk ends).
struct UpgradeStep {
    const char* prefix;
    const char* script;
};
inline constexpr std::array<UpgradeStep, 3> UpgradeChain = {{
    {"2.0", Upgrade2100Script},
    {"2.1", Upgrade2200Script},
    {"2.2", nullptr},
}};

// Text of an embedded script. Throws EAppError when it is missing.
QString LoadScript(const char* resource);

// Runs the creation script on a new, empty database.
void CreateSchema(DbCommand& command, Prompts& prompts);

// What the database lacks of the content the upgrade scripts add up to the version prefix
// `prefix` ("2.1": the column project_number; "2.2": also the columns RDM, Rlaenge, WRefill,
// PKritIST and PKritSOLL, and the test kinds 30, 31, 32, 40 and 48): a missing column as
// "headers.<column>", a column with NULL values as "headers.<column> = NULL", a missing test
// kind as "PrufParams <param_id>". Empty when it is complete. Throws EDbError.
QStringList MissingContent(DbConnection& connection, const char* prefix);

// The version check of an opened job database. Reads the version with "select info from
// SysInfo" / "where info_id = 1". When its first three characters differ from those of the
// current version, or the database lacks content of its own or an earlier version (an upgrade
// saved half done), asks whether to convert the data and, on Yes, runs the upgrade scripts from
// that version on (a repair passes over the statements whose column or row is there already)
// and adds the test kind 48 when it is missing. Returns true when the database was converted
// (it is then modified), false when it was current and complete.
// Throws EAbort when the user declines (with a message for a log, nothing shown); shows the
// message and throws EAbort carrying it when the version is missing, empty or unknown, and when
// the converted database is not complete (a statement failed for another reason than an
// existing test kind): the file must then keep its content. Throws EDbError when the version
// cannot be read.
bool CheckVersion(DbConnection& connection, DbCommand& command, Prompts& prompts);

// True when CheckVersion would find the database current and complete; reads only, shows nothing
// and changes nothing (false also for a version it would refuse).
bool IsCurrentVersion(DbConnection& connection);

} // namespace SchemaScripts
