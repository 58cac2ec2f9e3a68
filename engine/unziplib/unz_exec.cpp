// Exports of libvpkunz.so.
#include "engine/unziplib/unzip_job.h"
#include "engine/zipshared/library_entry.h"

// Returns the interface version constant of the shared library's exports.
extern "C" __attribute__((visibility("default"))) std::int32_t GetUnzVersion() {
    return vpk::kLibraryInterfaceVersion;
}

// Runs one command as an UnzipJob; the text reports any unexpected failure that escapes.
extern "C" __attribute__((visibility("default"))) std::int32_t UnzExec(vpk::UnzipCommand* command) {
    return vpk::zip::RunLibraryCommand<vpk::zip::UnzipJob, vpk::zip::UnzipJobOptions>(
        command, "Unexpected failure in the unzip library");
}
