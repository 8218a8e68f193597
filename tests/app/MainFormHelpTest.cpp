// The help of the main window: F1 opens the contents, and in what's-this mode a click on a tool
// button opens its command's topic instead of running the command.
#include "app/ui/MainForm.h"
#include "common/SettingsStore.h"
#include "help/ui/HelpWindow.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <gtest/gtest.h>

namespace {
// Each test starts with the main window shown and active, so that key and mouse clicks reach it.
// TearDown deletes any help window a test left behind, so the next test starts without one.
// Deleting a null pointer does nothing.
class MainFormHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override { delete THelpWindow::Existing(); }

    // Returns the widget that the first toolbar findChild finds shows for the named action. It is
    // null when that toolbar does not carry the action, because widgetForAction then returns null.
    QToolButton* Button(const char* actionName) {
        auto* action = form.findChild<QAction*>(QLatin1String(actionName));
        return qobject_cast<QToolButton*>(form.findChild<QToolBar*>()->widgetForAction(action));
    }
    // Gives the help page as file name plus "#fragment" when the URL has one, for example
    // "adatok.html#ctx3100", or as the bare file name, for example "index.html".
    static QString Shown() {
        const QUrl url = THelpWindow::Instance()->CurrentPage();
        return url.fileName() + (url.hasFragment() ? '#' + url.fragment() : QString());
    }

    // Members are built in declaration order, and the form takes prompts and settings by
    // reference, so these two must stay above it.
    ScriptedPrompts prompts;
    SettingsStore settings;
    TMainForm form{prompts, settings};
};
} // namespace

TEST_F(MainFormHelpTest, F1OpensTheContents) {
    QTest::keyClick(&form, Qt::Key_F1);
    ASSERT_NE(THelpWindow::Existing(), nullptr);
    EXPECT_TRUE(THelpWindow::Existing()->isVisible());
    EXPECT_EQ(Shown(), "index.html");
}

TEST_F(MainFormHelpTest, WhatsThisOnAToolButtonOpensItsCommandsTopicWithoutRunningIt) {
    QToolButton* contextHelp = Button("ContexthilfeAction");
    ASSERT_NE(contextHelp, nullptr);
    // This click puts the application into what's-this mode. The next click then asks for help
    // instead of pressing the button.
    QTest::mouseClick(contextHelp, Qt::LeftButton);
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());

    auto* createNew = form.findChild<QAction*>(QStringLiteral("CreateNewAction"));
    bool ran = false;
    // Records any triggering of the command, so the test can show that a click in what's-this mode
    // does not run it.
    QObject::connect(createNew, &QAction::triggered, [&] { ran = true; });
    QTest::mouseClick(Button("CreateNewAction"), Qt::LeftButton);
    // A single click on a button both ends the mode and opens the topic.
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_FALSE(ran);
    EXPECT_EQ(Shown(), "adatok.html#ctx3100");
}

TEST_F(MainFormHelpTest, F1OnAMenuEntryOpensItsCommandsTopic) {
    auto* getData = form.findChild<QAction*>(QStringLiteral("GetDataAction"));
    QMenu* menu = nullptr;
    for (QAction* title : form.menuBar()->actions()) {
        if (title->menu() && title->menu()->actions().contains(getData))
            menu = title->menu();
    }
    ASSERT_NE(menu, nullptr);
    // F1 is sent only after the menu is exposed. Before that the key would not reach an open menu.
    menu->popup(form.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The active entry decides which command's topic F1 opens.
    menu->setActiveAction(getData);
    QTest::keyClick(menu, Qt::Key_F1);
    // Opening the topic also closes the menu.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(Shown(), "adatatvitel.html#ctx3103");
}
