/*
 * Programs are started and documents opened through one replaceable launcher. Current() returns
 * the launcher a test installed with Install(), else a function-local SystemLauncher. That
 * launcher spawns programs and hands files, folders, URLs and mail to the desktop's helper
 * programs found on the PATH. A program started without waiting is reaped in the background so it
 * leaves no zombie. Text files first go to the desktop file of the text/plain default through gio
 * launch, and fall back to the general opener.
 */
#include "runner/program_launcher.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "platform/spawn.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

// Holds only a raw pointer: a launcher given to Install must stay alive until Install(nullptr) or
// another Install replaces it.
ProgramLauncher*& Installed() {
    static ProgramLauncher* launcher = nullptr;
    return launcher;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Starts argv without waiting and reaps it in the background; false only when the spawn itself
// failed.
bool StartQuietly(const std::vector<std::string>& argv) {
    const int pid = SpawnProgram(argv, true);
    if (pid < 0) return false;
    ReapInBackground(pid);
    return true;
}

// The desktop file of the preferred text editor, from the text/plain default.
std::string TextEditorEntry() {
    // The id is the desktop file name printed by xdg-mime, with its trailing newline and blanks
    // trimmed below.
    std::string id;
    if (!ProgramOnPath("xdg-mime") ||
        RunProgramCapture({"xdg-mime", "query", "default", "text/plain"}, id) != 0)
        return {};
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // An id holding a slash is refused, so the joined path below stays inside each applications
    // folder.
    if (id.empty() || id.find('/') != std::string::npos) return {};
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME counts only when it is an absolute path; otherwise the user's folder is
    // HOME/.local/share.
    if (dataHome && *dataHome == '/')
        folders.push_back(dataHome);
    else if (home)
        folders.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // When XDG_DATA_DIRS is unset or empty the usual system folders are searched.
    std::stringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty()) folders.push_back(dir);
    // Folders are tried in order, the user's before the system ones, and the first existing entry
    // wins.
    for (const std::string& folder : folders) {
        const std::string entry = folder + "/applications/" + id;
        if (Exists(entry)) return entry;
    }
    return {};
}

}  // namespace

ProgramLauncher& ProgramLauncher::Current() {
    static SystemLauncher system;
    return Installed() ? *Installed() : system;
}

void ProgramLauncher::Install(ProgramLauncher* launcher) {
    Installed() = launcher;
}

int SystemLauncher::Start(const std::vector<std::string>& argv, bool wait) {
    if (argv.empty()) return -1;
    const int pid = SpawnProgram(argv, false);
    if (pid < 0) return -1;
    if (!wait) {
        ReapInBackground(pid);
        return 0;
    }
    // Its exit code is the result, so any value from 0 up means the program ran.
    return WaitForProgram(pid, true);
}

bool SystemLauncher::Open(const std::string& target) {
    // Only local paths are checked for existence; a target with "://" or starting with "mailto:"
    // goes straight to the opener.
    if (target.find("://") == std::string::npos && target.rfind("mailto:", 0) != 0 && !Exists(target))
        return false;
    // xdg-open is not installed everywhere (it comes with xdg-utils); gio usually is.
    if (ProgramOnPath("xdg-open")) return StartQuietly({"xdg-open", target});
    if (ProgramOnPath("gio")) return StartQuietly({"gio", "open", target});
    return false;
}

bool SystemLauncher::OpenAsText(const std::string& hostFile) {
    if (!Exists(hostFile)) return false;
    const std::string editor = TextEditorEntry();
    // gio launch runs that desktop entry on the file, bypassing the file's own type.
    if (!editor.empty() && ProgramOnPath("gio")) return StartQuietly({"gio", "launch", editor, hostFile});
    // Without a text editor of the desktop, a query file is not handed to its own type (that would run
    // a backup); any other text file is.
    if (hostFile.size() > 4 && SameText(std::string_view(hostFile).substr(hostFile.size() - 4), ".vpk"))
        return false;
    return Open(hostFile);
}

bool SystemLauncher::Mail(const std::string& address) {
    if (ProgramOnPath("xdg-email")) return StartQuietly({"xdg-email", address});
    return Open("mailto:" + address);
}

}  // namespace vpk
