// Test main of every test program: an offscreen Qt application, and a fresh program home and
// temp folder for each test process, so tests never touch the user's files or each other's.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    QDir().mkpath(home.path() + "/tmp");
    qputenv("TAMVIK_HOME", home.path().toUtf8());
    qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
