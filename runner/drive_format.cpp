#include "runner/drive_format.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/spawn.h"
#include "runner/program_launcher.h"

namespace vpk {

namespace {

const DriveMapping* RemovableDrive(char letter) {
    const DriveMapping* drive = Fs().Drives().Find(letter);
    return drive && drive->type == DriveType::Removable ? drive : nullptr;
}

// A real medium is mounted on the root: the root lies on another device than the folder holding it.
bool MountPoint(const std::string& root) {
    struct stat self {
    }, parent{};
    const std::string up = std::filesystem::path(root).parent_path().string();
    return ::stat(root.c_str(), &self) == 0 && ::stat(up.c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

}  // namespace

bool FormatOffered(char letter) {
    return RemovableDrive(letter) != nullptr;
}

std::optional<char> ZipDriveLetter() {
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (RemovableDrive(letter)) return letter;
    return std::nullopt;
}

FormatOutcome FormatDrive(char letter, ProgramLauncher& launcher) {
    namespace fs = std::filesystem;
    const DriveMapping* drive = RemovableDrive(letter);
    if (!drive) return FormatOutcome::NotRemovable;
    std::error_code error;
    if (!fs::is_directory(drive->hostRoot, error)) return FormatOutcome::NoDisk;
    if (MountPoint(drive->hostRoot)) {
        for (const char* tool : {"gnome-disks", "kdepartitionmanager"}) {
            if (ProgramOnPath(tool) && launcher.Start({tool}, false) >= 0) return FormatOutcome::DiskTool;
        }
        return FormatOutcome::Failed;
    }
    // The root itself stays: it is the disk, and its label is kept on it.
    for (const auto& entry : fs::directory_iterator(drive->hostRoot, error))
        fs::remove_all(entry.path(), error);
    return fs::is_empty(drive->hostRoot, error) && !error ? FormatOutcome::Emptied : FormatOutcome::Failed;
}

}  // namespace vpk
