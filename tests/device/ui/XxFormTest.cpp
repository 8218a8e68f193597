// The progress window over the in-process simulated instrument: closing after a successful
// transfer unless pinned, failures and cancels kept in view, starts ignored while a thread runs,
// the send countdown, and the device list window.
#include "device/LinkTestSupport.h"
#include "device/ui/KXListe.h"
#include "device/ui/XxAnimation.h"
#include "device/ui/XxForms.h"
#include "support/ModalDriver.h"
#include "support/QueuedCalls.h"
#include "support/XxFormWait.h"
#include "upload/ui/BeforeSendToDevice.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <type_traits>

using enum TXxLineIcon;
using enum TXxState;
using enum TXxResult;

// The window is always handed its port module (see the same check for the threads).
static_assert(!std::is_constructible_v<TXxForm>);

namespace {

// Each call builds a new image from the same sample, so every test starts from identical data; the
// receive tests expect TableCount() 3 from it.
QByteArray DemoImage() { return BuildTransferImage(*SampleTransfer(3, 40)); }

// The form starts on a unit with no port backends; Use switches it to a simulated instrument's
// unit and records each OnNotify result in call order.
class XxFormTest : public ::testing::Test {
protected:
    void Use(TSimulatedLink& link) {
        form.SetUnit(link.Unit);
        // Notifications are appended in call order, so a test compares the whole sequence: {true}
        // means exactly one notification, and it reported success.
        form.OnNotify = [this](bool success) { notifications.push_back(success); };
    }
    // Waits until the window has handled the end of the transfer.
    bool WaitEnded() { return WaitTransferEnded(form); }
    // Both accessors read the newest log entry and assume the log is not empty; with no entries
    // the index would be -1.
    QString LastLine() const { return form.LogText(form.LogCount() - 1); }
    std::optional<TXxLineIcon> LastIcon() const { return form.LogIcon(form.LogCount() - 1); }

    // Declared before form because members are built in declaration order, and the form's
    // constructor is given this unit.
    TD2XXUnit noPorts{TPortBackends{}}; // until Use puts an instrument behind the window
    TXxForm form{noPorts};
    std::vector<bool> notifications;
};

TEST_F(XxFormTest, SuccessfulReceiveClosesByItselfUnlessPinned) {
    // Both pin states run on the same form. Each pass gets a fresh link and clears the
    // notifications, so the second pass sees none of the first pass's results.
    for (const bool pinned : {false, true}) {
        SCOPED_TRACE(pinned ? "pinned" : "not pinned");
        TSimulatedLink link(DemoImage());
        Use(link);
        notifications.clear();
        form.PinBtn()->setChecked(pinned);
        TXxInformation info;
        info.SerialNumber = "ZI0001";
        ASSERT_TRUE(form.Start(info, TXxForm::TDirection::Receive));
        // While a transfer runs the button reads "Kilépés"; once it ends the caption changes to
        // "&Becsuk", as checked below.
        EXPECT_EQ(form.BitBtn()->text(), QString::fromUtf8("Kilépés"));
        ASSERT_TRUE(WaitEnded());
        EXPECT_EQ(form.LastResult(), xrSuccess);
        EXPECT_EQ(info.TableCount(), 3);
        // An unpinned window hides itself after a success and a pinned one stays, so visibility
        // must equal the pin state in both passes.
        EXPECT_EQ(form.isVisible(), pinned);
        EXPECT_EQ(form.BitBtn()->text(), QString::fromUtf8("&Becsuk"));
        EXPECT_EQ(LastLine(), QString::fromUtf8("Kommunikáció befejezése"));
        EXPECT_EQ(LastIcon(), liDone);
        EXPECT_EQ(form.Animate()->State(), xsDone);
        EXPECT_EQ(notifications, std::vector<bool>{true});
        EXPECT_TRUE(link.Simulator->ClockReceived());
        // Only the pinned pass still has the window open here; clicking closes it, so both passes
        // end with the window hidden.
        if (form.isVisible())
            form.BitBtn()->click(); // "&Becsuk" closes
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(XxFormTest, FailureStaysOpenWithTheRedBallAndTheErrorState) {
    TSimFaults faults;
    // The Silent fault keeps the simulated instrument from answering, so the transfer fails at its
    // first step.
    faults.Silent = true;
    TSimulatedLink link(DemoImage(), faults);
    Use(link);
    TXxInformation info;
    info.SerialNumber = "ZI0001";
    form.Start(info, TXxForm::TDirection::Receive);
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(form.LastResult(), xrFailure);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(LastLine(), QString::fromUtf8("Hiba: A készülék RO Zaruzor IRE nem válaszol."));
    EXPECT_EQ(LastIcon(), liError);
    EXPECT_EQ(form.LogIcon(0), liStepFailed); // the connect step failed
    EXPECT_EQ(form.Animate()->State(), xsError);
    EXPECT_EQ(form.Animate()->toolTip(), QString::fromUtf8("Hiba"));
    EXPECT_EQ(form.BitBtn()->text(), QString::fromUtf8("&Becsuk"));
    EXPECT_EQ(notifications, std::vector<bool>{false});

    // Alt+F4, the window menu's close and Escape leave it open; only its button closes it.
    QCloseEvent close;
    // The close event is sent directly; after a failure the window leaves it unaccepted, so the
    // window stays up.
    QApplication::sendEvent(&form, &close);
    EXPECT_FALSE(close.isAccepted());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.BitBtn()->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(XxFormTest, KilepesDuringABlockCancelsAndKeepsTheWindowOpen) {
    TSimulatedLink link(DemoImage());
    Use(link);
    bool clicked = false;
    // Called with the running byte count as the simulator sends; the clicked flag limits the
    // user's click to one, even if the count is reported again.
    link.Simulator->OnByteSent = [&](qint64 sent) {
        // In the middle of the second block, the user presses "Kilépés".
        if (sent == 256 + 6 + 100 && !clicked) {
            // BlockingQueuedConnection runs the click in the button's thread and holds the sending
            // thread until the click returns, so the cancel is seen before any further byte goes
            // out.
            QMetaObject::invokeMethod(
                form.BitBtn(),
                [&] {
                    form.BitBtn()->click();
                    clicked = true;
                },
                Qt::BlockingQueuedConnection);
        }
    };
    TXxInformation info;
    info.SerialNumber = "ZI0001";
    form.Start(info, TXxForm::TDirection::Receive);
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(form.LastResult(), xrCancelled);
    EXPECT_EQ(LastLine(), QString::fromUtf8("Kezelo által megszakítva"));
    EXPECT_EQ(LastIcon(), liError);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.BitBtn()->text(), QString::fromUtf8("&Becsuk"));
    // The cancel leaves the port closed, and the device never got the clock that a completed
    // receive sends.
    EXPECT_FALSE(link.Unit.IsOpen());
    EXPECT_FALSE(link.Simulator->ClockReceived());
    // Closes the still-visible window so the next test does not start with it shown.
    form.BitBtn()->click();
}

TEST_F(XxFormTest, StartWhileAThreadRunsIsIgnored) {
    TSimulatedLink link(DemoImage());
    Use(link);
    std::atomic<bool> release{false};
    // The sending thread blocks at byte 10 until release turns true, which keeps the first
    // transfer running while both further starts are tried.
    link.Simulator->OnByteSent = [&](qint64 sent) {
        if (sent == 10)
            release.wait(false);
    };
    TXxInformation first, second;
    first.SerialNumber = second.SerialNumber = "ZI0001";
    ASSERT_TRUE(form.Start(first, TXxForm::TDirection::Receive));
    // Both Start overloads, the one taking a reference and the one taking ownership, refuse while
    // a thread runs and return false.
    EXPECT_FALSE(form.Start(second, TXxForm::TDirection::Send));
    auto owned = std::make_unique<TXxInformation>();
    EXPECT_FALSE(form.Start(std::move(owned), TXxForm::TDirection::Receive));
    // The store must come before notify_all; wait(false) only returns once it sees a value other
    // than false.
    release.store(true);
    release.notify_all();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(form.LastResult(), xrSuccess);
    EXPECT_EQ(first.TableCount(), 3);
    // The refused starts did not disturb the first transfer: every block was sent.
    EXPECT_EQ(link.Simulator->BlocksSent(), link.Simulator->BlockTotal());
}

TEST_F(XxFormTest, SendStartsOnlyAfterTheCountdownEndsWithOk) {
    // The manual clock keeps the countdown from ending on its own, so only the button that
    // ModalDriver clicks can end it.
    TManualDialogClock clock;
    TBeforeSendTo_Device countdown(nullptr, clock);
    // BeforeSend is true only when the countdown dialog was accepted; StartSend goes ahead only in
    // that case.
    form.BeforeSend = [&] { return countdown.exec() == QDialog::Accepted; };

    TSimulatedLink link(DemoImage());
    Use(link);
    // The send, with the countdown ended by the given button.
    const auto send = [&](const char* button) {
        auto info = std::make_unique<TXxInformation>();
        info->BlockCount = 1;
        info->Line1 = "Brekstal";
        info->SerialNumber = "ZI0001";
        ModalDriver driver;
        driver.Expect("BeforeSendTo_Device", ModalDriver::Click(button));
        form.StartSend(std::move(info));
        EXPECT_TRUE(driver.Done());
    };
    send("AbbruchBtn");
    // After "AbbruchBtn" the queued calls are run until they settle. The form is then idle and
    // hidden, and the simulator has received nothing.
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_FALSE(form.Running());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(link.Simulator->BytesReceived(), 0);

    // "WeiterBTN" accepts the countdown: the send runs, and Line1 arrives as the first line of the
    // ident block.
    send("WeiterBTN");
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(form.LastResult(), xrSuccess);
    ASSERT_TRUE(link.Simulator->IdentReceived());
    EXPECT_EQ(link.Simulator->IdentBlock().Lines[0], QStringLiteral("Brekstal"));
}

TEST(XxAnimationTest, StatesLoopOrPlayOnce) {
    TXxAnimation animation;
    // The hints are indexed by int(state), so this array must follow the enumerators' order.
    const char* hints[] = {"Várakozás", "Fogadás...", "Küldés...", "Átalakítás", "Kész", "Hiba"};
    for (const TXxState state : {xsWaiting, xsReceiving, xsSending, xsConverting, xsDone, xsError}) {
        SCOPED_TRACE(int(state));
        animation.SetState(state);
        EXPECT_EQ(animation.toolTip(), QString::fromUtf8(hints[int(state)]));
        const bool once = state == xsDone || state == xsError;
        // After SetState the once-only states (done and error) already show frame 1, while the
        // looping states start on frame 0; only the waiting state does not play.
        EXPECT_EQ(animation.Frame(), once ? 1 : 0);
        EXPECT_EQ(animation.Playing(), state != xsWaiting);
        // Three whole rounds of steps bring a looping state back to frame 0. A once-only state
        // stops at frame FrameCount - 1.
        for (int i = 0; i < 3 * TXxAnimation::FrameCount; ++i)
            animation.Step();
        // Looping states come round again; once-only states stay on their last frame, stopped.
        EXPECT_EQ(animation.Frame(), once ? TXxAnimation::FrameCount - 1 : 0);
        EXPECT_EQ(animation.Playing(), state != xsWaiting && !once);
    }
}

TEST(KXListFormTest, ListsSortedFirstPreselectedEnterAndEscape) {
    struct Case {
        Qt::Key key;
        std::optional<QString> result;
    };
    // Return accepts the preselected entry, "0003", while Escape gives nullopt.
    for (const Case& c : {Case{Qt::Key_Return, QString("0003")}, Case{Qt::Key_Escape, std::nullopt}}) {
        TKXListChooser chooser;
        QStringList shown;
        ModalDriver driver;
        // Runs while the list dialog is modal. It records the entries in display order, checks the
        // window, then ends the dialog with the case's key.
        driver.Expect("KXListForm", [&](QWidget* w) {
            auto* form = static_cast<TKXListForm*>(w);
            for (int i = 0; i < form->FlatListBox_KXs()->count(); ++i)
                shown << form->FlatListBox_KXs()->item(i)->text();
            EXPECT_EQ(form->Selected(), QStringLiteral("0003"));
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8("RO ZARUZOR IRE kiválasztása"));
            EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(form->size(), QSize(207, 226));
            // Keys reach the form even while the list has the focus.
            QTest::keyClick(form->FlatListBox_KXs(), c.key);
        });
        // The serials are passed unsorted; the dialog shows them in ascending order and preselects
        // the first one shown.
        EXPECT_EQ(chooser.ChooseDevice({"0007", "0003"}), c.result);
        EXPECT_EQ(shown, QStringList({"0003", "0007"}));
    }
}

TEST(KXListFormTest, MouseReleaseBelowTheEntriesKeepsAValidSelection) {
    TKXListForm form;
    form.SetSerials({"0007", "0003", "0011"});
    form.show();
    QListWidget* list = form.FlatListBox_KXs();
    // Selecting row 2 and then clearing both the selection and the current row leaves the list
    // with nothing current before the click.
    list->setCurrentRow(2);
    list->clearSelection();
    list->setCurrentRow(-1);
    // A point 3 pixels above the viewport's bottom edge, below the three entries. Releasing there
    // still leaves the first sorted serial selected, and the dialog open.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    EXPECT_EQ(form.Selected(), QStringLiteral("0003"));
    EXPECT_TRUE(form.isVisible());
    // The choose button accepts the dialog.
    QTest::mouseClick(form.fb_Auswaehlen(), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
