/*
 * Holds the main window's command table and decides, from a CommandContext, how each command and
 * each control showing it is offered. Each row gives a name, the controls that trigger it, a key
 * chord, a gate switch, the need it depends on and whether it runs only while idle. StateOfControl
 * judges one control, StateOf takes the highest-ranked state over a row's controls, CommandForKey
 * maps a key press to an enabled row, and UnavailableReasonKey gives the text key for a missing
 * need.
 */
#include "runner/main_window_commands.h"

#include <algorithm>
#include <array>

namespace vpk {

namespace {

using enum CommandNeed;
using K = CommandKey;
constexpr CommandRun kAlways = CommandRun::Always;
constexpr CommandRun kIdle = CommandRun::Idle;

// Ctrl sets the first flag of KeyChord, Alt the second; Plain sets neither.
KeyChord Ctrl(K key) {
    return {key, true, false};
}
KeyChord Alt(K key) {
    return {key, false, true};
}
KeyChord Plain(K key) {
    return {key, false, false};
}

// Items of the options menu inherit its switch "o"; of the log menus, "l".
CommandControl Opt(std::string_view name) {
    return {name, 'o'};
}
CommandControl Log(std::string_view name) {
    return {name, 'l'};
}

// Lookups take the first matching row, so order counts; rows with {} have no key, and
// CommandForKey never matches them. A gate of 0 means no switch can lock the row. "Narrow" has no
// controls and is judged by its own name; "NewFolder" is reached through the control "ComboPath".
std::vector<CommandRow> BuildTable() {
    return {
        {"MNewQ",
         {{"MNewQ"}, {"Queries"}, {"Label3Requete"}, {"Button3DRequete"}},
         Ctrl(K::R),
         'c',
         Wizard,
         kIdle},
        {"MOldQ", {{"MOldQ"}}, Ctrl(K::M), 'c', Wizard, kIdle},
        {"MNewQAdv", {{"MNewQAdv"}}, {}, 'c', Wizard, kIdle},
        {"MOldQAdv", {{"MOldQAdv"}}, {}, 'c', Wizard, kIdle},
        {"MQuit", {{"MQuit"}, {"BtQuitter3D"}}, Plain(K::Escape), 0, None, kAlways},
        {"MviewLog", {Log("MviewLog"), Log("ViewLog")}, Ctrl(K::L), 'l', None, kAlways},
        {"MLogFile", {Log("MLogFile"), Log("LogFile")}, Alt(K::F9), 'l', None, kAlways},
        {"MResetLog", {Log("MResetLog"), Log("DelLog")}, {}, 'l', None, kIdle},
        {"MSaveInLog", {Log("MSaveInLog"), Log("SaveLog")}, {}, 'l', None, kAlways, true},
        {"MView", {{"MView"}, {"Bttn3dZip"}, {"Lb3dArchives"}}, Plain(K::F4), 0, Viewer, kIdle},
        {"MFix", {{"MFix"}}, {}, 0, Repair, kIdle},
        {"Mtormald", {{"Mtormald"}}, {}, 0, None, kIdle},
        {"MFormat", {{"MFormat"}, {"Bttn3DForDsk"}, {"Lb3dFormat"}}, Plain(K::F5), 'f', DriveA, kIdle},
        {"Bttn3dForZip", {{"Bttn3dForZip"}}, Plain(K::F6), 'f', ZipDrive, kIdle},
        {"MCut", {{"MCut"}}, Plain(K::F7), 'r', Split, kIdle},
        {"MRestore", {{"MRestore"}}, Plain(K::F8), 'r', Restore, kIdle},
        {"MDatePostIt1", {{"MDatePostIt1"}, {"Pdate"}}, Ctrl(K::D), 0, None, kAlways},
        {"MExplo", {{"MExplo"}, {"Lb3dExplo"}}, Plain(K::F12), 'e', None, kIdle},
        {"MPswTime", {Opt("MPswTime"), {"PswTime"}}, Ctrl(K::P), 'z', None, kIdle},
        {"Madmini", {Opt("Madmini"), {"admini"}}, Ctrl(K::A), 0, AdminProgram, kIdle},
        {"MSas", {Opt("MSas")}, Alt(K::F10), 0, StagingNotEmpty, kIdle},
        {"DskTurn", {{"DskTurn"}, Opt("MDskTurn")}, Ctrl(K::J), 'o', None, kIdle, true},
        {"MnuFrench", {Opt("MnuFrench")}, {}, 0, LanguageFile, kIdle, true},
        {"MnuEnglish", {Opt("MnuEnglish")}, {}, 0, LanguageFile, kIdle, true},
        {"MnuDeutsch", {Opt("MnuDeutsch")}, {}, 0, LanguageFile, kIdle, true},
        {"mnuSpanish", {Opt("mnuSpanish")}, {}, 0, LanguageFile, kIdle, true},
        {"mnuItalian", {Opt("mnuItalian")}, {}, 0, LanguageFile, kIdle, true},
        {"MnuCustom", {Opt("MnuCustom")}, {}, 0, LanguageFile, kIdle, true},
        {"MShowPostIt", {Opt("MShowPostIt"), {"Button3DNotice"}}, Alt(K::Space), 'o', None, kAlways, true},
        {"MBtQ", {Opt("MBtQ")}, {}, 0, None, kAlways, true},
        {"MBtH", {Opt("MBtH")}, {}, 0, None, kAlways, true},
        {"MBtF", {Opt("MBtF")}, {}, 0, None, kAlways, true},
        {"MLong", {Opt("MLong")}, {}, 0, None, kAlways, true},
        {"Narrow", {}, Plain(K::F9), 0, None, kAlways},
        {"MSeeZip", {Opt("MSeeZip"), {"SeeZip"}}, Ctrl(K::S), 'o', None, kAlways, true},
        {"MTray", {Opt("MTray")}, {}, 0, Scheduler, kIdle, true},
        {"MFolder", {Opt("MFolder")}, {}, 0, FolderAction, kIdle, true},
        {"MUseWizard", {Opt("MUseWizard")}, {}, 0, ConfigProgram, kIdle, true},
        {"Mgif", {Opt("Mgif"), {"Gif"}}, {}, 'o', None, kAlways, true},
        {"MHint", {Opt("MHint"), {"AffichageHint"}}, {}, 'o', None, kAlways, true},
        {"ShowMainMnu", {{"ShowMainMnu"}}, {}, 'o', None, kAlways, true},
        {"MIniFile", {Opt("MIniFile")}, Alt(K::F11), 0, None, kIdle},
        {"MHelp", {{"MHelp"}}, Plain(K::F1), 0, Help, kAlways},
        {"Mabout", {{"Mabout"}, {"about"}, {"Bttn3dAbout"}}, {}, 0, None, kAlways},
        {"Mweb", {{"Mweb"}}, {}, 0, WebAddress, kAlways},
        {"Mmail", {{"Mmail"}}, {}, 0, MailAddress, kAlways},
        {"MZipNb", {{"MZipNb"}}, {}, 0, None, kAlways},
        {"PreadOnly", {{"PreadOnly"}}, {}, 'o', None, kAlways, true},
        {"Pwarp", {{"Pwarp"}}, {}, 'o', None, kAlways, true},
        {"Pscroll", {{"Pscroll"}}, {}, 'o', None, kAlways, true},
        {"Pcolor", {{"Pcolor"}}, {}, 'o', None, kAlways},
        {"CbAutomation", {{"CbAutomation"}}, {}, 'a', Scheduler, kIdle, true},
        {"CbAutoClose", {{"CbAutoClose"}}, {}, 0, None, kAlways, true},
        {"CbEject", {{"CbEject"}}, {}, 0, None, kAlways, true},
        {"Bttn3DDelComboPath", {{"Bttn3DDelComboPath"}}, {}, 'd', None, kIdle},
        {"NewFolder", {{"ComboPath"}}, {}, 'n', None, kIdle},
    };
}

// Only these three needs make a command disappear when they are missing; any other missing need
// leaves it visible as Unavailable.
bool HiddenWithout(CommandNeed need) {
    return need == ConfigProgram || need == WebAddress || need == MailAddress;
}

// Ranks states by enumerator order, which StateOf uses to pick the deciding control.
int Rank(CommandState state) {
    return static_cast<int>(state);
}

}  // namespace

std::span<const CommandRow> MainWindowCommands() {
    // Built once, on the first call; the span refers to this static vector and stays valid for the
    // rest of the run.
    static const std::vector<CommandRow> table = BuildTable();
    return table;
}

const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : MainWindowCommands())
        if (row.name == name) return &row;
    return nullptr;
}

const CommandRow* CommandOfControl(std::string_view control) {
    for (const CommandRow& row : MainWindowCommands())
        for (const CommandControl& c : row.controls)
            if (c.name == control) return &row;
    return nullptr;
}

CommandState StateOfControl(const CommandRow& row, const CommandControl& control,
                            const CommandContext& context) {
    // Language rows are present when context.languageRows holds the row's name, rows needing None
    // always are, and all others are when context.present holds their need.
    const bool present = row.need == LanguageFile ? context.languageRows.count(std::string(row.name)) > 0
                                                  : row.need == None || context.present.count(row.need) > 0;
    if (!present) return HiddenWithout(row.need) ? CommandState::Hidden : CommandState::Unavailable;
    // A locked switch is the reason the user should see, even while a backup runs.
    const auto locked = [&](char gate) { return gate != 0 && !context.allows(gate); };
    // Either gate locks: the row's own switch or the menu gate of the control, such as "l" on the
    // log menu items.
    if (locked(row.gate) || locked(control.menuGate)) return CommandState::Locked;
    // waiting blocks every command; busy blocks only rows marked Idle, so Always rows such as
    // "MQuit" stay usable.
    if (context.waiting || (context.busy && row.run == CommandRun::Idle)) return CommandState::Busy;
    return CommandState::Enabled;
}

CommandState StateOf(const CommandRow& row, const CommandContext& context) {
    // A row without controls, such as "Narrow", is judged as one control carrying the row's name.
    if (row.controls.empty()) return StateOfControl(row, CommandControl{row.name}, context);
    CommandState best = CommandState::Hidden;
    // The control in the highest-ranked state decides the row's state; the fold starts from
    // Hidden.
    for (const CommandControl& control : row.controls)
        best = std::max(best, StateOfControl(row, control, context),
                        [](CommandState a, CommandState b) { return Rank(a) < Rank(b); });
    return best;
}

const CommandRow* CommandForKey(KeyChord key, bool focusInText, const CommandContext& context) {
    // A chord with no key never matches, so rows without a shortcut cannot be reached by keys.
    if (key.key == CommandKey::None) return nullptr;
    // Ctrl+A belongs to the text field that has the keyboard (select all).
    if (focusInText && key == Ctrl(K::A)) return nullptr;
    for (const CommandRow& row : MainWindowCommands()) {
        // The first row with this chord decides: when it is not Enabled the key does nothing and
        // no later row is tried. F5 maps to "MFormat", which also needs DriveA in context.present
        // and the switch "f" allowed.
        if (row.key == key) return StateOf(row, context) == CommandState::Enabled ? &row : nullptr;
    }
    return nullptr;
}

std::string_view UnavailableReasonKey(CommandNeed need) {
    // Needs without a case, None among them, give an empty key; ConfigProgram, WebAddress and
    // MailAddress hide their commands instead of showing them as Unavailable.
    switch (need) {
        case Wizard:
        case FolderAction:
            return "020946";
        case AdminProgram:
            return "020947";
        case Scheduler:
            return "020944";
        case Viewer:
        case Repair:
        case Split:
        case Restore:
            return "020945";
        case Help:
            return "020948";
        case StagingNotEmpty:
            return "020950";
        case DriveA:
        case ZipDrive:
            return "020951";
        default:
            return {};
    }
}

}  // namespace vpk
