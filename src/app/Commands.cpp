/*
 * Holds the static tables of the main window: each command's caption, shortcut, hints and help
 * context, the menus, the toolbar and the header context menu. Each table is a function-local
 * static built on the first call and returned by reference, so the references stay valid while the
 * program runs. Command looks up a table entry by id. ProgramHelpTopics gathers the dialog topics
 * and the help topics of the commands with a positive help context.
 */
#include "app/Commands.h"
#include "help/HelpTopics.h"

#include <stdexcept>

namespace {
// The captions hold accented letters, so the literal's bytes are decoded as UTF-8.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

const std::vector<CommandInfo>& Commands() {
    // Field order: id, object name, caption, shortcut, hint, menu hint, help context. Ident is the
    // only entry with a menu hint. Reports, Help, Contexthilfe, About and Exit have help context 0
    // and add no topic.
    static const std::vector<CommandInfo> commands = {
        {CommandId::CreateNew, "CreateNewAction", U("&Új..."), U("Ctrl+N"), U("Új adatbank létrehozása"), {}, 3100},
        {CommandId::OpenDatabase,
         "OpenDatabaseAction",
         U("&Megnyitás..."),
         U("Ctrl+O"),
         U("Egy létezo adatbank megnyitása"),
         {},
         3101},
        {CommandId::SaveDatabase,
         "SaveDatabaseAction",
         U("M&entés"),
         U("Ctrl+S"),
         U("Altuális adatbank mentése"),
         {},
         3102},
        {CommandId::SaveAs, "SaveAsAction", U("Mentés másként..."), {}, {}, {}, 3130},
        {CommandId::GetData,
         "GetDataAction",
         U("&RO Zaruzor IREból..."),
         U("F3"),
         U("Adatátvitel RO-Zaruzor IREból"),
         {},
         3103},
        {CommandId::Ident, "IdentAction", U("&RO Zaruzor IREhoz..."), U("F4"), U("Adatátvitel RO-Zaruzor IREhoz"),
         U("Új fejléc adatokat küld a RO ZARUZOR IRE készülékre és beállítja annak belso óráját"), 3131},
        {CommandId::EditHeader,
         "EditHeaderAction",
         U("&Szerkesztés..."),
         U("Ctrl+B"),
         U("Az adatbank egyik elemének szerkesztése"),
         {},
         3104},
        {CommandId::DeleteHeader,
         "DeleteHeaderAction",
         U("&Törlés"),
         U("Del"),
         U("Egyik adatbankelem törlése"),
         {},
         3105},
        {CommandId::Reports, "ReportsAction", U("&Jegyzokönyv"), {}, {}, {}, 0},
        {CommandId::HeadersReport,
         "HeadersReportAction",
         U("&Teljes áttekintés..."),
         {},
         U("Teljes áttekintés"),
         {},
         3133},
        {CommandId::Graphic,
         "GraphicAction",
         U("&Grafikus-Vizsgálat..."),
         {},
         U("Mért adatok megtekintése és vizsgálata"),
         {},
         3106},
        {CommandId::CompositeGraphics,
         "CompositeGraphicsAction",
         U("Grafikus-Jegyzokönyv..."),
         {},
         U("Mért adatok megtekintése nyomtatásra kész jegyzokönyvben"),
         {},
         3107},
        {CommandId::Options, "OptionsAction", U("&Kisegíto információk..."), {}, {}, {}, 3134},
        {CommandId::EditAdress, "EditAdressAction", U("&Címjegyzék..."), {}, U("Címjegyzék"), {}, 3111},
        {CommandId::AdressExport, "AdressExportAction", U("Címjegyzék importálása..."), {}, {}, {}, 3132},
        {CommandId::HideTree,
         "HideTreeAction",
         U("Könytárfa megtekintése/elrejtése"),
         {},
         U("Könytárfa megtekintése/elrejtése"),
         {},
         3116},
        {CommandId::Help, "HelpAction", U("Tartalom"), U("F1"), U("Tartalom"), {}, 0},
        {CommandId::Contexthilfe,
         "ContexthilfeAction",
         U("Segítség-Eszközök"),
         U("Shift+F1"),
         U("Segítség-Eszközök"),
         {},
         0},
        {CommandId::About, "AboutAction", U("Tamvik-ról..."), {}, {}, {}, 0},
        {CommandId::Exit, "ExitAction", U("&Befejezés"), {}, {}, {}, 0},
    };
    return commands;
}

const CommandInfo& Command(CommandId id) {
    // A linear search over the 20 entries; each enumerator has one, so the throw is reached only
    // by an id outside the enumeration.
    for (const CommandInfo& c : Commands()) {
        if (c.id == id)
            return c;
    }
    throw std::logic_error("unknown command");
}

const std::vector<MenuInfo>& MainMenus() {
    using K = MenuItem::Kind;
    using C = CommandId;
    // A separator's command field keeps the default Exit; its kind is what marks it.
    auto cmd = [](C id) { return MenuItem{K::Command, id}; };
    const MenuItem sep{K::Separator};
    // Reports heads the report menu, the only menu with a head, so its title stays enabled. The
    // recent-file entries go in at the anchor before Exit, and the window list ends the window
    // menu.
    static const std::vector<MenuInfo> menus = {
        {U("&Adatok"),
         {cmd(C::CreateNew), cmd(C::OpenDatabase), cmd(C::SaveDatabase), cmd(C::SaveAs), sep, MenuItem{K::RecentAnchor},
          cmd(C::Exit)}},
        {U("Adatátvitel"), {cmd(C::GetData), cmd(C::Ident)}},
        {U("&Mérési adatok"), {cmd(C::EditHeader), cmd(C::DeleteHeader)}},
        {U("&Jegyzokönyv"),
         {cmd(C::HeadersReport), cmd(C::Graphic), cmd(C::CompositeGraphics), sep, cmd(C::Options)},
         C::Reports},
        {U("&Eszközök"), {cmd(C::EditAdress), cmd(C::AdressExport)}},
        {U("&Ablak"), {sep, sep, cmd(C::HideTree), MenuItem{K::WindowList}}},
        {U("Segítség"), {cmd(C::Help), cmd(C::Contexthilfe), sep, cmd(C::About)}},
    };
    return menus;
}

const std::vector<ToolbarItem>& MainToolbar() {
    using C = CommandId;
    auto b = [](C id) { return ToolbarItem{false, id}; };
    // The separator's command field is set to Exit; the separator flag is what marks it.
    const ToolbarItem sep{true, C::Exit};
    static const std::vector<ToolbarItem> bar = {
        b(C::CreateNew),
        b(C::OpenDatabase),
        b(C::SaveDatabase),
        sep,
        b(C::GetData),
        sep,
        b(C::EditHeader),
        b(C::DeleteHeader),
        sep,
        b(C::HeadersReport),
        sep,
        b(C::Graphic),
        b(C::CompositeGraphics),
        sep,
        b(C::EditAdress),
        sep,
        b(C::HideTree),
        sep,
        b(C::Contexthilfe),
    };
    return bar;
}

const std::vector<ContextMenuItem>& HeaderContextMenu() {
    using C = CommandId;
    // The third entry is a submenu captioned like Reports that holds the three report commands.
    static const std::vector<ContextMenuItem> menu = {
        {C::EditHeader},
        {C::DeleteHeader},
        {C::Reports, {C::HeadersReport, C::Graphic, C::CompositeGraphics}},
    };
    return menu;
}

QString RecentAnchorCaption() { return U("Elozmények menü"); }

QStringList ProgramHelpTopics() {
    // Dialog topics come first, then the commands' topics in table order; duplicates are kept.
    QStringList topics = HelpTopic::DialogTopics();
    for (const CommandInfo& command : Commands()) {
        if (command.helpContext > 0)
            topics << HelpTopic::FromContext(command.helpContext);
    }
    return topics;
}
