#pragma once
// The simulated instrument as a separate process (tamvik-devsim) on a pseudo-terminal, serving one
// exchange. The program under test reaches it through TAMVIK_SERIAL_PORTS set to Entry (Env()
// gives such an environment). The process ends with this object on every way out of the test.
#ifdef TAMVIK_DEVSIM_PATH
#include "support/ChildProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TDevsim {
public:
    // scenario is the content of a scenario file; an empty one serves the simulator's own demo
    // scenario (seven series, 75 blocks).
    TDevsim(const QByteArray& scenario, const QStringList& options) {
        QStringList arguments{"--once"};
        if (!scenario.isEmpty()) {
            EXPECT_TRUE(dir_.isValid());
            QFile file(dir_.filePath("scenario.json"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(scenario);
            arguments << "--scenario" << file.fileName();
        }
        process_.start(QStringLiteral(TAMVIK_DEVSIM_PATH), arguments + options);
        // Its first line is the port entry.
        while (process_.state() != QProcess::NotRunning && !process_.canReadLine() &&
               process_.waitForReadyRead(30000)) {
        }
        Entry = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }

    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAMVIK_SERIAL_PORTS", Entry);
        return env;
    }
    // The report it prints when its exchange has ended.
    QJsonObject Report() {
        process_.waitForFinished(10000);
        return QJsonDocument::fromJson(process_.readAllStandardOutput().trimmed()).object();
    }

    qint64 ProcessId() const { return process_.processId(); }

    QString Entry;

private:
    QTemporaryDir dir_;
    TChildProcess process_;
};
#endif
