#pragma once
// Helpers the benchmark programs share.
#include "common/Prompts.h"

#include <QString>
#include <sys/resource.h>

// Fixed answers for benchmarks: messages become warnings, questions are answered No, the save
// dialog returns `saveName` (a cancel when it is empty).
class BenchPrompts : public Prompts {
public:
    QString saveName;
    void ShowMessage(const QString& text, Icon) override { qWarning("%s", qPrintable(text)); }
    Answer Ask(const QString&, Icon, Buttons) override { return Answer::No; }
    std::optional<QString> AskSaveFileName(const QString&, const QString&, const QString&) override {
        if (saveName.isEmpty())
            return std::nullopt;
        return saveName;
    }
    std::optional<QString> AskOpenFileName(const QString&) override { return std::nullopt; }
};

// Peak resident memory of the process so far, in MB.
inline double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
