/*
 * Publishes this module's platform layer as a versioned C table of function pointers, and adopts
 * another module's table in the other direction. The four static functions wrap this module's own
 * FileSystem and temporary-file list, and VpkHostPlatform hands out their constant table.
 * AdoptHostPlatform checks a foreign table, rebuilds a DriveTable from its drive visits, reads its
 * current folder and routes temporary-file registration to it. It then installs the drives before
 * setting the folder, because the folder names a drive letter of that table.
 */
#include "platform/host_platform.h"

#include <string>

#include "platform/file_system.h"
#include "platform/temporary_files.h"

namespace {

void VisitDrives(void* context, VpkHostDriveVisitor visit) {
    for (const vpk::DriveMapping& mapping : vpk::Fs().Drives().Mappings()) {
        // hostRoot points into the mapping's own string, so it is valid only during the visit; the
        // optional capacity becomes a 1/0 flag plus a value that is 0 when absent.
        const VpkHostDrive drive{mapping.letter, static_cast<std::int32_t>(mapping.type),
                                 mapping.hostRoot.c_str(), mapping.capacity.has_value() ? 1 : 0,
                                 mapping.capacity.value_or(0)};
        visit(context, &drive);
    }
}

void CurrentFolder(void* context, VpkHostTextReceiver receive) {
    const std::string folder = vpk::Fs().CurrentFolder();
    receive(context, folder.data(), folder.size());
}

void RegisterTemporary(const char* hostPath, std::size_t length) {
    vpk::RegisterTemporaryFile(std::string_view(hostPath, length));
}

void ForgetTemporary(const char* hostPath, std::size_t length) {
    vpk::ForgetTemporaryFile(std::string_view(hostPath, length));
}

constexpr VpkHostPlatformTable kTable{vpk::kHostPlatformVersion,
                                      sizeof(VpkHostPlatformTable),
                                      VisitDrives,
                                      CurrentFolder,
                                      RegisterTemporary,
                                      ForgetTemporary};

}  // namespace

extern "C" const VpkHostPlatformTable* VpkHostPlatform(void) {
    return &kTable;
}

namespace vpk {

bool AdoptHostPlatform(const VpkHostPlatformTable* host) {
    // Refuses before changing anything: every version-1 member must be present and the table at
    // least as large as this module's definition.
    if (host == nullptr || host->version < 1 || host->size < sizeof(VpkHostPlatformTable) ||
        host->visitDrives == nullptr || host->currentFolder == nullptr ||
        host->registerTemporaryFile == nullptr || host->forgetTemporaryFile == nullptr)
        return false;
    DriveTable drives;
    // A captureless lambda converts to the C function pointer; the context pointer carries the
    // DriveTable the mappings are collected into.
    host->visitDrives(&drives, [](void* context, const VpkHostDrive* drive) {
        DriveMapping mapping;
        mapping.letter = drive->letter;
        mapping.hostRoot = drive->hostRoot;
        mapping.type = static_cast<DriveType>(drive->type);
        if (drive->hasCapacity) mapping.capacity = drive->capacity;
        static_cast<DriveTable*>(context)->Set(mapping);
    });
    std::string folder;
    host->currentFolder(&folder, [](void* context, const char* text, std::size_t length) {
        static_cast<std::string*>(context)->assign(text, length);
    });
    ForwardTemporaryFiles(host->registerTemporaryFile, host->forgetTemporaryFile);
    FileSystem& fs = Fs();
    fs.SetDriveTable(std::move(drives));
    // The program's folder may have gone meanwhile; its drive's root is then the nearest sound choice.
    if (!fs.SetCurrentFolder(folder) && folder.size() >= 2) fs.SetCurrentFolder(folder.substr(0, 2) + "\\");
    return true;
}

}  // namespace vpk
