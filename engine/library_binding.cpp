/*
 * Loads the zip or unzip library on demand, resolves its two exports and calls them through one
 * Module per library kept in function-local statics shared by every lease in the process. A
 * LibraryLease loads a module only when none is loaded, remembers whether it did, and unloads it
 * in its destructor, so the lease that loaded a library decides its lifetime.
 */
#include "engine/library_binding.h"

#include "engine/zipshared/zip_messages.h"
#include "platform/dynamic_library.h"
#include "platform/file_system.h"
#include "platform/program_paths.h"

namespace vpk {

namespace {

struct LibraryNames {
    const char* file;
    const char* execName;
    const char* versionName;
    int loaded, execMissing, versionMissing, notFound;
};

const LibraryNames& NamesOf(EngineLibrary which) {
    static const LibraryNames kZip{kZipLibraryName,         kZipExecName,
                                   kGetZipVersionName,      zipmsg::kZipLoaded,
                                   zipmsg::kZipExecMissing, zipmsg::kZipVersionMissing,
                                   zipmsg::kZipNotFound};
    static const LibraryNames kUnz{kUnzLibraryName,         kUnzExecName,
                                   kGetUnzVersionName,      zipmsg::kUnzLoaded,
                                   zipmsg::kUnzExecMissing, zipmsg::kUnzVersionMissing,
                                   zipmsg::kUnzNotFound};
    return which == EngineLibrary::Zip ? kZip : kUnz;
}

struct Module {
    DynamicLibrary library;
    void* exec = nullptr;
    void* version = nullptr;
};

// Export pointers are filled only when a lease loads the module and cleared whenever it unloads
// it.
Module& ModuleOf(EngineLibrary which) {
    static Module zipModule;
    static Module unzModule;
    return which == EngineLibrary::Zip ? zipModule : unzModule;
}

// A path that cannot be statted or names a directory counts as missing.
bool HostFileExists(const std::string& hostPath) {
    auto info = Fs().Stat(hostPath);
    return info && (info->attributes & kAttrDirectory) == 0;
}

}  // namespace

std::string LibraryHostPath(EngineLibrary which, const std::string& dllDirectory) {
    const std::string file = NamesOf(which).file;
    // An empty DLLDirectory, one with no host path, or one without the file falls back to the
    // program folder.
    if (!dllDirectory.empty()) {
        if (auto host = Fs().ToHost(dllDirectory)) {
            std::string candidate = *host + "/" + file;
            if (HostFileExists(candidate)) return candidate;
        }
    }
    // Never the system's search path: only the installation's own libraries may run.
    return ProgramFolderHost() + "/" + file;
}

LibraryLease::LibraryLease(EngineLibrary which, const std::string& dllDirectory, bool trace,
                           const LibraryReport& report)
    : which_(which) {
    const LibraryNames& names = NamesOf(which);
    Module& module = ModuleOf(which);
    // A module already loaded is reused with the export pointers found when it was loaded.
    if (!module.library.IsLoaded()) {
        const std::string path = LibraryHostPath(which, dllDirectory);
        if (!module.library.Load(path)) {
            // The loader's error text follows on a new line; ok_ and loadedHere_ stay false, so
            // the destructor leaves the module alone.
            report(names.notFound, "\n" + module.library.Error());
            return;
        }
        loadedHere_ = true;
        if (trace) report(names.loaded, {});
        module.exec = module.library.Symbol(names.execName);
        module.version = module.library.Symbol(names.versionName);
    }
    if (!module.exec || !module.version) {
        if (!module.exec) report(names.execMissing, {});
        if (!module.version) report(names.versionMissing, {});
        // A library loaded by an earlier lease stays loaded for that lease.
        if (loadedHere_) {
            module.library.Unload();
            module.exec = module.version = nullptr;
            loadedHere_ = false;
        }
        return;
    }
    ok_ = true;
}

LibraryLease::~LibraryLease() {
    if (!loadedHere_) return;
    Module& module = ModuleOf(which_);
    module.library.Unload();
    module.exec = module.version = nullptr;
}

std::int32_t LibraryLease::Version() const {
    return which_ == EngineLibrary::Zip ? reinterpret_cast<GetZipVersionFn>(ModuleOf(which_).version)()
                                        : reinterpret_cast<GetUnzVersionFn>(ModuleOf(which_).version)();
}

std::int32_t LibraryLease::ZipExec(ZipCommand* command) const {
    // Always goes through the zip module, whatever which_ is, so it needs a lease whose Ok() holds
    // for the zip library.
    return reinterpret_cast<ZipExecFn>(ModuleOf(EngineLibrary::Zip).exec)(command);
}

std::int32_t LibraryLease::UnzExec(UnzipCommand* command) const {
    return reinterpret_cast<UnzExecFn>(ModuleOf(EngineLibrary::Unzip).exec)(command);
}

bool LibraryLease::IsLoaded(EngineLibrary which) {
    return ModuleOf(which).library.IsLoaded();
}

}  // namespace vpk
