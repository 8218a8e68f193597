// Tamvik: the desktop program.
#include "app/ui/ProgramStart.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    // A relative file name on the command line means the folder current at this start.
    const QString startFolder = QDir::currentPath();
    QApplication app(argc, argv);
    return RunProgram(app, app.arguments(), startFolder, StartOptionsFromEnvironment());
}
