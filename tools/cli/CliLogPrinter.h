#pragma once
// The transfer log on standard output for tamvik-cli: one line per log line, "[icon] text",
// printed once the line's icon is final (when the next line starts or the log ends).
#include "jobdb/StoreStatus.h"

#include <QString>
#include <QTextStream>

#include <optional>

class TCliLogPrinter {
public:
    void AddLogLine(const QString& text) {
        Flush();
        line_ = text;
        icon_ = 0;
    }
    void SetLineIcon(int icon) { icon_ = icon; }
    void Flush() {
        if (line_) {
            out_ << '[' << icon_ << "] " << *line_ << '\n';
            out_.flush();
        }
        line_.reset();
    }

private:
    QTextStream out_{stdout};
    std::optional<QString> line_;
    int icon_ = 0;
};

// Storing without a transfer thread: the log is printed, progress is not shown, nothing cancels.
class TCliStoreStatus : public TStoreStatus {
public:
    explicit TCliStoreStatus(TCliLogPrinter& printer) : printer_(printer) {}
    void AddLogLine(const QString& text) override { printer_.AddLogLine(text); }
    void SetLineIcon(int icon) override { printer_.SetLineIcon(icon); }
    void SetProgress(int) override {}
    void SetBlockProgress(int) override {}
    void CheckAbort() override {}

private:
    TCliLogPrinter& printer_;
};
