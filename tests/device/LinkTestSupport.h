#pragma once
// Shared pieces of the link tests: an observer that records what a transfer reports, and a
// port module wired to an in-process simulated instrument on a clock that only moves when
// somebody waits.
#include "TransferSamples.h"
#include "device/D2XXUnit.h"
#include "device/TransferImage.h"
#include "device/XxObserver.h"
#include "device/sim/SimPort.h"
#include "device/sim/XxSimulator.h"
#include "support/XxStatusPrinters.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

using TLogLine = std::pair<QString, TXxLineIcon>; // text and its final icon

class TRecordingObserver : public TXxObserver {
public:
    std::vector<TLogLine> Lines;
    std::vector<TXxState> States;
    std::vector<int> Progress;
    std::vector<int> BlockProgress;
    std::vector<bool> Notifications;
    std::optional<TXxResult> Ended;

    void SetState(TXxState state) override { States.push_back(state); }
    void AddLogLine(const QString& text) override { Lines.emplace_back(text, TXxLineIcon::liRunning); }
    void SetLineIcon(TXxLineIcon icon) override {
        if (!Lines.empty())
            Lines.back().second = icon;
    }
    void SetProgress(int percent) override { Progress.push_back(percent); }
    void SetBlockProgress(int bytes) override { BlockProgress.push_back(bytes); }
    void Notify(bool success) override { Notifications.push_back(success); }
    void TransferEnded(TXxResult result) override { Ended = result; }
};

// A transfer with `series` series of `samples` samples each.
inline std::unique_ptr<TXxInformation> SampleTransfer(int series, int samples) {
    auto info = std::make_unique<TXxInformation>();
    info->Line1 = "Brekstal Kft.";
    info->Line2 = "Szerel\xF5 \xFAt 12";
    info->Line3 = "";
    info->Line4 = "Tel. 06 1 234 5678";
    info->DeviceNumber = 42;
    for (int s = 0; s < series; ++s)
        TransferSamples::AddSeries(*info, '2', '6', samples);
    return info;
}

struct TSimulatedLink {
    TManualLinkClock Clock;
    std::shared_ptr<TInstrumentSimulator> Simulator;
    TD2XXUnit Unit;

    explicit TSimulatedLink(const QByteArray& image, TSimFaults faults = {})
        : Simulator(std::make_shared<TInstrumentSimulator>(image, faults)),
          Unit({std::make_shared<TSimPortBackend>(Simulator, Clock)}, Clock) {}
};
