// Exports of libvpkzip.so.
#include "engine/ziplib/zip_job.h"
#include "engine/zipshared/library_entry.h"

// Returns the library's interface version constant; no command is run.
extern "C" __attribute__((visibility("default"))) std::int32_t GetZipVersion() {
    return vpk::kLibraryInterfaceVersion;
}

// Runs the command through a ZipJob built from its options; the text is the message for an
// unexpected failure.
extern "C" __attribute__((visibility("default"))) std::int32_t ZipExec(vpk::ZipCommand* command) {
    return vpk::zip::RunLibraryCommand<vpk::zip::ZipJob, vpk::zip::ZipJobOptions>(
        command, "Unexpected failure in the zip library");
}
