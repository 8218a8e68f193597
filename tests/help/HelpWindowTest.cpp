// The help window over the built help file: every topic opens its page, the search finds a word,
// and F1 in a dialog opens the topic of the focused control or of the dialog.
#include "help/ui/HelpWindow.h"
#include "app/Commands.h"
#include "common/IniFile.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"
#include "reports/ui/OptionsForm.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"
#include "upload/ui/IdentBlock.h"

#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWhatsThis>

#include <gtest/gtest.h>

namespace {
// InstallContextHelp runs before each test. The single help window is deleted after each test, so
// the next call to Instance builds a new one.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override { InstallContextHelp(); }
    void TearDown() override { delete THelpWindow::Existing(); }

    // The page shown, as "file#anchor".
    static QString Shown() {
        // Example: a page URL ending in "adatatvitel.html#ctx3103" gives
        // "adatatvitel.html#ctx3103"; without a fragment only the file name is returned.
        const QUrl url = THelpWindow::Instance()->CurrentPage();
        return url.fileName() + (url.hasFragment() ? '#' + url.fragment() : QString());
    }
};
} // namespace

TEST_F(HelpWindowTest, EveryTopicOfTheProgramOpensItsPage) {
    THelpWindow* help = THelpWindow::Instance();
    // Each topic must open and show some text; the loop continues after a failure so that every
    // bad topic is named.
    for (const QString& topic : ProgramHelpTopics()) {
        EXPECT_TRUE(help->ShowTopic(topic)) << topic.toStdString();
        EXPECT_FALSE(help->Browser()->toPlainText().isEmpty()) << topic.toStdString();
    }
    help->ShowTopic(QStringLiteral("3103"));
    EXPECT_EQ(Shown(), "adatatvitel.html#ctx3103");
    help->ShowTopic(HelpTopic::EditSeries);
    EXPECT_EQ(Shown(), "sorozat-szerkesztes.html");
    EXPECT_TRUE(help->isVisible());

    // An unknown topic shows the start page.
    EXPECT_FALSE(help->ShowTopic(QStringLiteral("9999")));
    EXPECT_EQ(Shown(), "index.html");
    // Back returns to the page before.
    help->Browser()->backward();
    EXPECT_EQ(Shown(), "sorozat-szerkesztes.html");
}

// Without its help file the window says which file is missing instead of showing an empty page.
TEST_F(HelpWindowTest, AMissingHelpFileIsNamedOnEveryPage) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("nincs.qch");
    // The variable is set before Instance() builds the window and removed right after, so only
    // this window uses the missing file.
    qputenv("TAMVIK_HELP_FILE", missing.toUtf8());
    THelpWindow* help = THelpWindow::Instance();
    qunsetenv("TAMVIK_HELP_FILE");
    EXPECT_FALSE(help->ShowTopic(HelpTopic::EditSeries));
    EXPECT_TRUE(help->Browser()->toPlainText().contains(missing)) << help->Browser()->toPlainText().toStdString();
    EXPECT_TRUE(help->Browser()->toPlainText().startsWith(QStringLiteral("A súgó nem érhető el")));
}

TEST_F(HelpWindowTest, TheSearchFindsAWordOfOnePageAndTheIndexFiltersAsYouType) {
    THelpWindow* help = THelpWindow::Instance();
    // The spy is attached before Search starts because the search finishes asynchronously; the
    // wait allows up to 20 seconds.
    QSignalSpy finished(help, &THelpWindow::SearchFinished);
    help->Search(QStringLiteral("dialout"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 20000));
    ASSERT_EQ(help->SearchHits()->count(), 1);
    QListWidgetItem* hit = help->SearchHits()->item(0);
    EXPECT_EQ(hit->data(Qt::UserRole).toUrl().fileName(), "kezdes.html");
    // Emitting itemActivated does what the user's activation does: the page from the hit's
    // UserRole URL is shown.
    emit help->SearchHits()->itemActivated(hit);
    EXPECT_EQ(Shown(), "kezdes.html");

    help->IndexFilter()->setText(QStringLiteral("Csatorna"));
    QAbstractItemModel* index = help->Engine()->indexModel();
    // The index model filters asynchronously, so the test waits until exactly the two matching
    // entries remain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return index->rowCount() == 2; }, 20000)) << index->rowCount();
    EXPECT_TRUE(index->index(0, 0).data().toString().startsWith(QStringLiteral("Csatornavizsgálat")));
}

TEST_F(HelpWindowTest, F1InADialogOpensTheTopicOfTheFocusedFieldElseOfTheDialog) {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    {
        TOptionsForm options(prompts, dir.filePath("Tamvik.INI"));
        options.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
        auto* text2 = options.findChild<QLineEdit*>(QStringLiteral("Text2"));
        // F1 on a field that has its own topic opens that topic's anchor: 3081 for Text2, 3013 for
        // Cancel and 3134 for OK.
        QTest::keyClick(text2, Qt::Key_F1);
        EXPECT_EQ(Shown(), "jegyzokonyv.html#ctx3081");
        QTest::keyClick(options.findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::Key_F1);
        EXPECT_EQ(Shown(), "jegyzokonyv.html#ctx3013");
        QTest::keyClick(options.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::Key_F1);
        EXPECT_EQ(Shown(), "jegyzokonyv.html#ctx3134");
    }
    TIniFile ini(dir.filePath("Tamvik.INI"));
    TIdentBlockForm ident(ini, {}, nullptr);
    ident.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ident));
    // F1 on this edit field shows the dialog's page with no anchor.
    QTest::keyClick(ident.Edit(1), Qt::Key_F1);
    EXPECT_EQ(Shown(), "azonosito.html");
}

TEST_F(HelpWindowTest, WhatsThisOnADialogButtonOpensTheDialogsTopic) {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    TOptionsForm options(prompts, dir.filePath("Tamvik.INI"));
    options.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    // Shift+F1 turns on What's This mode; the click on "pruffer" ends the mode and opens the 3082
    // anchor.
    QTest::keyClick(&options, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(options.findChild<QLineEdit*>(QStringLiteral("pruffer")), Qt::LeftButton);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(Shown(), "jegyzokonyv.html#ctx3082");
}
