#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Every command of the main window, in the order of its action list.
enum class CommandId {
    CreateNew,
    OpenDatabase,
    SaveDatabase,
    SaveAs,
    GetData,
    Ident,
    EditHeader,
    DeleteHeader,
    Reports,
    HeadersReport,
    Graphic,
    CompositeGraphics,
    Options,
    EditAdress,
    AdressExport,
    HideTree,
    Help,
    Contexthilfe,
    About,
    Exit,
};

// Caption, shortcut, hints and help topic of one command. `menuHint` is the hint of its menu
// entry when that differs from the command's own; `shortcut` is in the portable form of
// QKeySequence ("Ctrl+N", "Del", "Shift+F1"); `helpContext` 0 means no help topic.
struct CommandInfo {
    CommandId id;
    const char* name;
    QString caption;
    QString shortcut;
    QString hint;
    QString menuHint;
    int helpContext;
};

const std::vector<CommandInfo>& Commands();
const CommandInfo& Command(CommandId id);

// Every help topic the program opens: the commands' help context numbers and the topics of the
// dialogs and windows. Each must lead to a page of the help.
QStringList ProgramHelpTopics();

// Menu layout of the main window. An item is a command, a separator, the hidden anchor after
// which the recent-file entries are inserted, or the list of child windows.
struct MenuItem {
    enum class Kind { Command, Separator, RecentAnchor, WindowList };
    Kind kind;
    CommandId command = CommandId::Exit;
};

struct MenuInfo {
    QString title;
    std::vector<MenuItem> items;
    // The command that names the menu's title, if any: a submenu head that does nothing itself
    // and stays enabled, so each entry of the menu follows only its own command.
    std::optional<CommandId> head = std::nullopt;
};

const std::vector<MenuInfo>& MainMenus();

// Toolbar buttons in order.
struct ToolbarItem {
    bool separator;
    CommandId command;
};
const std::vector<ToolbarItem>& MainToolbar();

// The context menu of the header grid in a job database window, in order. An entry is a command,
// or, when `items` is not empty, a submenu captioned like the command `command` that holds the
// commands `items` and is enabled when one of them is.
struct ContextMenuItem {
    CommandId command;
    std::vector<CommandId> items = {};
};
const std::vector<ContextMenuItem>& HeaderContextMenu();

// Caption of the hidden menu entry that marks where the recent-file entries go.
QString RecentAnchorCaption();
