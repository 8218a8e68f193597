// The countdown dialogs: they continue on their own after 30 seconds, stop counting on any
// button and for good after the date and time settings were opened, and restart on every
// showing. The clock is a manual one: no test waits for real seconds.
#include "upload/Countdown.h"
#include "common/DateTimeValue.h"
#include "support/ScriptedPrompts.h"
#include "upload/DateTimeSettings.h"
#include "upload/ui/AfterCheckSysTime.h"
#include "upload/ui/BeforeSendToDevice.h"
#include "upload/ui/CheckSysTime.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// The expected texts are written in UTF-8 in the source; fromUtf8 keeps their accented letters for
// comparison with widget texts.
QString U(const char* s) { return QString::fromUtf8(s); }

// Stands in for the program launcher: only names listed in Installed are found, under a fixed
// /usr/bin prefix. Every start is recorded and succeeds or fails as StartWorks says.
class TFakeLauncher : public TProgramLauncher {
public:
    QStringList Installed;
    bool StartWorks = true;
    QList<QPair<QString, QStringList>> Started;
    QString FindExecutable(const QString& name) override {
        return Installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        Started.append({program, arguments});
        return StartWorks;
    }
};

// The steps add up: after 999 ms the count still shows 30, so a part of a second counts as a whole
// one. At 29 999 ms in all it shows 1; only at 30 000 ms is it 0 and expired, and further time
// keeps it there.
TEST(CountdownTest, CountsThirtySecondsOnTheMonotonicClock) {
    TManualDialogClock clock;
    TCountdown countdown(clock);
    EXPECT_FALSE(countdown.Counting());
    countdown.Start();
    const struct {
        qint64 advanceMs;
        int remaining;
        bool expired;
    } steps[] = {{0, 30, false},  {999, 30, false}, {1, 29, false},   {28'500, 1, false},
                 {499, 1, false}, {1, 0, true},     {60'000, 0, true}};
    for (const auto& step : steps) {
        clock.Advance(step.advanceMs);
        EXPECT_EQ(countdown.Remaining(), step.remaining);
        EXPECT_EQ(countdown.Expired(), step.expired);
    }
    // The PC clock set back an hour changes nothing: the count runs on monotonic time.
    countdown.Start();
    // After the restart, stepping the wall time back an hour and then 10 seconds forward leaves 20
    // of the 30 seconds.
    clock.SetNow(clock.Now().addSecs(-3600));
    clock.Advance(10'000);
    EXPECT_EQ(countdown.Remaining(), 20);
    // Expired answers false after Stop, even for a countdown that was running.
    countdown.Stop();
    EXPECT_FALSE(countdown.Expired());
}

// One row per countdown dialog. The name labels the test instance, caption and text29 are the
// expected title and label text, and make builds the dialog on the test's clock and prompts.
struct DialogCase {
    const char* name;
    const char* caption;
    const char* text29; // the countdown text with 29 seconds left
    std::function<std::unique_ptr<TCountdownDialog>(TDialogClock&, Prompts&)> make;
};

// Lets GoogleTest show a failing parameter by its name rather than as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// Each instance gets a fresh manual clock and prompts fake, so time advanced in one test does not
// carry over into the next.
class CountdownDialogCases : public ::testing::TestWithParam<DialogCase> {
protected:
    TManualDialogClock clock;
    ScriptedPrompts prompts;
};

TEST_P(CountdownDialogCases, ContinuesOnItsOwnAfterThirtySeconds) {
    auto dialog = GetParam().make(clock, prompts);
    EXPECT_EQ(dialog->windowTitle(), U(GetParam().caption));
    dialog->open();
    // open shows the dialog without a local event loop, so the test drives the ticks itself by
    // calling Timer1Timer instead of waiting for the timer.
    EXPECT_TRUE(dialog->Timer1()->isActive());
    // The continue button must hold the focus unless no widget has it at all.
    EXPECT_TRUE(dialog->WeiterBTN()->hasFocus() || !QApplication::focusWidget());
    clock.Advance(1000);
    // Each tick reads the clock: after 1 s the label shows 29.
    dialog->Timer1Timer();
    EXPECT_EQ(dialog->CloseLabel()->text(), U(GetParam().text29));
    clock.Advance(28'000);
    // At 29 s in all, one second remains and the dialog stays up; the tick at 30 s accepts it,
    // clears the label and stops the timer.
    dialog->Timer1Timer();
    EXPECT_TRUE(dialog->isVisible());
    clock.Advance(1'000);
    dialog->Timer1Timer();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->CloseLabel()->text().isEmpty());
    EXPECT_FALSE(dialog->Timer1()->isActive());

    // Reused: the next showing counts from 30 again.
    clock.Advance(120'000);
    // Two minutes after the automatic close, a new open starts again at 30 rather than at an
    // expired count.
    dialog->open();
    EXPECT_TRUE(dialog->CloseLabel()->text().contains(QLatin1String("30")));
    // Cancel rejects the dialog and ends the count, just as the automatic close did.
    dialog->AbbruchBtn()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->CloseLabel()->text().isEmpty());
    EXPECT_FALSE(dialog->Countdown().Counting());
}

TEST_P(CountdownDialogCases, CloseBoxAndButtonsEndTheCount) {
    auto dialog = GetParam().make(clock, prompts);
    dialog->open();
    dialog->close(); // the close box
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Closing stops the timer, so no later tick can accept a dialog that was rejected.
    EXPECT_FALSE(dialog->Timer1()->isActive());
    dialog->open();
    dialog->WeiterBTN()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A late tick after the button changes nothing.
    clock.Advance(40'000);
    // A tick that is already queued may still come after the button; calling it by hand 40 s later
    // checks that it neither closes the dialog again nor redraws the count.
    dialog->Timer1Timer();
    EXPECT_TRUE(dialog->CloseLabel()->text().isEmpty());
}

// The last argument names each instance after DialogCase::name, which gives readable test names.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CountdownDialogCases,
    ::testing::Values(DialogCase{"CheckSystemTime", "PC-Renszeridő módosítása",
                                 "Ido az ablak  automatikus bezárásáig: 29 sec.",
                                 [](TDialogClock& clock, Prompts& prompts) {
                                     // Only the clock dialog takes the prompts; it uses them to
                                     // report a failed start of the settings program.
                                     return std::make_unique<TCheckSystemTime>(prompts, nullptr, clock);
                                 }},
                      DialogCase{"AfterCheckSystemTime", "DÜ starten", "Automatikus indítás: 29 sec.",
                                 [](TDialogClock& clock, Prompts&) {
                                     return std::make_unique<TAfterCheckSystemTime>(nullptr, clock);
                                 }},
                      DialogCase{"BeforeSendTo_Device", "Adatátvitelt megkezdeni", "Automatikus indítás: 29 másodperc",
                                 [](TDialogClock& clock, Prompts&) {
                                     return std::make_unique<TBeforeSendTo_Device>(nullptr, clock);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckSystemTimeTest, DateTimeSettingsStopTheCountdownForGood) {
    // Runs once with the settings programs found and once without, to cover both the started
    // program and the error message.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "settings installed" : "no settings program");
        TManualDialogClock clock;
        ScriptedPrompts prompts;
        TFakeLauncher launcher;
        if (installed)
            launcher.Installed << "kcmshell6"
                               << "systemsettings";
        // Both names are found; the checks below expect systemsettings with kcm_clock to be the
        // one started.
        TCheckSystemTime dialog(prompts, nullptr, clock, launcher);
        dialog.open();
        EXPECT_EQ(dialog.TimeLabel()->text(), QStringLiteral("14.03.2026 - 09:26"));
        clock.Advance(5'000);
        // The settings button at 5 s stops the count for good. 120 s later a tick neither closes
        // the dialog nor shows a count, yet the time label still moves on, from 09:26 to 09:28
        // after 125 s in all.
        dialog.SetDateTimeBtn()->click();
        EXPECT_TRUE(dialog.CloseLabel()->text().isEmpty());
        clock.Advance(120'000);
        dialog.Timer1Timer();
        EXPECT_TRUE(dialog.isVisible()); // waits for a button now
        EXPECT_TRUE(dialog.CloseLabel()->text().isEmpty());
        EXPECT_EQ(dialog.TimeLabel()->text(), QStringLiteral("14.03.2026 - 09:28"));
        if (installed) {
            ASSERT_EQ(launcher.Started.size(), 1);
            EXPECT_EQ(launcher.Started[0].first, QStringLiteral("/usr/bin/systemsettings"));
            EXPECT_EQ(launcher.Started[0].second, QStringList{"kcm_clock"});
            EXPECT_TRUE(prompts.messages.isEmpty());
        } else {
            // With no settings program, the launch result of -1 is shown in the message as its
            // code.
            EXPECT_EQ(prompts.messages, QStringList{U("A WINDOWS-rendszervezérlo indításakor hiba történt (Code "
                                                      "-1).\nA vezérlopult 'Dátum/ido' menüben állítsa be a "
                                                      "rendszeridot.")});
        }
        // The dialog still closes as usual on the continue button afterwards.
        dialog.WeiterBTN()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

// The clock dialog's texts show the letter "ő" where it belongs; the flattened spellings of
// its other texts ("Renszer", "Ido") stay as they are.
TEST(CheckSystemTimeTest, TextsShowTheLongO) {
    TManualDialogClock clock;
    ScriptedPrompts prompts;
    TCheckSystemTime dialog(prompts, nullptr, clock);
    EXPECT_EQ(dialog.windowTitle(), U("PC-Renszeridő módosítása"));
    EXPECT_EQ(dialog.SetDateTimeBtn()->text(), U("PC-Renszeridő módosítása"));
    EXPECT_EQ(dialog.SetDateTimeAction()->text(), U("PC-Renszeridő módosítása"));
    const auto* label1 = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* label6 = dialog.findChild<QLabel*>(QStringLiteral("Label6"));
    // ASSERT stops the test here if either label is missing, before the pointers are used.
    ASSERT_TRUE(label1 && label6);
    EXPECT_EQ(label1->text(), U("A PC-idő az adatátvitel befejezésekor automatikusan \náttöltődik a "
                                "készülékre. Kérem ellenőrizze a PC-óráját és szükség \nesetén "
                                "állítsa be a pontos időt."));
    EXPECT_EQ(label6->text(), U("PC- idő:"));
}

// Open answers 0 when a found program has started, and -1 when none is found or the start fails.
TEST(DateTimeSettingsTest, FirstInstalledProgramOrMinusOne) {
    TFakeLauncher none;
    EXPECT_EQ(DateTimeSettings::Open(none), -1);
    // When nothing is found, nothing is started.
    EXPECT_TRUE(none.Started.isEmpty());

    TFakeLauncher gnome;
    gnome.Installed << "time-admin"
                    << "gnome-control-center";
    // With two candidates found, only one program is started, with the datetime argument.
    EXPECT_EQ(DateTimeSettings::Open(gnome), 0);
    ASSERT_EQ(gnome.Started.size(), 1);
    EXPECT_EQ(gnome.Started[0].second, QStringList{"datetime"});

    TFakeLauncher broken;
    broken.Installed << "time-admin";
    broken.StartWorks = false;
    // A found program whose start fails still gives -1, the same as when none is found.
    EXPECT_EQ(DateTimeSettings::Open(broken), -1);
}
} // namespace
