/*
 * Runs a device transfer on a receive or send thread and shows its progress in a dialog that
 * cannot be closed while the transfer runs. Start either takes ownership of the information or
 * borrows it; StartThread builds the thread, hands it the form's hooks, starts it and queues
 * ShowModal so the window appears after the caller returns. The thread reports through queued_,
 * and the TXxObserver overrides update the log, the two bars and the animation. TransferEnded
 * waits for the thread, keeps its result, frees the thread and any owned information and emits
 * Ended. A non-null thread_ is the running state that blocks new starts, turns the button into
 * cancel and keeps the destructor waiting.
 */
#include "device/ui/XxForms.h"

#include "device/XxConsts.h"
#include "device/ui/XxAnimation.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Line icons are stored as the enum's int under this role so LogIcon can give back the enum; the
// decoration role only holds the QIcon.
constexpr int kIconRole = Qt::UserRole + 1;

QIcon LineIcon(TXxLineIcon icon) {
    static const QIcon icons[5] = {
        QIcon(QStringLiteral(":/pictures/transfer/line0.svg")), QIcon(QStringLiteral(":/pictures/transfer/line1.svg")),
        QIcon(QStringLiteral(":/pictures/transfer/line2.svg")), QIcon(QStringLiteral(":/pictures/transfer/line3.svg")),
        QIcon(QStringLiteral(":/pictures/transfer/line4.svg")),
    };
    const int index = int(icon);
    // A value outside 0..4 gets a null icon, so its row shows none.
    return index >= 0 && index < 5 ? icons[index] : QIcon();
}

// Success: one beep; error: two in quick succession.
void PlayNotification(bool success) {
    QApplication::beep();
    if (!success)
        QTimer::singleShot(180, qApp, [] { QApplication::beep(); });
}
} // namespace

TXxForm::TXxForm(TD2XXUnit& unit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), unit_(&unit), queued_(*this, this) {
    setObjectName(QStringLiteral("XxForm"));
    setWindowTitle(QString::fromUtf8("TAMVIK kommunikáció ujra indítás"));
    SetHelpTopic(this, HelpTopic::Transfer);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    setFixedSize(490, 272);
    // ApplicationModal makes the plain show() in ShowModal block the other windows without a
    // nested exec loop.
    setWindowModality(Qt::ApplicationModal);

    listView_ = new QTreeWidget(this);
    listView_->setObjectName(QStringLiteral("ListView"));
    listView_->setColumnCount(1);
    listView_->setHeaderLabels({QStringLiteral("Log")});
    listView_->header()->setSectionsClickable(false);
    listView_->header()->setStretchLastSection(true);
    listView_->setRootIsDecorated(false);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setMouseTracking(true); // hot tracking
    listView_->setUniformRowHeights(true);
    listView_->setIconSize(QSize(16, 16));

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    // The block bar counts bytes of the current block from 0 to BlockBytes; the overall bar below
    // counts percent.
    progressBar1_->setRange(0, BlockBytes);
    progressBar1_->setTextVisible(false);
    progressBar1_->setFixedHeight(12);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(12);

    animate_ = new TXxAnimation(this);
    animate_->setFixedSize(96, 40);

    bitBtn_ = new QPushButton(this);
    bitBtn_->setObjectName(QStringLiteral("BitBtn"));
    bitBtn_->setMinimumWidth(90);
    // Not auto-default, so Enter inside the dialog does not press this button and cancel or close
    // by accident.
    bitBtn_->setAutoDefault(false);
    connect(bitBtn_, &QPushButton::clicked, this, &TXxForm::ButtonClick);
    pinBtn_ = new QToolButton(this);
    pinBtn_->setObjectName(QStringLiteral("PinBtn"));
    pinBtn_->setCheckable(true);
    pinBtn_->setAutoRaise(true);
    pinBtn_->setIcon(QIcon(QStringLiteral(":/pictures/transfer/pin.svg")));
    pinBtn_->setToolTip(QString::fromUtf8("Az ablak nyitva marad az adatátvitel után"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(5);
    layout->addWidget(listView_, 1);
    layout->addWidget(progressBar1_);
    layout->addWidget(progressBar_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(animate_);
    bottom->addStretch(1);
    bottom->addWidget(pinBtn_, 0, Qt::AlignVCenter);
    bottom->addWidget(bitBtn_, 0, Qt::AlignVCenter);
    layout->addLayout(bottom);

    // The button starts in its close role, the one that matches no running thread.
    SetButtonClose(true);
}

TXxForm::~TXxForm() {
    // A transfer still running is cancelled; its last reports are handled here, because the
    // thread waits for them.
    destroying_ = true;
    if (thread_) {
        thread_->Cancel();
        // Events are pumped in rounds of up to 20 ms until the thread's TransferEnded report is
        // handled here and resets thread_.
        while (thread_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void TXxForm::StartReceive(std::unique_ptr<TXxInformation> information) {
    Start(std::move(information), TDirection::Receive);
}

void TXxForm::StartReceive(TXxInformation& information) { Start(information, TDirection::Receive); }

void TXxForm::StartSend(std::unique_ptr<TXxInformation> information) {
    // A running transfer or a refused countdown returns before Start; a unique_ptr argument is
    // then destroyed on return, freeing the information.
    if (thread_ || (BeforeSend && !BeforeSend()))
        return;
    Start(std::move(information), TDirection::Send);
}

void TXxForm::StartSend(TXxInformation& information) {
    if (thread_ || (BeforeSend && !BeforeSend()))
        return;
    Start(information, TDirection::Send);
}

bool TXxForm::Start(std::unique_ptr<TXxInformation> information, TDirection direction) {
    // On false the unique_ptr parameter goes out of scope here and deletes the information it
    // holds.
    if (thread_ || !information)
        return false;
    // The reference is taken before the move, so it still names the object now owned by
    // ownedInformation_.
    TXxInformation& info = *information;
    ownedInformation_ = std::move(information);
    return StartThread(info, direction);
}

bool TXxForm::Start(TXxInformation& information, TDirection direction) {
    if (thread_)
        return false;
    // Borrowed information must not be freed by the form, so an owned one left from an earlier
    // transfer is dropped now.
    ownedInformation_.reset();
    return StartThread(information, direction);
}

bool TXxForm::StartThread(TXxInformation& information, TDirection direction) {
    // The button turns into cancel at once, so ButtonClick aborts rather than closes from this
    // point on.
    SetButtonClose(false);
    listView_->clear();
    progressBar1_->setValue(0);
    progressBar_->setValue(0);

    if (direction == TDirection::Receive) {
        // Only a receive gets OnTransferred and StoreState; both directions take their handshake
        // pair from LinkProtocol.
        auto thread = std::make_unique<TRxThread>(information, &queued_, *unit_);
        thread->HandshakeOut = LinkProtocol::ReceiveGreeting.Out;
        thread->HandshakeIn = LinkProtocol::ReceiveGreeting.In;
        thread->OnTransferred = OnTransferred;
        thread->StoreState = StoreState;
        thread_ = std::move(thread);
    } else {
        auto thread = std::make_unique<TTxThread>(information, &queued_, *unit_);
        thread->HandshakeOut = LinkProtocol::SendGreeting.Out;
        thread->HandshakeIn = LinkProtocol::SendGreeting.In;
        thread_ = std::move(thread);
    }
    // The hook runs after all settings are copied in and before Start, so it can still change the
    // thread's settings.
    if (OnThreadCreated)
        OnThreadCreated(*thread_);
    thread_->Start();
    // The command that started the transfer returns first; the window opens after it.
    QMetaObject::invokeMethod(this, &TXxForm::ShowModal, Qt::QueuedConnection);
    return true;
}

void TXxForm::ShowModal() {
    // Skipped when the window is already visible, as one window serves consecutive transfers, and
    // during destruction.
    if (!isVisible() && !destroying_)
        show();
}

void TXxForm::AbortTransfer() {
    if (thread_)
        thread_->Cancel();
}

void TXxForm::ButtonClick() {
    // While a thread runs the button only requests cancellation; the window stays until
    // TransferEnded arrives.
    if (thread_)
        AbortTransfer();
    else
        accept();
}

void TXxForm::SetButtonClose(bool close) {
    if (close) {
        bitBtn_->setText(QString::fromUtf8("&Becsuk"));
        bitBtn_->setIcon(QIcon(QStringLiteral(":/pictures/transfer/line1.svg")));
    } else {
        bitBtn_->setText(QString::fromUtf8("Kilépés"));
        bitBtn_->setIcon(QIcon(QStringLiteral(":/pictures/transfer/line2.svg")));
    }
}

void TXxForm::SetState(TXxState state) { animate_->SetState(state); }

void TXxForm::AddLogLine(const QString& text) {
    auto* item = new QTreeWidgetItem(listView_, QStringList{text});
    // Each new line starts with the running icon; SetLineIcon later changes only the newest line.
    item->setData(0, kIconRole, int(TXxLineIcon::liRunning));
    item->setIcon(0, LineIcon(TXxLineIcon::liRunning));
    listView_->scrollToItem(item);
}

void TXxForm::SetLineIcon(TXxLineIcon icon) {
    const int count = listView_->topLevelItemCount();
    // An empty log has no line to mark.
    if (count == 0)
        return;
    QTreeWidgetItem* item = listView_->topLevelItem(count - 1);
    item->setData(0, kIconRole, int(icon));
    item->setIcon(0, LineIcon(icon));
}

void TXxForm::SetProgress(int percent) { progressBar_->setValue(percent); }

void TXxForm::SetBlockProgress(int bytes) { progressBar1_->setValue(bytes); }

void TXxForm::Notify(bool success) {
    if (OnNotify)
        OnNotify(success);
    else
        PlayNotification(success);
}

void TXxForm::TransferEnded(TXxResult) {
    // An end report with no thread is ignored, so a repeated report does nothing.
    if (!thread_)
        return;
    // The thread has made its last report; it ends right after it.
    thread_->Wait();
    // The result comes from the thread after Wait; the reported parameter is not used.
    lastResult_ = thread_->ReturnValue();
    SetButtonClose(true);
    // Only an unpinned success closes the window by itself; an error or a pinned window stays open
    // with its log.
    if (lastResult_ == TXxResult::xrSuccess && !pinBtn_->isChecked() && !destroying_)
        accept();
    ownedInformation_.reset();
    // Resetting thread_ makes Running() false and lets the destructor's wait loop finish.
    thread_.reset();
    if (!destroying_)
        emit Ended(*lastResult_);
}

QString TXxForm::LogText(int row) const {
    const QTreeWidgetItem* item = listView_->topLevelItem(row);
    return item ? item->text(0) : QString();
}

std::optional<TXxLineIcon> TXxForm::LogIcon(int row) const {
    const QTreeWidgetItem* item = listView_->topLevelItem(row);
    if (!item)
        return std::nullopt;
    return TXxLineIcon(item->data(0, kIconRole).toInt());
}

int TXxForm::LogCount() const { return listView_->topLevelItemCount(); }

// Escape ends up here and does nothing; the window closes only through accept, from the button or
// after a successful transfer.
void TXxForm::reject() {}

void TXxForm::closeEvent(QCloseEvent* event) { event->ignore(); }

void TXxForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the log so key presses land there rather than on the button.
    listView_->setFocus();
}
