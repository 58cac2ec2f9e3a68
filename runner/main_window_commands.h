#pragma once
// The main window's commands in one table: each command's controls (menu items, pop-up twins,
// buttons, clickable labels), its key, the administrator switch that forbids it, what it needs to be
// offered at all, and whether it may run while a backup runs. The window, the pop-up menu, the keys
// and the tests all read this table, so a key can never do what its item is forbidden to do.
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vpk {

// What a command needs before it is offered. A missing need disables the command (its button or label
// is hidden); Hidden needs hide the item itself.
enum class CommandNeed {
    None,
    Wizard,           // wzdvpk beside the program
    AdminProgram,     // vpk_admin beside the program
    Scheduler,        // vpk_run beside the program
    Viewer,           // the archive viewer window of this build
    Repair,           // the repair window
    Split,            // the split window
    Restore,          // the restore window
    FolderAction,     // the folder action writer
    Help,             // a help document installed
    StagingNotEmpty,  // the staging folder holds something
    DriveA,           // A: is a removable drive of the drive table
    ZipDrive,         // a second removable drive was found
    LanguageFile,     // the command's language file is installed
    ConfigProgram,    // configvpk beside the program (hidden without it)
    WebAddress,       // the product has a web address (hidden without it)
    MailAddress,      // the product has a mail address (hidden without it)
};

// When a command may run: Always rows stay live while a backup runs (quit, cancel, view toggles, the
// memo); Idle rows only when nothing runs.
enum class CommandRun { Always, Idle };

enum class CommandKey {
    None,
    Escape,
    Enter,
    Space,
    A,
    D,
    J,
    L,
    M,
    P,
    R,
    S,
    F1,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12
};

struct KeyChord {
    CommandKey key = CommandKey::None;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const KeyChord&) const = default;
};

// One control of a command, and the switch of the menu it sits in (0: none), which it inherits on top
// of the command's own switch: items of the options menu inherit "o", of the log menus "l".
struct CommandControl {
    std::string_view name;
    char menuGate = 0;
};

struct CommandRow {
    std::string_view name;
    std::vector<CommandControl> controls;
    KeyChord key;
    char gate = 0;  // the command's own administrator switch, 0: none
    CommandNeed need = CommandNeed::None;
    CommandRun run = CommandRun::Idle;
    bool check = false;  // a check mark every control of the row shows alike
};

enum class CommandState {
    Hidden,       // not shown at all
    Unavailable,  // not offered by this build or installation: item disabled, button or label hidden
    Busy,         // not now (a backup runs, or a waited program): disabled
    Locked,       // forbidden by an administrator switch: item disabled, button or label answers "022030"
    Enabled,
};

struct CommandContext {
    std::function<bool(char)> allows = [](char) { return true; };
    std::set<CommandNeed> present;       // needs met in this build and installation
    std::set<std::string> languageRows;  // language rows whose file is installed
    bool busy = false;                   // the engine works, or files are being searched
    bool waiting = false;                // a waited-for program runs: the window takes no command
};

std::span<const CommandRow> MainWindowCommands();
const CommandRow* FindCommand(std::string_view name);
// The row a control belongs to (a menu item, a pop-up twin, a button, a label); null when none.
const CommandRow* CommandOfControl(std::string_view control);

// The state of one control of a row (its menu's switch included).
CommandState StateOfControl(const CommandRow& row, const CommandControl& control,
                            const CommandContext& context);
// The state of the command as a whole: the best state of any of its controls. A key runs the command
// only when this is Enabled.
CommandState StateOf(const CommandRow& row, const CommandContext& context);

// The command a key runs now, or null. focusInText: a text field has the keyboard, so Ctrl+A selects
// its text. A key whose command is not Enabled gives null: the key does nothing at all.
const CommandRow* CommandForKey(KeyChord key, bool focusInText, const CommandContext& context);

// Why a command is not offered, as a message key of the language files; empty when none applies.
std::string_view UnavailableReasonKey(CommandNeed need);

}  // namespace vpk
