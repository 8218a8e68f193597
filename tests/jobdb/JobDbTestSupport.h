/*
 * A host for job database tests that does no window work: each callback only counts or appends its
 * argument to a public field, so a test can check afterwards which notifications came and in what
 * order.
 */
#pragma once
#include "jobdb/JobDatabase.h"

#include <QStringList>

// Host of a job database under test: records what the windows would be told.
class RecordingHost : public TJobDatabaseHost {
public:
    // SetBusy adds one for busy and subtracts one for idle, so zero means the busy calls were
    // balanced.
    int busyDepth = 0;
    int progressMax = 0;
    // Stays -1 until SetProgressPosition is first called, so a test can tell "never set" from
    // position zero.
    int progressPosition = -1;
    int steps = 0;
    QStringList recentFiles;
    int recentRefreshes = 0;
    QList<bool> modifiedChanges;
    QStringList captions;
    QStringList rebuilds;
    QList<bool> headerQueries;

    void SetBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int position) override { progressPosition = position; }
    void StepProgress() override { ++steps; }
    void AddRecentFile(const QString& fileName) override { recentFiles << fileName; }
    void RefreshRecentMenu() override { ++recentRefreshes; }
    void ModifiedChanged(bool modified) override { modifiedChanges << modified; }
    void CaptionChanged(const QString& caption) override { captions << caption; }
    void HeaderQueryOpened(bool hasRows) override { headerQueries << hasRows; }
    void RebuildTree(const QString& headerId) override { rebuilds << headerId; }
};
