#pragma once
// The transfer progress window: starts a transfer thread, shows its log, two progress bars and
// the animation of its state, lets the user cancel, and closes by itself after a successful
// transfer unless it is pinned. One window serves every transfer of a program run.
#include "device/D2XXUnit.h"
#include "device/XxObserver.h"
#include "device/XxThreads.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TXxAnimation;

class TXxForm : public QDialog, public TXxObserver {
    Q_OBJECT
public:
    enum class TDirection { Receive, Send };
    static constexpr int BlockBytes = LinkProtocol::ReceivedBlockSize; // range of the block bar

    // unit: the port module the instrument is reached through (the program's is
    // TD2XXUnit::Global()).
    explicit TXxForm(TD2XXUnit& unit, QWidget* parent = nullptr);
    ~TXxForm() override;

    // The instrument's port module (tests put a simulated instrument behind it).
    void SetUnit(TD2XXUnit& unit) { unit_ = &unit; }

    // Hand-over of a received transfer for storing, and the flag it shares with the thread;
    // set by the Get data command before each receive.
    std::function<void(TXxThread&)> OnTransferred;
    TXxStoreState* StoreState = nullptr;
    // The send countdown shown before a send; true continues. Without it a send starts at once.
    std::function<bool()> BeforeSend;
    // The success and error notification at the end of a transfer; a sound unless replaced.
    std::function<void(bool success)> OnNotify;
    // Called with every new thread before it starts (tests shorten its time-outs here).
    std::function<void(TXxThread&)> OnThreadCreated;

    // Receives into the information; the window frees an owned one when the transfer has ended.
    void StartReceive(std::unique_ptr<TXxInformation> information);
    void StartReceive(TXxInformation& information);
    // Shows the send countdown first and sends only when it ends with OK.
    void StartSend(std::unique_ptr<TXxInformation> information);
    void StartSend(TXxInformation& information);
    // Starts a transfer thread and opens the window modally once the caller's command has
    // returned. Ignored (false) while a thread runs; an owned information is then freed.
    bool Start(std::unique_ptr<TXxInformation> information, TDirection direction);
    bool Start(TXxInformation& information, TDirection direction);
    // The user cancels the running transfer.
    void AbortTransfer();

    bool Running() const { return thread_ != nullptr; }
    // Result of the last transfer; none before the first has ended.
    std::optional<TXxResult> LastResult() const { return lastResult_; }

    QTreeWidget* ListView() const { return listView_; }
    QProgressBar* BlockProgressBar() const { return progressBar1_; }
    QProgressBar* OverallProgressBar() const { return progressBar_; }
    TXxAnimation* Animate() const { return animate_; }
    QPushButton* BitBtn() const { return bitBtn_; }
    QToolButton* PinBtn() const { return pinBtn_; }
    // Text and icon of a log line (no icon for a row that does not exist).
    QString LogText(int row) const;
    std::optional<TXxLineIcon> LogIcon(int row) const;
    int LogCount() const;

    // TXxObserver: the thread's reports, handled on the window's thread.
    void SetState(TXxState state) override;
    void AddLogLine(const QString& text) override;
    void SetLineIcon(TXxLineIcon icon) override;
    void SetProgress(int percent) override;
    void SetBlockProgress(int bytes) override;
    void Notify(bool success) override;
    void TransferEnded(TXxResult result) override;

signals:
    // A transfer has ended and the window shows its outcome.
    void Ended(TXxResult result);

public slots:
    void reject() override; // Escape does not close the window

protected:
    void closeEvent(QCloseEvent* event) override; // Alt+F4 and the window menu do nothing
    void showEvent(QShowEvent* event) override;

private:
    bool StartThread(TXxInformation& information, TDirection direction);
    void ShowModal();
    void ButtonClick();
    void SetButtonClose(bool close);

    TD2XXUnit* unit_;
    TXxQueuedObserver queued_;
    std::unique_ptr<TXxThread> thread_;
    std::unique_ptr<TXxInformation> ownedInformation_;
    std::optional<TXxResult> lastResult_;
    bool destroying_ = false;

    QTreeWidget* listView_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    TXxAnimation* animate_ = nullptr;
    QPushButton* bitBtn_ = nullptr;
    QToolButton* pinBtn_ = nullptr;
};
