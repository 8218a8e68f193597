/*
 * Gives the fixed namespace and start page address of the help, and picks the paths of the
 * compressed help file and of the per-user collection, which can be written.
 */
#include "help/ui/HelpFiles.h"

#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace HelpFiles {
QString Namespace() { return QStringLiteral("brekstal.tamvik.24"); }

QString StartPage() { return QStringLiteral("qthelp://%1/doc/index.html").arg(Namespace()); }

QString HelpFile() {
    const QString given = qEnvironmentVariable("TAMVIK_HELP_FILE");
    if (!given.isEmpty())
        return given;
    // The path is relative to the executable, so a program in bin finds
    // ../share/tamvik/help/tamvik.qch.
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tamvik/help/tamvik.qch"));
    if (QFileInfo::exists(installed))
        return installed;
    return QStringLiteral(TAMVIK_BUILD_HELP_DIR "/tamvik.qch");
}

QString CollectionFile() {
    const QString folder = Paths::DataDir() + QStringLiteral("/help");
    // The folder is created first so that the help engine can create the collection file in it.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/tamvik.qhc");
}
} // namespace HelpFiles
