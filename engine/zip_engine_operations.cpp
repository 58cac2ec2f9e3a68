// TZipEngine: the operations carried out by the zip and unzip libraries.
#include <algorithm>
#include <filesystem>
#include <new>

#include "engine/command_records.h"
#include "engine/zipshared/ezip_engine.h"
#include "engine/library_binding.h"
#include "engine/zip_engine.h"
#include "engine/zipshared/zip_messages.h"
#include "platform/file_system.h"

namespace vpk {

namespace {

// Clears a flag on every way out of the scope.
class FlagGuard {
  public:
    // Sets the flag on construction, so the busy checks in AddFiles, DeleteFiles and ExtractFiles
    // see an operation running while the guard lives.
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& flag_;
};

// The libraries resolve relative paths from the engine's current folder; a library that keeps its own
// view of the file system starts from the process's working folder, which follows the engine's
// current folder for the length of the call.
class WorkingFolderScope {
  public:
    WorkingFolderScope() {
        std::error_code ignored;
        // Errors are ignored; if the path cannot be read, saved_ stays empty and the destructor
        // restores nothing.
        saved_ = std::filesystem::current_path(ignored);
        // The working folder moves only when the engine's current folder maps to a host path.
        if (auto host = Fs().ToHost(Fs().CurrentFolder())) std::filesystem::current_path(*host, ignored);
    }
    ~WorkingFolderScope() {
        std::error_code ignored;
        if (!saved_.empty()) std::filesystem::current_path(saved_, ignored);
    }
    WorkingFolderScope(const WorkingFolderScope&) = delete;
    WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;

  private:
    std::filesystem::path saved_;
};

// Compares the last four characters case-insensitively: "SETUP.exe" matches, while "a.ex" and
// names under four characters do not.
bool EndsWithExe(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".EXE";
}

}  // namespace

void TZipEngine::AddFiles() {
    successCount_ = 0;
    lastCall_ = {};
    // Each check returns with its message in this order. A busy engine returns silently only after
    // the inputs pass, with successCount_ and lastCall_ already reset.
    if (fSpecArgs_.empty()) return ShowZipMessage(zipmsg::kNoFilesToZip);
    if (zipFileName_.empty()) return ShowZipMessage(zipmsg::kNoZipFile);
    if (unattended_ && addOptions_.Has(AddOptsEnum::AddEncrypt) && password_.empty())
        return ShowZipMessage(zipmsg::kUnattendedNoPassword);
    if (zipBusy_) return;
    // A stub is written only for a new .exe name and when directory_.prefixSize is zero; a nonzero
    // result aborts before the library is loaded.
    if (EndsWithExe(zipFileName_) && directory_.prefixSize == 0 && !Fs().FileExists(zipFileName_)) {
        // A self-extracting archive starts as stub, header block and an empty archive.
        if (const int result = WriteSelfExtracting(true); result != 0) {
            ReportException(EZipEngine(zipmsg::kAutoSfxFailed, static_cast<long long>(result)));
            return;
        }
    }
    RunZipLibrary(false);
}

void TZipEngine::DeleteFiles() {
    successCount_ = 0;
    lastCall_ = {};
    if (fSpecArgs_.empty()) return ShowZipMessage(zipmsg::kNoFilesToDelete);
    // Deleting needs an archive that already exists on disk, unlike adding.
    if (zipFileName_.empty() || !Fs().FileExists(zipFileName_)) return ShowZipMessage(zipmsg::kNoZipFile);
    if (zipBusy_) return;
    RunZipLibrary(true);
}

// The inner block ends the library lease before the spec lists are cleared and List runs.
void TZipEngine::RunZipLibrary(bool deleting) {
    {
        // Problems the lease reports through this lambda become engine messages.
        LibraryLease library(EngineLibrary::Zip, dllDirectory_, trace_,
                             [this](int id, std::string_view extra) { ShowZipMessage(id, extra); });
        if (library.Ok()) {
            FlagGuard busy(zipBusy_);
            cancel_ = false;
            try {
                const std::int32_t version = library.Version();
                // Libraries older than kFirstZipRecordVersion are refused with the version shown,
                // and the zip library is not called.
                if (version < kFirstZipRecordVersion) {
                    ShowZipMessage(zipmsg::kLibraryAbortZip,
                                   "\nunsupported library version " + std::to_string(version));
                } else {
                    ZipCommandBuilder command(*this, version, deleting);
                    // Built after the command record, so only the library call runs in the
                    // engine's current folder.
                    WorkingFolderScope folder;
                    callbackFailed_ = false;
                    // ZipExec's result becomes successCount_, which later decides whether the
                    // archive is listed again.
                    successCount_ = library.ZipExec(command.Record());
                    // callbackFailed_ is set by LibraryCallbackEntry when an event handler threw
                    // during this call.
                    if (callbackFailed_) ShowZipMessage(zipmsg::kLibraryAbortZip);
                    FinishCall(cancel_);
                }
            } catch (const EZipEngine& error) {
                ReportException(error);
            } catch (const std::exception&) {
                ShowZipMessage(zipmsg::kLibraryAbortZip);
            }
            // Reset on both the success and the exception path, so the next operation does not
            // start cancelled.
            cancel_ = false;
        }
    }
    // The spec lists and match mode are reset after every attempt, even a failed one, so each call
    // needs fresh specs.
    fSpecArgs_.clear();
    fSpecArgsExcl_.clear();
    specMatch_ = SpecMatch::NamesAndPatterns;
    // List overwrites lastCall_, so the add or delete summary is saved and restored. Its worst
    // severity becomes the std::max of both calls; a list warning after a clean add is kept.
    if (successCount_ > 0) {
        // The new directory is listed, but the call's result stays the one of the add or delete.
        const CallSummary call = lastCall_;
        List();
        const zipmsg::Severity worst = std::max(call.worst, lastCall_.worst);
        lastCall_ = call;
        lastCall_.worst = worst;
    }
}

void TZipEngine::ExtractFiles() {
    successCount_ = 0;
    lastCall_ = {};
    if (zipFileName_.empty() || !Fs().FileExists(zipFileName_)) return ShowZipMessage(zipmsg::kNoZipFile);
    // Extracting elsewhere (the current folder) would scatter files where nobody asked for them.
    if (!extrBaseDir_.empty() && !extrOptions_.Has(ExtrOptsEnum::ExtrTest) &&
        !Fs().FolderExists(extrBaseDir_)) {
        fSpecArgs_.clear();
        specMatch_ = SpecMatch::NamesAndPatterns;
        return ShowZipMessage(zipmsg::kExtractFolderMissing, extrBaseDir_);
    }
    if (unzipBusy_) return;
    // With no password source in unattended mode, passwordReqCount_ is zeroed for this call and
    // restored at the end.
    const std::uint32_t savedRequests = passwordReqCount_;
    const bool noPasswordSource = unattended_ && password_.empty() && !OnPasswordError;
    if (noPasswordSource) {
        passwordReqCount_ = 0;
        ShowZipMessage(zipmsg::kUnattendedExtract);
    }
    {
        FlagGuard busy(unzipBusy_);
        cancel_ = false;
        LibraryLease library(EngineLibrary::Unzip, dllDirectory_, trace_,
                             [this](int id, std::string_view extra) { ShowZipMessage(id, extra); });
        if (library.Ok()) {
            // A multi-disk set is joined into one temporary archive first; the library works on that.
            std::string joined;
            bool ready = true;
            // The temp location is tempDir_ or the system temp folder, and a nonzero ReadSpan
            // result means nothing is extracted.
            if (directory_.layout.IsMultiDisk()) {
                joined = tempDir_.empty() ? Fs().ToVirtual(std::filesystem::temp_directory_path().string())
                                          : tempDir_;
                ready = ReadSpan(zipFileName_, joined) == 0;
            }
            if (ready) {
                try {
                    // Named before the current folder moves, so a relative name still finds it.
                    const std::string archive = !joined.empty()          ? joined
                                                : zipFileName_[0] == '/' ? zipFileName_
                                                                         : Fs().FullPath(zipFileName_);
                    // Extraction output then lands under extrBaseDir_; the WorkingFolderScope
                    // below follows this folder.
                    if (!extrBaseDir_.empty()) Fs().SetCurrentFolder(extrBaseDir_);
                    const std::int32_t version = library.Version();
                    if (version < kFirstUnzipRecordVersion) {
                        ShowZipMessage(zipmsg::kLibraryAbortUnz,
                                       "\nunsupported library version " + std::to_string(version));
                    } else {
                        UnzipCommandBuilder command(*this, version, archive);
                        WorkingFolderScope folder;
                        callbackFailed_ = false;
                        successCount_ = library.UnzExec(command.Record());
                        if (callbackFailed_) ShowZipMessage(zipmsg::kLibraryAbortUnz);
                        FinishCall(cancel_);
                    }
                } catch (const EZipEngine& error) {
                    ReportException(error);
                } catch (const std::exception&) {
                    ShowZipMessage(zipmsg::kLibraryAbortUnz);
                }
                // Whatever joined names is deleted whether the library returned or threw.
                if (!joined.empty()) Fs().DeleteFile(joined);
            }
        }
        cancel_ = false;
    }
    fSpecArgs_.clear();
    specMatch_ = SpecMatch::NamesAndPatterns;
    if (noPasswordSource) passwordReqCount_ = savedRequests;
}

}  // namespace vpk
