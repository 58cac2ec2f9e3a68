// TZipEngine: converting archives to and from self-extracting form.
#include <cctype>
#include <filesystem>
#include <new>

#include "engine/ezip_engine.h"
#include "engine/selfextract/sfx_archive_copy.h"
#include "engine/selfextract/sfx_icon_stamp.h"
#include "engine/selfextract/sfx_stub_locator.h"
#include "engine/zip_engine.h"
#include "engine/zip_messages.h"
#include "engine/zipshared/sfx_block.h"
#include "engine/zipshared/zip_format.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace vpk {

namespace {

// Negative results of the conversions, with 0 for success; kResultOutOfMemoryPlain comes only from
// MakePlainArchive.
constexpr int kResultNotCreated = -1;
constexpr int kResultWriteError = -2;
constexpr int kResultUnreadable = -3;
constexpr int kResultOutOfMemoryPlain = -10;
constexpr int kResultCheckFailed = -9;
constexpr std::size_t kStubCopyBlock = 64 * 1024;

// Compares case-insensitively against an extension given in upper case: "arc.zip" matches ".ZIP".
bool HasExtension(const std::string& name, std::string_view extension) {
    if (name.size() < extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[name.size() - extension.size() + i])) !=
            extension[i])
            return false;
    return true;
}

// Replaces the last extension, or appends one when the last dot lies before the last separator:
// "arc.zip" gives "arc.exe", "v1.2/arc" gives "v1.2/arc.exe".
std::string WithExtension(const std::string& name, std::string_view extension) {
    const std::size_t separator = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    const bool has = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (has ? name.substr(0, dot) : name) + std::string(extension);
}

// A root keeps its separator: "C:\a.zip" gives "C:\", "/a.zip" gives "/", "C:\x\a.zip" gives
// "C:\x", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    if (separator == 0 || (separator == 2 && path[1] == ':')) return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

// The output is written under a temporary name beside its final one and put in place only when
// complete, so a failed conversion never costs an existing file of that name.
class PendingOutput {
  public:
    // An empty FullPath result falls back to the name as given; the temporary file sits in the
    // final file's folder, so the rename stays within that folder.
    explicit PendingOutput(const std::string& finalName) : finalName_(Fs().FullPath(finalName)) {
        if (finalName_.empty()) finalName_ = finalName;
        temp_ = Fs().TempFileName(FolderOf(finalName_), "vpk");
    }
    // Unless Commit succeeded, the temporary file is closed, close errors swallowed, and deleted.
    ~PendingOutput() {
        if (!temp_.empty()) {
            if (file.IsOpen()) {
                try {
                    file.Close();
                } catch (const PlatformError&) {
                }
            }
            Fs().DeleteFile(temp_);
        }
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    bool Create() {
        // No temporary name could be made.
        if (temp_.empty()) return false;
        try {
            file.Open(temp_, File::Mode::Create);
            return true;
        } catch (const PlatformError&) {
            return false;
        }
    }
    bool Close() {
        try {
            file.Sync();
            file.Close();
            return true;
        } catch (const PlatformError&) {
            return false;
        }
    }
    std::uint64_t Size() const {
        // A temporary file that cannot be statted reports 0, which fails the size checks of the
        // callers.
        const auto info = Fs().Stat(temp_);
        return info ? info->size : 0;
    }
    // Replaces any file of the final name (removed the engine's way) by the output.
    bool Commit(TZipEngine& engine, bool executable) {
        if (executable) {
            // Execute bits are added when possible; a failure is ignored.
            if (auto host = Fs().ToHost(temp_)) {
                std::error_code ignored;
                namespace fs = std::filesystem;
                fs::permissions(*host, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                                fs::perm_options::add, ignored);
            }
        }
        if (Fs().FileExists(finalName_)) engine.RemoveFile(finalName_, engine.HowToDelete());
        if (!Fs().RenameFile(temp_, finalName_)) return false;
        // Clearing temp_ keeps the destructor from deleting the renamed file.
        temp_.clear();
        return true;
    }
    const std::string& FinalName() const { return finalName_; }

    File file;

  private:
    std::string finalName_;
    std::string temp_;
};

// Snapshot of the six SFX properties that the block functions work on; ApplySettings writes such a
// set back.
SfxSettings SettingsOf(const TZipEngine& engine) {
    SfxSettings s;
    s.options = engine.SFXOptions();
    s.overwrite = engine.SFXOverWriteMode();
    s.caption = engine.SFXCaption();
    s.defaultDir = engine.SFXDefaultDir();
    s.commandLine = engine.SFXCommandLine();
    s.message = engine.SFXMessage();
    return s;
}

void ApplySettings(TZipEngine& engine, const SfxSettings& s) {
    engine.SetSFXOptions(s.options);
    engine.SetSFXOverWriteMode(s.overwrite);
    engine.SetSFXCaption(s.caption);
    engine.SetSFXDefaultDir(s.defaultDir);
    engine.SetSFXCommandLine(s.commandLine);
    engine.SetSFXMessage(s.message);
}

// Every copy failure collapses into the one code given.
int CopyResultCode(ArchiveCopyResult result, int otherError) {
    return result == ArchiveCopyResult::Ok ? 0 : otherError;
}

}  // namespace

int TZipEngine::MakeSelfExtracting() {
    return WriteSelfExtracting(false);
}

int TZipEngine::WriteSelfExtracting(bool automatic) {
    // The automatic form writes an empty archive under the current name, so it skips the existence
    // and .ZIP checks.
    if (!automatic && (zipFileName_.empty() || !Fs().FileExists(zipFileName_))) {
        ShowZipMessage(zipmsg::kNoZipFile);
        return kResultCheckFailed;
    }
    const SfxSettings settings = SettingsOf(*this);
    const std::size_t blockLength = SfxBlockLength(settings);
    if (SfxTextsTooLong(settings)) {
        ShowZipMessage(zipmsg::kSfxTextTooLong,
                       "\r\nSFXCaption + SFXDefaultDir + SFXCommandLine + SFXMessage = " +
                           std::to_string(blockLength + 1));
        return kResultCheckFailed;
    }
    const std::string stubPath = FindSfxStub(sfxPath_, dllDirectory_);
    if (stubPath.empty()) {
        ShowZipMessage(zipmsg::kSfxStubNotFound);
        return kResultCheckFailed;
    }
    // The found stub is kept in sfxPath_ even if a later check fails.
    sfxPath_ = stubPath;
    const std::string block = BuildSfxBlock(settings);
    if (!automatic && !HasExtension(zipFileName_, ".ZIP")) {
        ShowZipMessage(zipmsg::kSfxNotZip);
        return kResultCheckFailed;
    }
    const std::string source = zipFileName_;
    PendingOutput output(automatic ? zipFileName_ : WithExtension(zipFileName_, ".exe"));
    if (!output.Create()) return kResultNotCreated;

    File stub;
    try {
        stub.Open(stubPath, File::Mode::Read);
    } catch (const PlatformError&) {
        return kResultUnreadable;
    }
    std::uint64_t stubSize = 0;
    try {
        // The inner try turns write errors into kResultWriteError, while read errors reach the
        // outer handler as kResultUnreadable.
        std::vector<char> buffer(kStubCopyBlock);
        for (;;) {
            const std::size_t n = stub.Read(buffer.data(), buffer.size());
            if (n == 0) break;
            try {
                output.file.Write(buffer.data(), n);
            } catch (const PlatformError&) {
                return kResultWriteError;
            }
            stubSize += n;
        }
    } catch (const PlatformError&) {
        return kResultUnreadable;
    }
    if (!sfxIcon_.empty()) {
        const int stamped = StampSfxIcon(stub, output.file, stubSize, sfxIcon_);
        // On failure StampSfxIcon's own code is returned unchanged.
        if (stamped != kIconStamped) return stamped;
    }
    try {
        output.file.Write(block.data(), block.size());
    } catch (const PlatformError&) {
        return kResultWriteError;
    }
    // Every archive offset moves by stub plus block: a 40000-byte stub and a 300-byte block give a
    // shift of 40300.
    const std::uint64_t shift = stubSize + blockLength;
    std::uint64_t archiveLength = 0;
    if (automatic) {
        std::uint8_t record[zip::kEndRecordSize] = {};
        zip::EndRecord end;
        // An archive of zero entries whose directory would start right after the prefix.
        end.directoryOffset = static_cast<std::uint32_t>(shift);
        end.Write(record);
        try {
            output.file.Write(record, sizeof record);
        } catch (const PlatformError&) {
            return kResultWriteError;
        }
        archiveLength = zip::kEndRecordSize;
    } else {
        File input;
        EndRecordLocation where;
        try {
            input.Open(source, File::Mode::Read);
            // Any failure opening the source or finding its end record counts as unreadable.
            FileArchiveSource reader(source);
            where = FindEndRecord(reader, EndRecordMode::MustFind, {}, {});
        } catch (const std::exception&) {
            return kResultUnreadable;
        }
        ArchiveCopyResult copied;
        // When the recorded offsets disagree with the layout they are left alone, and the whole
        // file, trailing data included, is copied behind the prefix.
        if (DirectoryStartsDiffer(where)) {
            copied = CopyFileRange(input, 0, output.file);
            archiveLength = where.trueLength;
        } else {
            copied = CopyArchiveShifted(input, where, 0, static_cast<std::int64_t>(shift), output.file);
            // The shifted copy stops at fileEnd, so trailing data after the comment is dropped.
            archiveLength = where.fileEnd;
        }
        if (const int code = CopyResultCode(copied, kResultWriteError); code != 0) return code;
    }
    if (!output.Close()) return kResultWriteError;
    // With the 40300-byte prefix above and an archive ending at 10000, the output must be exactly
    // 50300 bytes.
    if (output.Size() != shift + archiveLength) return kResultCheckFailed;
    if (!output.Commit(*this, true)) return kResultNotCreated;
    // The automatic form already replaced the source by Commit, so only the other form deletes it.
    if (!automatic) RemoveFile(source, howToDelete_);
    SetZipFileName(output.FinalName());
    return 0;
}

int TZipEngine::MakePlainArchive() {
    if (zipFileName_.empty() || !Fs().FileExists(zipFileName_)) {
        ShowZipMessage(zipmsg::kPlainNoExe);
        return kResultUnreadable;
    }
    if (!HasExtension(zipFileName_, ".EXE")) {
        ShowZipMessage(zipmsg::kPlainNotExe);
        return kResultUnreadable;
    }
    // prefixSize holds the count of bytes in front of the archive; zero means there is no stub to
    // take away.
    const std::uint64_t prefix = directory_.prefixSize;
    if (prefix == 0) {
        ShowZipMessage(zipmsg::kPlainSfxType);
        return kResultCheckFailed;
    }
    const std::string source = zipFileName_;
    PendingOutput output(WithExtension(source, ".zip"));
    if (!output.Create()) return kResultNotCreated;
    try {
        File input(source, File::Mode::Read);
        FileArchiveSource reader(source);
        const EndRecordLocation where = FindEndRecord(reader, EndRecordMode::MustFind, {}, {});

        // The block is looked for only in the last kSfxBlockSearchSpan bytes before the archive,
        // or in the whole prefix when that is shorter.
        const std::size_t span =
            static_cast<std::size_t>(std::min<std::uint64_t>(prefix, kSfxBlockSearchSpan));
        std::string before(span, '\0');
        if (input.ReadAt(before.data(), span, prefix - span) != span) return kResultUnreadable;
        if (const std::size_t hit = FindSfxBlock(before); hit != std::string::npos) {
            if (auto read = ParseSfxBlock(std::string_view(before).substr(hit), SettingsOf(*this))) {
                // The block's file offset is taken as the stub's length when reading the icon.
                const std::uint64_t stubSize = prefix - span + hit;
                if (std::string icon = ReadSfxIcon(input, stubSize); !icon.empty())
                    sfxIcon_ = std::move(icon);
                // Settings change only when a block is found and parses; otherwise the engine's
                // SFX properties stay as they are.
                ApplySettings(*this, *read);
            }
        }
        ArchiveCopyResult copied;
        std::uint64_t end = 0;
        // Either the loaded directory's layout or the end record can show offsets that were never
        // moved; then the bytes after the prefix are copied unchanged.
        if (directory_.layout.directoryStartsDiffer || DirectoryStartsDiffer(where)) {
            copied = CopyFileRange(input, prefix, output.file);
            end = where.trueLength;
        } else {
            copied =
                CopyArchiveShifted(input, where, prefix, -static_cast<std::int64_t>(prefix), output.file);
            end = where.fileEnd;
        }
        if (copied == ArchiveCopyResult::OutOfMemory) return kResultOutOfMemoryPlain;
        if (copied != ArchiveCopyResult::Ok) return kResultUnreadable;
        if (!output.Close()) return kResultUnreadable;
        // Checking end < prefix first keeps the unsigned subtraction from wrapping.
        if (end < prefix || output.Size() != end - prefix) return kResultCheckFailed;
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemoryPlain;
    } catch (const std::exception&) {
        return kResultUnreadable;
    }
    // input was closed on leaving the try block, before the source is removed; the plain archive
    // gets no execute bits.
    if (!output.Commit(*this, false)) return kResultNotCreated;
    RemoveFile(source, howToDelete_);
    SetZipFileName(output.FinalName());
    return 0;
}

}  // namespace vpk
