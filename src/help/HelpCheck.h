#pragma once
#include <QString>
#include <QStringList>

// Checks the help project in `folder` (its tamvik.qhp and the pages it lists) before it is
// shipped: every identifier of `requiredIds` is a keyword that leads to an existing page and
// anchor; every keyword, contents entry, link and picture leads to an existing file (and anchor);
// every page can be reached from the contents by following links; every file of the folder is
// listed in the project so that it goes into the help file. Returns one line per fault.
QStringList CheckHelpProject(const QString& folder, const QStringList& requiredIds);
