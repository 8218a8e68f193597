#pragma once
// The job database that a receive stores into, as the Get data command finds it when no job
// database window is open.
#include <QString>

namespace TransferJobDatabase {
// True when the file at `path` reads as a job database: a database file holding the version
// table and the tables a job database window opens. It tells a file that is no job database
// apart from the other ways an open ends (a declined upgrade, a file another program holds),
// which show their own messages or none. The check reads a copy in the temp folder, so the
// file itself is never changed; when no copy can be made, nothing is known against the file
// and the result is true.
bool IsJobDatabaseFile(const QString& path);
} // namespace TransferJobDatabase
