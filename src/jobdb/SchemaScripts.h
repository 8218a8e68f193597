#pragma once
#include <QString>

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

// The version check of an opened job database. Reads the version with "select info from
// SysInfo" / "where info_id = 1"; when its first three characters differ from those of the
// current version, asks whether to convert the data and, on Yes, runs the upgrade scripts from
// the found version on. Returns true when the database was converted (it is then modified),
// false when it was current. Throws EAbort when the user declines, EDbError when the version
// cannot be read.
bool CheckVersion(DbConnection& connection, DbCommand& command, Prompts& prompts);

} // namespace SchemaScripts
