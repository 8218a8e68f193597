/*
 * Provides the base of the transfer dialogs that go on by themselves after 30 seconds. A
 * one-second timer drives Tick and the countdown label. When the count runs out, the dialog is
 * accepted as if Tovább were pressed. Subclasses build their content and must call BuildLayout
 * once in their constructor. Showing starts the count, and any button or hiding stops it.
 */
#include "upload/ui/CountdownDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TCountdownDialog::TCountdownDialog(QWidget* parent, TDialogClock& clock) : QDialog(parent), countdown_(clock) {
    // The window has a title, a system menu and a close box, but no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The second count comes from the monotonic clock, so late or skipped timeouts do not shift
    // the end time.
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, &TCountdownDialog::Timer1Timer);

    closeLabel_ = new QLabel(this);
    closeLabel_->setObjectName(QStringLiteral("CloseLabel"));
    closeLabel_->setAlignment(Qt::AlignCenter);
    closeLabel_->setWordWrap(true);

    transferAction_ = new QAction(QString::fromUtf8("Tovább"), this);
    transferAction_->setObjectName(QStringLiteral("TransferAction"));
    // Stops before accepting so that the label is cleared and Expired cannot fire again.
    connect(transferAction_, &QAction::triggered, this, [this] {
        StopCountdown();
        accept();
    });
    abbruchAction_ = new QAction(QString::fromUtf8("Kilépés"), this);
    abbruchAction_->setObjectName(QStringLiteral("AbbruchAction"));
    // Quitting stops the count the same way and ends with Rejected.
    connect(abbruchAction_, &QAction::triggered, this, [this] {
        StopCountdown();
        reject();
    });

    weiterBtn_ = new QPushButton(transferAction_->text(), this);
    weiterBtn_->setObjectName(QStringLiteral("WeiterBTN"));
    weiterBtn_->setIcon(QIcon(QStringLiteral(":/pictures/transfer/line1.svg")));
    // As default button it takes Enter, and it is also the result when the count runs out.
    weiterBtn_->setDefault(true);
    connect(weiterBtn_, &QPushButton::clicked, transferAction_, &QAction::trigger);
    abbruchBtn_ = new QPushButton(abbruchAction_->text(), this);
    abbruchBtn_->setObjectName(QStringLiteral("AbbruchBtn"));
    abbruchBtn_->setIcon(QIcon(QStringLiteral(":/pictures/transfer/line2.svg")));
    abbruchBtn_->setAutoDefault(false);
    connect(abbruchBtn_, &QPushButton::clicked, abbruchAction_, &QAction::trigger);
}

// Installs the layout on the dialog, with the content taking the spare height above the label and
// the centred buttons.
void TCountdownDialog::BuildLayout(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(content, 1);
    layout->addWidget(closeLabel_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(weiterBtn_);
    buttons->addWidget(abbruchBtn_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// Tick runs on every timeout; the label and expiry only while counting, so a stopped dialog keeps
// ticking without closing.
void TCountdownDialog::Timer1Timer() {
    Tick();
    if (!countdown_.Counting())
        return;
    closeLabel_->setText(CountdownText(countdown_.Remaining()));
    // Becomes true at 30 whole seconds; the label shows 0 on that tick.
    if (countdown_.Expired()) {
        // The timer is stopped before accept so no further timeout follows the close.
        timer1_.stop();
        StopCountdown();
        accept();
    }
}

void TCountdownDialog::StopCountdown() {
    // Clearing the label keeps a frozen number from staying on screen after the count stops.
    closeLabel_->clear();
    countdown_.Stop();
}

void TCountdownDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring the window, and must
    // not restart the count.
    if (event->spontaneous())
        return;
    countdown_.Start();
    // Runs one tick at once so the label reads 30 from the first moment rather than after a
    // second.
    Timer1Timer();
    timer1_.start();
    // Focus goes to the continue button so that Enter continues.
    weiterBtn_->setFocus();
}

void TCountdownDialog::hideEvent(QHideEvent* event) {
    // Closing in any way (buttons, the end of the count, the close box) stops the timer; a
    // dialog closed with its close box counts as quit.
    timer1_.stop();
    countdown_.Stop();
    QDialog::hideEvent(event);
}

// Instruction dialog: a fixed-size white window with the instruction text above a step picture.
TInstructionDialog::TInstructionDialog(QWidget* parent, TDialogClock& clock, const QString& caption,
                                       const QString& picture, QSize size)
    : TCountdownDialog(parent, clock) {
    setWindowTitle(caption);
    setFixedSize(size);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Without automatic fill the white Window colour would not be painted behind the children.
    setAutoFillBackground(true);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(InstructionText(), content);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    auto* image = new QLabel(content);
    image->setObjectName(QStringLiteral("Image1"));
    image->setAlignment(Qt::AlignCenter);
    // Rendered at the screen's device pixel ratio so the picture stays sharp on high-DPI displays,
    // within 190 × 400.
    image->setPixmap(QIcon(picture).pixmap(QSize(190, 400), devicePixelRatio()));
    layout->addWidget(label);
    layout->addWidget(image, 1);
    BuildLayout(content);
}

// Both instruction dialogs show the same text.
QString TInstructionDialog::InstructionText() {
    return QString::fromUtf8("Indítsa az adatátvitelt a RO ZARUZOR IRE készüléken és nyomja meg a "
                             "párbeszéd során a \"Tovább\" gombot");
}
