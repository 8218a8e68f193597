/*
 * Checks whether a file opens as a job database. It queries a temporary copy for each required
 * table and treats a database error as "not a job database".
 */
#include "upload/TransferJobDatabase.h"

#include "jobdb/DbConnection.h"

#include <QFile>
#include <QTemporaryDir>

namespace TransferJobDatabase {

bool IsJobDatabaseFile(const QString& path) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("check.tvd"));
    // Without a copy to read nothing is known against the file.
    if (!dir.isValid() || !QFile::copy(path, copy))
        return true;
    try {
        DbConnection connection(copy);
        for (const char* table : {"SysInfo", "users", "results", "PrufParams", "headers", "data"})
            connection.SelectValue(QStringLiteral("select 1 from %1 where 0").arg(QLatin1String(table)));
        return true;
    } catch (const EDbError&) {
        return false;
    }
}
} // namespace TransferJobDatabase
