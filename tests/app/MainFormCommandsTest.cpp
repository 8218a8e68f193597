// The main window's commands: their captions, shortcuts, hints and help topics, the menus and
// the toolbar, and the enabling rules read from the active job database window.
#include "FakeChildWindow.h"
#include "app/ActionEnabling.h"
#include "app/ui/MainForm.h"
#include "common/SettingsStore.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// The captions contain non-ASCII letters, and the source literals are UTF-8, so they must be
// decoded as UTF-8 to compare equal to QString texts.
QString U(const char* s) { return QString::fromUtf8(s); }

// One row per main window command. It is looked up by the action's object name and compared field
// by field.
struct CommandRow {
    const char* name;
    const char* caption;
    const char* shortcut; // portable text, "" for none
    const char* toolTip;  // the hint shown on the menu entry
    // Compared with the action's helpContext property read as int; an unset property reads as 0.
    int helpContext;
};

// An empty toolTip means the row does not check the hint. QAction falls back to its text when no
// tooltip is set, so an empty value cannot be compared.
const CommandRow kCommandRows[] = {
    {"CreateNewAction", "&Új...", "Ctrl+N", "Új adatbank létrehozása", 3100},
    {"OpenDatabaseAction", "&Megnyitás...", "Ctrl+O", "Egy létezo adatbank megnyitása", 3101},
    {"SaveDatabaseAction", "M&entés", "Ctrl+S", "Altuális adatbank mentése", 3102},
    {"SaveAsAction", "Mentés másként...", "", "", 3130},
    {"GetDataAction", "&RO Zaruzor IREból...", "F3", "Adatátvitel RO-Zaruzor IREból", 3103},
    {"IdentAction", "&RO Zaruzor IREhoz...", "F4",
     "Új fejléc adatokat küld a RO ZARUZOR IRE készülékre és beállítja annak belso óráját", 3131},
    {"EditHeaderAction", "&Szerkesztés...", "Ctrl+B", "Az adatbank egyik elemének szerkesztése", 3104},
    {"DeleteHeaderAction", "&Törlés", "Del", "Egyik adatbankelem törlése", 3105},
    {"HeadersReportAction", "&Teljes áttekintés...", "", "Teljes áttekintés", 3133},
    {"GraphicAction", "&Grafikus-Vizsgálat...", "", "Mért adatok megtekintése és vizsgálata", 3106},
    {"CompositeGraphicsAction", "Grafikus-Jegyzokönyv...", "",
     "Mért adatok megtekintése nyomtatásra kész jegyzokönyvben", 3107},
    {"OptionsAction", "&Kisegíto információk...", "", "", 3134},
    {"EditAdressAction", "&Címjegyzék...", "", "Címjegyzék", 3111},
    {"AdressExportAction", "Címjegyzék importálása...", "", "", 3132},
    {"HideTreeAction", "Könytárfa megtekintése/elrejtése", "", "Könytárfa megtekintése/elrejtése", 3116},
    {"HelpAction", "Tartalom", "F1", "Tartalom", 0},
    {"ContexthilfeAction", "Segítség-Eszközök", "Shift+F1", "Segítség-Eszközök", 0},
    {"AboutAction", "Tamvik-ról...", "", "", 0},
    {"ExitAction", "&Befejezés", "", "", 0},
};

class MainFormTest : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
    SettingsStore settings;
    TMainForm form{prompts, settings};

    // Returns the added window so the test can change its fields. The main window only shows such
    // changes after UpdateActions, or after a call that runs it.
    FakeChildWindow* AddChild() {
        auto* child = new FakeChildWindow;
        form.AddChildWindow(child);
        return child;
    }
    // Texts of a menu's entries in order; separators as "-", hidden entries in brackets.
    static QStringList EntryTexts(const QMenu* menu) {
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->isVisible() ? a->text() : '[' + a->text() + ']');
        return texts;
    }
    // Matches the full title including its ampersand, and returns nullptr when no menu has that
    // title, so callers must check before using it.
    QMenu* Menu(const QString& title) {
        for (QAction* a : form.menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
};
} // namespace

TEST_F(MainFormTest, EveryCommandHasItsCaptionShortcutHintAndHelpTopic) {
    for (const CommandRow& row : kCommandRows) {
        SCOPED_TRACE(row.name);
        auto* action = form.findChild<QAction*>(QLatin1String(row.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), U(row.caption));
        // PortableText gives the same key names on every platform, which lets the table use plain
        // strings such as "Ctrl+N".
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), U(row.shortcut));
        if (*row.toolTip) {
            EXPECT_EQ(action->toolTip(), U(row.toolTip));
        }
        EXPECT_EQ(action->property("helpContext").toInt(), row.helpContext);
    }
    // The minimum sizes are lower bounds only; the form may require more.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tamvik 2.4 (Magyar)"));
    EXPECT_GE(form.minimumWidth(), 600);
    EXPECT_GE(form.minimumHeight(), 400);
}

TEST_F(MainFormTest, MenusInTheirOrderWithTheHiddenRecentAnchor) {
    QStringList titles;
    for (QAction* a : form.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{U("&Adatok"), U("Adatátvitel"), U("&Mérési adatok"), U("&Jegyzokönyv"),
                                   U("&Eszközök"), U("&Ablak"), U("Segítség")}));
    // The bracketed entry is the hidden anchor where recent database entries are placed; it sits
    // between the separator and the exit entry.
    EXPECT_EQ(EntryTexts(Menu(U("&Adatok"))),
              (QStringList{U("&Új..."), U("&Megnyitás..."), U("M&entés"), U("Mentés másként..."), "-",
                           U("[Elozmények menü]"), U("&Befejezés")}));
    EXPECT_EQ(EntryTexts(Menu(U("Adatátvitel"))),
              (QStringList{U("&RO Zaruzor IREból..."), U("&RO Zaruzor IREhoz...")}));
    EXPECT_EQ(EntryTexts(Menu(U("&Mérési adatok"))), (QStringList{U("&Szerkesztés..."), U("&Törlés")}));
    EXPECT_EQ(EntryTexts(Menu(U("&Jegyzokönyv"))),
              (QStringList{U("&Teljes áttekintés..."), U("&Grafikus-Vizsgálat..."), U("Grafikus-Jegyzokönyv..."), "-",
                           U("&Kisegíto információk...")}));
    EXPECT_EQ(EntryTexts(Menu(U("&Eszközök"))), (QStringList{U("&Címjegyzék..."), U("Címjegyzék importálása...")}));
    // The window menu starts with two separators and only then the tree command.
    EXPECT_EQ(EntryTexts(Menu(U("&Ablak"))), (QStringList{"-", "-", U("Könytárfa megtekintése/elrejtése")}));
    EXPECT_EQ(EntryTexts(Menu(U("Segítség"))),
              (QStringList{U("Tartalom"), U("Segítség-Eszközök"), "-", U("Tamvik-ról...")}));
    // The report menu's title is the report command.
    EXPECT_EQ(form.Action(CommandId::Reports), Menu(U("&Jegyzokönyv"))->menuAction());
}

TEST_F(MainFormTest, ToolbarButtonsInOrderWithTheCommandHintsAsToolTips) {
    auto* bar = form.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
    ASSERT_NE(bar, nullptr);
    QStringList order;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            order << "-";
            continue;
        }
        order << a->objectName();
        // Every non-separator action on the bar must be shown as a QToolButton; a null result
        // stops the test before the tooltip is read.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->toolTip().isEmpty()) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
    EXPECT_EQ(order, (QStringList{"CreateNewAction", "OpenDatabaseAction", "SaveDatabaseAction", "-", "GetDataAction",
                                  "-", "EditHeaderAction", "DeleteHeaderAction", "-", "HeadersReportAction", "-",
                                  "GraphicAction", "CompositeGraphicsAction", "-", "EditAdressAction", "-",
                                  "HideTreeAction", "-", "ContexthilfeAction"}));
    // The button shows the command's hint, not its caption.
    EXPECT_EQ(bar->widgetForAction(form.Action(CommandId::CreateNew))->toolTip(), U("Új adatbank létrehozása"));
}

namespace {
struct EnablingCase {
    const char* what;
    // false means no window is added and the form is checked as it starts.
    bool child; // one job database window is open and active
    ActiveChildState state;
    ActionStates expected;
};

// Builds the state of a window whose header grid has rows. The tree is visible, so the tree
// command starts checked.
ActiveChildState Rows(QString mode, int kind, bool multi = false, bool modified = false) {
    ActiveChildState s;
    s.rows = true;
    s.mode = std::move(mode);
    s.kind = kind;
    s.multi = multi;
    s.modified = modified;
    s.treeVisible = true;
    return s;
}

// hideTree and treeDown are true and saveAs is enabled whenever a window is open. The address
// export follows the delete command.
ActionStates Enabled(bool edit, bool del, bool overview, bool graphic, bool composite, bool save = false) {
    ActionStates a;
    a.editHeader = edit;
    a.deleteHeader = del;
    a.headersReport = overview;
    a.graphic = graphic;
    a.compositeGraphics = composite;
    a.hideTree = true;
    a.treeDown = true;
    a.saveDatabase = save;
    a.saveAs = true;
    a.adressExport = del;
    return a;
}

// Mode 6 or 7, and kinds 19 and 40, turn off only the graphic command; kind 41 does not. A
// multiple selection turns off edit, graphic and composite. Example: Rows("6", 40, true, true)
// expects only delete, overview and save, besides the tree and save-as commands, to be on.
const EnablingCase kEnablingCases[] = {
    {"no window", false, {}, ActionStates{}},
    {"window without rows", true,
     [] {
         ActiveChildState s;
         s.treeVisible = true;
         return s;
     }(),
     Enabled(false, false, false, false, false)},
    {"window without rows, modified", true,
     [] {
         ActiveChildState s;
         s.modified = true;
         s.treeVisible = true;
         return s;
     }(),
     Enabled(false, false, false, false, false, true)},
    {"ordinary series", true, Rows("1", 3), Enabled(true, true, true, true, true)},
    {"mode 6", true, Rows("6", 3), Enabled(true, true, true, false, true)},
    {"mode 7", true, Rows("7", 3), Enabled(true, true, true, false, true)},
    {"mode unreadable", true, Rows("", 3), Enabled(true, true, true, true, true)},
    {"kind 19", true, Rows("2", 19), Enabled(true, true, true, false, true)},
    {"kind 40", true, Rows("2", 40), Enabled(true, true, true, false, true)},
    {"kind 41", true, Rows("2", 41), Enabled(true, true, true, true, true)},
    {"two rows selected", true, Rows("1", 3, true), Enabled(false, true, true, false, false)},
    {"two rows, mode 6, modified", true, Rows("6", 40, true, true), Enabled(false, true, true, false, false, true)},
};

class EnablingTable : public ::testing::TestWithParam<EnablingCase> {};
} // namespace

// Each case builds its own form, so no window or state carries over between parameters.
TEST_P(EnablingTable, MainWindowCommandsFollowTheActiveWindow) {
    const EnablingCase& c = GetParam();
    ScriptedPrompts prompts;
    SettingsStore settings;
    TMainForm form(prompts, settings);
    if (c.child) {
        auto* child = new FakeChildWindow;
        child->rows = c.state.rows;
        child->mode = c.state.mode;
        child->kind = c.state.kind;
        child->multi = c.state.multi;
        child->modified = c.state.modified;
        child->treeVisible = c.state.treeVisible;
        form.AddChildWindow(child);
        // Called after the fields are set; the windowless case instead checks the state the form
        // starts with.
        form.UpdateActions();
    }
    const ActionStates& e = c.expected;
    EXPECT_EQ(form.Action(CommandId::EditHeader)->isEnabled(), e.editHeader);
    EXPECT_EQ(form.Action(CommandId::DeleteHeader)->isEnabled(), e.deleteHeader);
    EXPECT_EQ(form.Action(CommandId::HeadersReport)->isEnabled(), e.headersReport);
    EXPECT_EQ(form.Action(CommandId::Graphic)->isEnabled(), e.graphic);
    EXPECT_EQ(form.Action(CommandId::CompositeGraphics)->isEnabled(), e.compositeGraphics);
    EXPECT_EQ(form.Action(CommandId::HideTree)->isEnabled(), e.hideTree);
    EXPECT_EQ(form.Action(CommandId::HideTree)->isChecked(), e.treeDown);
    EXPECT_EQ(form.Action(CommandId::SaveDatabase)->isEnabled(), e.saveDatabase);
    EXPECT_EQ(form.Action(CommandId::SaveAs)->isEnabled(), e.saveAs);
    EXPECT_EQ(form.Action(CommandId::AdressExport)->isEnabled(), e.adressExport);
    // The rest are always enabled.
    for (CommandId id : {CommandId::CreateNew, CommandId::OpenDatabase, CommandId::GetData, CommandId::Ident,
                         CommandId::Reports, CommandId::Options, CommandId::EditAdress, CommandId::Help,
                         CommandId::Contexthilfe, CommandId::About, CommandId::Exit}) {
        EXPECT_TRUE(form.Action(id)->isEnabled());
    }
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// For example "two rows, mode 6, modified" becomes "two_rows__mode_6__modified".
INSTANTIATE_TEST_SUITE_P(Cases, EnablingTable, ::testing::ValuesIn(kEnablingCases), [](const auto& info) {
    QString n = QString::fromLatin1(info.param.what);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber())
            ch = '_';
    return n.toStdString();
});

// The report menu's head opens the menu whatever is selected: with two series selected the
// graphic commands are off, and the overview and the options are still reachable.
TEST_F(MainFormTest, ReportMenuStaysOpenWithTwoSeriesSelected) {
    QMenu* reports = Menu(U("&Jegyzokönyv"));
    ASSERT_NE(reports, nullptr);
    // The report menu is reachable even before any window exists.
    EXPECT_TRUE(reports->menuAction()->isEnabled()); // no job database window at all
    EXPECT_TRUE(form.Action(CommandId::Options)->isEnabled());

    FakeChildWindow* child = AddChild();
    child->rows = true;
    child->mode = "1";
    child->kind = 3;
    child->multi = true;
    form.UpdateActions();
    EXPECT_TRUE(reports->menuAction()->isEnabled());
    QStringList enabled;
    for (const QAction* a : reports->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->text();
    // Of the report commands only the overview stays on, and the options entry is always on, so
    // the menu still leads somewhere.
    EXPECT_EQ(enabled, (QStringList{U("&Teljes áttekintés..."), U("&Kisegíto információk...")}));
}

TEST_F(MainFormTest, TreeButtonTogglesTheActiveWindowsTreeAndFollowsIt) {
    FakeChildWindow* child = AddChild();
    // A new fake window has treeVisible true, so the command starts checked.
    EXPECT_TRUE(form.Action(CommandId::HideTree)->isChecked());
    // Each trigger flips the window's tree and the check mark together; two triggers return both
    // to the start.
    form.Action(CommandId::HideTree)->trigger();
    EXPECT_FALSE(child->treeVisible);
    EXPECT_FALSE(form.Action(CommandId::HideTree)->isChecked());
    form.Action(CommandId::HideTree)->trigger();
    EXPECT_TRUE(child->treeVisible);
    EXPECT_TRUE(form.Action(CommandId::HideTree)->isChecked());
}

// The context menu of a window's header grid holds the main window's own commands; the report
// submenu is enabled while one of its commands is.
TEST_F(MainFormTest, HeaderContextMenuHoldsTheCommandsWithAReportSubmenu) {
    FakeChildWindow* child = AddChild();
    child->rows = true;
    // A multiple selection turns editing off while deleting stays on, which the asserts below rely
    // on.
    child->mode = "6";
    child->multi = true;
    QMenu menu;
    form.FillHeaderContextMenu(menu);
    const QList<QAction*> entries = menu.actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], form.Action(CommandId::EditHeader));
    EXPECT_EQ(entries[1], form.Action(CommandId::DeleteHeader));
    // The states were brought up to date before the menu was filled.
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_TRUE(entries[1]->isEnabled());
    QMenu* reports = entries[2]->menu();
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->title(), U("&Jegyzokönyv"));
    EXPECT_EQ(reports->actions(),
              (QList<QAction*>{form.Action(CommandId::HeadersReport), form.Action(CommandId::Graphic),
                               form.Action(CommandId::CompositeGraphics)}));
    EXPECT_TRUE(reports->isEnabled()); // the overview is possible

    // Without rows every entry of the submenu is disabled, and so is the submenu.
    child->rows = false;
    QMenu empty;
    form.FillHeaderContextMenu(empty);
    ASSERT_EQ(empty.actions().size(), 3);
    EXPECT_FALSE(empty.actions()[2]->menu()->isEnabled());
}

TEST_F(MainFormTest, ClosingAWindowDisablesItsCommandsAgain) {
    FakeChildWindow* child = AddChild();
    child->rows = true;
    child->mode = "1";
    form.UpdateActions();
    ASSERT_TRUE(form.Action(CommandId::DeleteHeader)->isEnabled());
    // Closing the subwindow schedules its deletion. Deferred deletes are then flushed and events
    // processed, so the list is empty and the form has reacted before the checks.
    form.MdiArea()->subWindowList().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.MdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(form.Action(CommandId::DeleteHeader)->isEnabled());
    // With no window left, the tree command is both disabled and unchecked, unlike the open-window
    // cases where it is always enabled.
    EXPECT_FALSE(form.Action(CommandId::HideTree)->isEnabled());
    EXPECT_FALSE(form.Action(CommandId::HideTree)->isChecked());
    EXPECT_FALSE(form.Action(CommandId::SaveAs)->isEnabled());
}

TEST_F(MainFormTest, ExitAsksEveryWindowAndARefusalKeepsTheProgramRunning) {
    FakeChildWindow* first = AddChild();
    FakeChildWindow* second = AddChild();
    second->allowClose = false;
    form.show();
    form.Action(CommandId::Exit)->trigger();
    EXPECT_TRUE(form.isVisible());
    // Each window is asked exactly once. The first agrees and closes; the second refuses, so one
    // subwindow remains and the main window stays visible.
    EXPECT_EQ(first->confirmCalls + second->confirmCalls, 2);
    EXPECT_EQ(form.MdiArea()->subWindowList().size(), 1);

    second->allowClose = true;
    // Once the last window agrees, the exit goes through and the main window hides.
    form.Action(CommandId::Exit)->trigger();
    EXPECT_FALSE(form.isVisible());
}

// The main window keeps its size, place and maximised state across starts, in the settings
// of the program home.
TEST(MainFormLayout, SizePlaceAndMaximisedStateAreKeptAcrossStarts) {
    QTemporaryDir home;
    ScriptedPrompts prompts;
    // The settings live in a temporary home, so the three forms read and write only this file.
    SettingsStore settings(home.filePath("Tamvik.conf"));
    const QRect normal(QPoint(40, 30), QSize(820, 610));
    {
        TMainForm first(prompts, settings);
        first.show();
        first.setGeometry(normal);
        // Geometry changes can be applied later by the window system, so the test waits up to 5 s
        // for them to take effect.
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.geometry() == normal; }, 5000));
        EXPECT_TRUE(first.close());
    }
    {
        TMainForm second(prompts, settings);
        second.show();
        EXPECT_FALSE(second.isMaximized());
        EXPECT_EQ(second.geometry(), normal);
        second.showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.isMaximized(); }, 5000));
        EXPECT_TRUE(second.close());
    }
    // The third start opens maximised, and showNormal must bring back the normal geometry saved by
    // the first start, not the maximised one.
    TMainForm third(prompts, settings);
    third.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return third.isMaximized(); }, 5000));
    third.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return third.geometry() == normal; }, 5000))
        << third.geometry().x() << "," << third.geometry().y() << " " << third.geometry().width() << "x"
        << third.geometry().height();
    // A job database window fills the frame's client area when it opens.
    auto* child = new FakeChildWindow;
    // AddChildWindow returns the subwindow that holds the window, so its geometry can be compared
    // with the MDI viewport.
    QMdiSubWindow* sub = third.AddChildWindow(child);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), third.MdiArea()->viewport()->rect());
}

TEST_F(MainFormTest, ProgressBarFollowsMaxPositionAndSteps) {
    // The value starts at 1 and two steps make 3, so each step adds one.
    form.SetProgressMax(7);
    form.SetProgressPosition(1);
    form.StepProgress();
    form.StepProgress();
    EXPECT_EQ(form.ProgressBar()->maximum(), 7);
    EXPECT_EQ(form.ProgressBar()->value(), 3);
    form.SetProgressPosition(0);
    EXPECT_EQ(form.ProgressBar()->value(), 0);
    // The bar is given a width of at least 200 pixels.
    EXPECT_EQ(form.ProgressBar()->minimumWidth(), 200);
}
