/*
 * Finds the program's folder, as a host path from the executable's link or from a folder set by
 * SetProgramFolderHost, and in virtual form. The query-file folder and the drive table are derived
 * from it. LoadProgramDriveTable installs the table through which the virtual forms are made.
 */
#include "platform/program_paths.h"

#include <unistd.h>

#include <array>
#include <climits>

#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "platform/host_path.h"

namespace vpk {

namespace {
std::string& OverrideFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

std::string ProgramFolderHost() {
    if (!OverrideFolder().empty()) return OverrideFolder();
    std::array<char, PATH_MAX> exe{};
    // readlink adds no terminator, so the string is built from the length n. On failure the
    // normalized current folder stands in.
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return host::Normalize(".");
    return host::Parent(std::string(exe.data(), static_cast<std::size_t>(n)));
}

std::string ProgramFolderVirtual() {
    std::string folder = Fs().ToVirtual(ProgramFolderHost());
    // An empty result, a host folder with no virtual form, stays empty rather than becoming "\".
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string QueryFileFolder() {
    return ProgramFolderVirtual() + kQueryFileFolderName + "\\";
}

bool EnsureQueryFileFolder() {
    const std::string folder = QueryFileFolder();
    return Fs().FolderExists(folder) || Fs().CreateFolder(folder);
}

void SetProgramFolderHost(std::string hostFolder) {
    OverrideFolder() = hostFolder.empty() ? std::string() : host::Normalize(hostFolder);
}

std::vector<std::string> LoadProgramDriveTable() {
    std::vector<std::string> problems;
    FileSystem& fs = Fs();
    fs.SetDriveTable(DriveTable::Load(ProgramFolderHost() + "/drives.ini", &problems));
    // The current folder follows the host's, now that the table gives it a virtual form.
    std::array<char, PATH_MAX> cwd{};
    if (::getcwd(cwd.data(), cwd.size())) {
        const std::string here = fs.ToVirtual(cwd.data());
        if (!here.empty()) fs.SetCurrentFolder(here);
    }
    return problems;
}

}  // namespace vpk
