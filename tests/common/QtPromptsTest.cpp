// The message boxes and file dialogs behind `Prompts`.
#include "common/ui/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

// Each "description|patterns" pair becomes "description (patterns)", with ';' between patterns
// turned into a space and pairs joined by ";;". A description that already ends in its pattern
// keeps it only once, and a bare pattern with no '|' passes through unchanged. For example,
// "Adatok|*.tvd;*.mdb|Minden|*.*" gives "Adatok (*.tvd *.mdb);;Minden (*.*)".
TEST(QtFileFilter, DescriptionPatternPairsBecomeQtFilters) {
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Tamvik- Adatok (*.tvd)|*.tvd", "Tamvik- Adatok (*.tvd)"},
        {"Adatok|*.tvd", "Adatok (*.tvd)"},
        {"Adatok|*.tvd;*.mdb|Minden|*.*", "Adatok (*.tvd *.mdb);;Minden (*.*)"},
        {"*.tvd", "*.tvd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;
    }
}

namespace {
// Presses the button with `text` on the message box that opens next, and records its icon.
void PressOnNextBox(const QString& text, QMessageBox::Icon* icon, QString* message) {
    // The zero-delay timer runs the lambda from the modal box's own event loop, after the box is
    // shown. The pointers are captured by value, so the caller's variables must outlive the box.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *icon = box->icon();
        *message = box->text();
        // Buttons are matched by their full text, mnemonic ampersand included, so a caller passes
        // "&Nem" rather than "Nem".
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        // Rejecting closes the box, so the blocking call returns and the test goes on.
        ADD_FAILURE() << "no button " << text.toStdString();
        box->reject();
    });
}
} // namespace

TEST(QtPrompts, QuestionsShowTheirIconAndHungarianButtons) {
    QtPrompts prompts;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString message;
    const QString question = QString::fromUtf8("Adatok a.tvd tárolása?");

    // The press is scheduled before Ask because Ask does not return until the box closes.
    PressOnNextBox("&Nem", &icon, &message);
    EXPECT_EQ(prompts.Ask(question, Prompts::Icon::Confirmation, Prompts::Buttons::YesNoCancel), Prompts::Answer::No);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(message, question);

    PressOnNextBox(QString::fromUtf8("Mégse"), &icon, &message);
    EXPECT_EQ(prompts.Ask(question, Prompts::Icon::Confirmation, Prompts::Buttons::YesNoCancel),
              Prompts::Answer::Cancel);

    PressOnNextBox("&Igen", &icon, &message);
    EXPECT_EQ(prompts.Ask(question, Prompts::Icon::Warning, Prompts::Buttons::YesNo), Prompts::Answer::Yes);
    EXPECT_EQ(icon, QMessageBox::Warning);

    PressOnNextBox("OK", &icon, &message);
    prompts.ShowMessage("HIBA! Az adatbank nincs tárolva.", Prompts::Icon::Error);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtPrompts, SaveDialogProposesTheNameWithTheTvdFilterAndSuffix) {
    QtPrompts prompts;
    QString filter, suffix;
    bool overwriteAsked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filter = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        overwriteAsked = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    // The dialog is rejected, so AskSaveFileName returns a false value; only the dialog's settings
    // captured while it was open are checked.
    EXPECT_FALSE(prompts.AskSaveFileName("/tmp/a.tvd", "Tamvik- Adatok (*.tvd)|*.tvd", "tvd"));
    EXPECT_EQ(filter, "Tamvik- Adatok (*.tvd)");
    EXPECT_EQ(suffix, "tvd");
    EXPECT_TRUE(overwriteAsked);
}
