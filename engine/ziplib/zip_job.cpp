#include "engine/ziplib/zip_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/ziplib/archive_builder.h"
#include "engine/ziplib/entry_encoder.h"
#include "engine/ziplib/old_entry_match.h"
#include "engine/ziplib/source_collector.h"
#include "engine/zipshared/ordered_pipeline.h"
#include "engine/zipshared/zip_archive_reader.h"
#include "engine/zipshared/zip_names.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace vpk::zip {
namespace {

// Read-ahead of the compression pipeline: bounded so memory stays small whatever the tree. Two workers
// stay busy with far less; more only holds memory.
constexpr std::uint64_t kMaxBytesInFlight = 32u << 20;
// A batch closes at this many bytes or files.
constexpr std::uint64_t kBatchBytes = 256u << 10;
constexpr std::size_t kBatchFiles = 32;

bool Flag(std::int32_t value) {
    return value != 0;
}

std::vector<std::string> SplitSuffixes(const char* list) {
    std::vector<std::string> out;
    if (list == nullptr) return out;
    std::string current;
    for (const char* p = list;; ++p) {
        if (*p == ':' || *p == ';' || *p == '\0') {
            if (!current.empty()) out.push_back(UpperCase(current[0] == '.' ? current : "." + current));
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    return out;
}

bool HasStoreSuffix(const std::string& name, const std::vector<std::string>& suffixes) {
    const std::string upper = UpperCase(name);
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const std::string& s) { return upper.ends_with(s); });
}

std::string FolderOf(const std::string& path) {
    const auto cut = path.rfind('\\');
    if (cut == std::string::npos) return Fs().CurrentFolder();
    if (cut == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, cut);
}

// The new archive gets the old one's permissions (a self-extracting archive stays executable).
void KeepPermissions(const std::string& oldArchive, const std::string& newArchive) {
    const auto from = Fs().ToHost(oldArchive);
    const auto to = Fs().ToHost(newArchive);
    if (!from || !to) return;
    std::error_code ignored;
    const auto status = std::filesystem::status(*from, ignored);
    if (!ignored) std::filesystem::permissions(*to, status.permissions(), ignored);
}

// After the rename the folder entry itself must reach the medium too.
void SyncFolder(const std::string& folder) {
    const auto host = Fs().ToHost(folder);
    if (!host) return;
    const int fd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// One step of the new archive, in order.
struct PlanItem {
    int oldIndex = -1;     // raw copy of this old entry (or the fallback of a failed replacement)
    int sourceIndex = -1;  // a file to store
};

// Small files are encoded in batches: one hand-over to a worker and one wait per batch, not per file.
struct EncodeBatch {
    struct Slot {
        const SourceFile* file = nullptr;
        EncodeSettings settings;
        EncodedEntry encoded;
        ByteBuffer data;
    };
    std::vector<Slot> slots;
    std::uint64_t bytes = 0;
};

struct EncodeItem {
    PlanItem plan;
    bool streamed = false;  // a large file, compressed in chunks while it is written
};

using EncodePipeline = OrderedPipeline<EncodeItem, EncodeBatch>;

// Copies entries of the old archive into the new one, raw, in directory order (the order of a plan). A
// walk of the old directory gives each entry as its turn comes, so only that one is held; the local
// headers of entries lying close together are read through one window of the old archive.
class OldEntryCopier {
  public:
    OldEntryCopier(ZipArchiveReader& old, const OldEntries& entries) : old_(old), entries_(entries) {}

    void Copy(std::size_t index, ArchiveBuilder& out) {
        const ZipDirEntry& entry = Reach(index);
        const std::uint64_t at = entry.localHeaderOffset;
        const std::size_t need = kLocalHeaderSize + entry.nameLength;
        if (at < windowStart_ || at - windowStart_ > windowSize_ ||
            need > windowSize_ - (at - windowStart_)) {
            window_.resize(std::max(kHeaderWindow, need));
            windowStart_ = at;
            windowSize_ = entry.damage == EntryDamage::None
                              ? old_.Input().ReadAt(window_.data(), window_.size(), at)
                              : 0;
        }
        const EntryData where = old_.Locate(entry, window_.data(), windowStart_, windowSize_);
        CentralHeader header = CentralHeaderOf(entry);
        header.diskNumberStart = 0;
        Zip64Values wide;
        wide.uncompressedSize = entry.uncompressedSize;
        wide.compressedSize = entry.compressedSize;
        wide.localHeaderOffset = out.Position();
        out.CopyFrom(old_.Input(), where.headerOffset, where.End() - where.headerOffset);
        out.AddCentral(header, entry.StoredName(), RemoveExtraField(entry.Extra(), kExtraZip64),
                       entry.StoredComment(), wide);
    }

  private:
    // Bytes read at a local header: the header and its name, and the next headers when entries are small.
    static constexpr std::size_t kHeaderWindow = 8 << 10;

    // The entry at index, read by the walk; indexes only ever grow.
    const ZipDirEntry& Reach(std::size_t index) {
        if (!walk_) walk_.emplace(old_.Walk());
        while (walked_ <= index) {
            if (!walk_->Next(entry_)) break;
            ++walked_;
        }
        // The directory read again must be the one the plan was made from.
        if (walked_ != index + 1 || entry_.name != entries_.Name(index))
            throw ZipFormatError("the archive changed while it was read: " + old_.Input().Path());
        return entry_;
    }

    ZipArchiveReader& old_;
    const OldEntries& entries_;
    std::optional<ZipDirectoryWalk> walk_;
    ZipDirEntry entry_;
    std::size_t walked_ = 0;  // entries the walk gave
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
};

}  // namespace

ZipJobOptions ZipJobOptions::FromCommand(const ZipCommand& c) {
    ZipJobOptions o;
    if (c.archiveName) o.archive = c.archiveName;
    for (std::int32_t i = 0; c.specs && i < c.specCount; ++i)
        if (c.specs[i].spec && *c.specs[i].spec) o.specs.emplace_back(c.specs[i].spec);
    for (std::int32_t i = 0; c.exclusions && i < c.exclusionCount; ++i)
        if (c.exclusions[i] && *c.exclusions[i]) o.exclusions.emplace_back(c.exclusions[i]);
    o.storeSuffixes = SplitSuffixes(c.storeSuffixes);
    if (c.comment) o.comment = std::string(c.comment);
    if (c.password) o.password.assign(c.password, strnlen(c.password, kPasswordBufferSize - 1));
    o.level = std::clamp(c.level, 0, 9);
    o.encrypt = Flag(c.encrypt);
    o.aes = c.encryption == static_cast<std::int32_t>(EncryptOpts::encAes256);
    o.hidden = Flag(c.addHiddenFiles);
    o.folderEntries = !Flag(c.noSeparateDirs);
    o.dirNames = !Flag(c.noDirNames);
    o.recurse = c.recurseDirs != 0;
    o.forceDos = Flag(c.forceDos);
    o.move = Flag(c.move);
    o.deleteEntries = Flag(c.deleteEntries);
    o.update = Flag(c.update);
    o.freshen = Flag(c.freshen) && !o.update;
    o.zipTime = Flag(c.zipTime);
    o.archiveOnly = c.archiveOnly != 0;
    o.resetArchive = c.resetArchive != 0;
    o.verbose = Flag(c.verbose) || Flag(c.trace);
    o.selection = c.selection;
    o.codePage = CodePageFromRecord(c.codePage);
    return o;
}

std::int32_t ZipJob::Run() {
    std::int32_t result = 0;
    try {
        result = RunGuarded();
    } catch (const std::bad_alloc&) {
        Report(kLibErrMemory, "Out of memory while writing " + options_.archive);
        result = 0;
    } catch (const std::exception& e) {
        Report(kLibErrWrite, std::string("Error writing the archive, it was left unchanged: ") + e.what());
        result = 0;
    }
    if (result == 0 && !tempPath_.empty()) Fs().DeleteFile(tempPath_);
    channel_.BatchEnd();
    return result;
}

std::int32_t ZipJob::RunGuarded() {
    if (options_.archive.empty()) {
        Report(kLibErrParameter, "No archive name given");
        return 0;
    }
    const std::string archive = Fs().FullPath(options_.archive);
    std::optional<ZipArchiveReader> old;
    OldEntries entries;  // of old, as far as the plan needs them
    if (Fs().FileExists(archive)) {
        try {
            old.emplace(
                archive, options_.codePage, EntryKeeping::HookOnly,
                [&](const ZipDirEntry& entry) { entries.Add(entry); },
                [&](std::size_t count) { entries.Reserve(count); });
        } catch (const std::exception& e) {
            // A damaged archive is never overwritten: repair it first.
            Report(kLibErrArchive,
                   std::string("The archive cannot be read and was left unchanged: ") + e.what());
            return 0;
        }
    } else if (options_.deleteEntries) {
        Report(kLibErrParameter, "Archive not found: " + archive);
        return 0;
    }

    std::vector<PlanItem> plan;
    SourceList sources;
    std::int32_t changed = 0;
    std::int32_t removed = 0;  // entries of files that left the selection
    std::vector<int> storedSources;

    if (options_.deleteEntries) {
        EntrySelection selection(options_.specs, options_.selection);
        plan.reserve(entries.Size());
        for (int i = 0; i < static_cast<int>(entries.Size()); ++i) {
            const std::string_view name = entries.Name(static_cast<std::size_t>(i));
            if (selection.Selects(name)) {
                ++changed;
                if (options_.verbose) Report(kLibOk, "deleting: " + BackslashName(name));
            } else {
                plan.push_back({i, -1});
            }
        }
        for (const std::string& missing : selection.Unmatched())
            Report(kLibErrNotFound, "Not found in the archive: " + BackslashName(missing));
        if (changed == 0) {
            Report(kLibErrNothingToDo, "No entry matched the names to delete");
            return 0;
        }
    } else {
        CollectOptions collect;
        collect.recurse = options_.recurse;
        collect.hidden = options_.hidden;
        collect.dirNames = options_.dirNames;
        collect.folderEntries = options_.folderEntries;
        collect.forceDos = options_.forceDos;
        collect.archiveOnly = options_.archiveOnly;
        collect.exclusions = options_.exclusions;
        collect.skipPath = archive;
        SourceCollector collector(collect);
        for (const auto& spec : options_.specs)
            if (!collector.AddSpec(spec)) Report(kLibErrWarning, "No file matches " + spec);
        for (const std::string& line : collector.Skipped())
            Report(kLibErrFileRead, "Skipped, cannot read " + line);
        sources = collector.TakeFiles();

        std::vector<int> replacement;
        std::vector<int> oldIndex(sources.size(), -1);
        if (old) {
            replacement.assign(entries.Size(), -1);
            oldIndex = MatchOldEntries(entries, sources);
        }
        std::vector<int> added;
        for (int s = 0; s < static_cast<int>(sources.size()); ++s) {
            const SourceFile& file = sources[static_cast<std::size_t>(s)];
            const int index = oldIndex[static_cast<std::size_t>(s)];
            if (index < 0) {
                if (!options_.freshen) added.push_back(s);
                continue;
            }
            // Update and freshen replace an entry only when its file changed.
            if ((options_.update || options_.freshen) &&
                !FileChanged(file, entries.Facts(static_cast<std::size_t>(index))))
                continue;
            replacement[static_cast<std::size_t>(index)] = s;
        }
        std::vector<bool> matched(replacement.size(), false);
        for (int index : oldIndex)
            if (index >= 0) matched[static_cast<std::size_t>(index)] = true;
        plan.reserve(replacement.size() + added.size());
        for (int i = 0; i < static_cast<int>(replacement.size()); ++i) {
            const std::string_view name = entries.Name(static_cast<std::size_t>(i));
            // An update leaves the archive holding what the selection names: an entry whose file is gone
            // from it (deleted, now excluded) goes. Entries outside every specification stay.
            if (options_.update && !matched[static_cast<std::size_t>(i)] &&
                InSelectionScope(name, collector.Scopes(), options_.recurse, options_.dirNames)) {
                ++removed;
                if (options_.verbose) Report(kLibOk, "removing: " + BackslashName(name));
                continue;
            }
            plan.push_back({i, replacement[static_cast<std::size_t>(i)]});
        }
        for (int s : added) plan.push_back({-1, s});
        // A file whose entry is copied unchanged is not looked at again: its names go now, before the new
        // directory is built beside them (an update of a large tree would hold both).
        std::vector<bool> planned(sources.size(), false);
        for (const auto& item : plan)
            if (item.sourceIndex >= 0) planned[static_cast<std::size_t>(item.sourceIndex)] = true;
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (planned[s]) continue;
            // Moved out to be freed: assigning an empty file would keep each name's heap block (a string
            // assigned a short one keeps its room).
            const SourceFile gone = std::move(sources[s]);
            sources[s] = SourceFile{};
        }
    }
    // The folder scan and the matching are over: what they held goes back to the system before the
    // archive is written, instead of staying resident for the rest of the run.
    ReturnFreedMemoryToTheSystem();

    std::uint64_t totalBytes = 0;
    std::uint64_t totalFiles = 0;
    for (const auto& item : plan)
        if (item.sourceIndex >= 0) {
            totalBytes += sources[static_cast<std::size_t>(item.sourceIndex)].size;
            ++totalFiles;
        }
    if (!options_.deleteEntries && totalFiles == 0 && removed == 0) {
        Report(kLibErrNothingToDo, "Nothing to do: no new or changed file to store");
        return 0;
    }

    EncodeSettings base;
    base.level = options_.level;
    if (options_.encrypt && totalFiles > 0) {
        std::string password = options_.password;
        if (password.empty()) {
            // Asked in the name of the first file to be stored (there is one: totalFiles > 0).
            const auto first = std::find_if(plan.begin(), plan.end(),
                                            [](const PlanItem& item) { return item.sourceIndex >= 0; });
            auto answer = channel_.RequestPassword(
                true, sources[static_cast<std::size_t>(first->sourceIndex)].entryName, 1);
            if (channel_.Cancelled()) return 0;
            if (answer.password) password = *answer.password;
        }
        if (password.empty()) {
            Report(kLibErrPassword, "No password given: the encrypted archive was not written");
            return 0;
        }
        base.password = password.substr(0, kPasswordBufferSize - 1);
        base.aes = options_.aes;
    }

    if (!channel_.FileTotal(totalFiles) || !channel_.SizeTotal(totalBytes)) return 0;

    tempPath_ = Fs().TempFileName(FolderOf(archive), "vpk");
    if (tempPath_.empty()) {
        Report(kLibErrTempFile, "The new archive could not be created beside " + archive);
        return 0;
    }
    ArchiveBuilder out(tempPath_);
    // A self-extracting archive keeps its stub: the new archive starts with the same bytes, and its
    // offsets count them, as they did in the old one.
    if (old && old->DataStart() > 0) out.CopyFrom(old->Input(), 0, old->DataStart());
    auto settingsFor = [&](const SourceFile& file) {
        EncodeSettings settings = base;
        settings.store = HasStoreSuffix(file.entryName, options_.storeSuffixes);
        return settings;
    };
    std::optional<OldEntryCopier> copier;
    auto copyOld = [&](int index) {
        if (!copier) copier.emplace(*old, entries);
        copier->Copy(static_cast<std::size_t>(index), out);
    };

    PipelineLimits limits;
    limits.maxBytes = kMaxBytesInFlight;
    EncodePipeline pipeline(limits, [](EncodeBatch& batch) {
        for (auto& slot : batch.slots) slot.encoded = EncodeBuffered(*slot.file, slot.settings, slot.data);
    });
    std::size_t nextPlan = 0;
    auto produce = [&](EncodePipeline::Feed& feed) {
        if (nextPlan == plan.size()) return EncodePipeline::Next::End;
        EncodeItem item{plan[nextPlan++], false};
        if (item.plan.sourceIndex < 0) {
            feed.Inline(item);
            return EncodePipeline::Next::More;
        }
        const SourceFile& file = sources[static_cast<std::size_t>(item.plan.sourceIndex)];
        item.streamed = !file.isFolder && file.size > kBufferedLimit;
        if (item.streamed) {
            feed.Inline(item);
            return EncodePipeline::Next::More;
        }
        EncodeBatch& batch = feed.Open() ? *feed.Open() : feed.Start();
        batch.slots.push_back({&file, settingsFor(file), {}, {}});
        batch.bytes += file.size;
        feed.InOpenBatch(item, batch.slots.size() - 1, file.size * 2 + 4096);
        if (batch.bytes >= kBatchBytes || batch.slots.size() >= kBatchFiles) feed.Close();
        return EncodePipeline::Next::More;
    };
    // False stops the run (a cancel, or a stop asked for during a callback).
    auto finish = [&](EncodePipeline::Turn& turn) {
        const PlanItem& item = turn.item.plan;
        if (item.sourceIndex < 0) {
            copyOld(item.oldIndex);
            return true;
        }
        const SourceFile& file = sources[static_cast<std::size_t>(item.sourceIndex)];
        std::string entryName = file.entryName;
        if (auto renamed = channel_.NewName(entryName)) {
            entryName = *renamed;
            std::replace(entryName.begin(), entryName.end(), '\\', '/');
        }
        if (!channel_.FileStart(entryName, file.size)) return false;
        std::string error;
        std::optional<CentralRecord> record;
        if (turn.item.streamed) {
            record =
                EncodeStreamed(out, file, entryName, settingsFor(file), channel_, pipeline.Pool(), error);
            if (!record && error.empty()) return false;  // stopped
        } else {
            auto& slot = turn.batch->slots[turn.slot];
            if (slot.encoded.error.empty()) {
                record = WriteEncoded(out, file, entryName, slot.encoded, slot.data);
                if (!channel_.BytesDone(slot.encoded.uncompressedSize)) return false;
            } else {
                error = slot.encoded.error;
            }
            slot.data.Release();
        }
        if (record) {
            out.AddCentral(*record);
            storedSources.push_back(item.sourceIndex);
            ++changed;
            if (options_.verbose) Report(kLibOk, "adding: " + BackslashName(entryName));
        } else {
            // A file that vanished or cannot be read is skipped; an entry it was to replace stays.
            Report(kLibErrFileRead, "Skipped, cannot read " + file.path + ": " + error);
            if (item.oldIndex >= 0) copyOld(item.oldIndex);
        }
        return !channel_.Cancelled();
    };
    if (!pipeline.Run(produce, finish)) return 0;
    changed += removed;
    if (changed == 0) {
        Report(kLibErrNothingToDo, "Nothing was stored");
        return 0;
    }

    std::string comment = options_.comment ? *options_.comment : (old ? old->Comment() : std::string());
    out.Finish(comment);
    if (old) KeepPermissions(archive, tempPath_);
    old.reset();  // close the old archive before it is replaced
    if (!Fs().RenameFile(tempPath_, archive)) {
        Report(kLibErrWrite, "The new archive could not replace " + archive + "; the old one is unchanged");
        return 0;
    }
    tempPath_.clear();
    SyncFolder(FolderOf(archive));

    std::uint32_t newest = 0;
    for (int s : storedSources) {
        const SourceFile& file = sources[static_cast<std::size_t>(s)];
        newest = std::max(newest, file.dosDateTime);
        if (options_.resetArchive && !file.isFolder) Fs().ClearArchiveBit(file.path);
    }
    if (options_.move) {
        // Sources go only now that the archive holding them is safely in place.
        for (int s : storedSources) {
            const SourceFile& file = sources[static_cast<std::size_t>(s)];
            if (!file.isFolder && !Fs().DeleteFile(file.path))
                Report(kLibErrWarning, "Stored but could not be deleted: " + file.path);
        }
    }
    if (options_.zipTime && newest != 0) Fs().SetFileTime(archive, UnixFromDosDateTime(newest));
    return changed;
}

}  // namespace vpk::zip
