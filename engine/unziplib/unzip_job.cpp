#include "engine/unziplib/unzip_job.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "engine/unziplib/decode_batch.h"
#include "engine/unziplib/deferred_entries.h"
#include "engine/unziplib/entry_decoder.h"
#include "engine/unziplib/extract_path.h"
#include "engine/unziplib/target_folders.h"
#include "engine/zipshared/ezip_engine.h"
#include "engine/zipshared/ordered_pipeline.h"
#include "engine/zipshared/zip_archive_reader.h"
#include "engine/zipshared/zip_names.h"
#include "engine/zipshared/zip_unix_fields.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace vpk::zip {
namespace {

bool Flag(std::int32_t value) {
    return value != 0;
}

std::string FolderOf(const std::string& path) {
    const auto cut = path.rfind('\\');
    if (cut == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, cut);
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    return folder.ends_with("\\") ? folder + relative : folder + "\\" + relative;
}

// The name an entry without one is extracted under: "unnamed-N", N its place in the directory (index
// counts from 0, N from 1).
std::string GeneratedName(std::size_t index) {
    return "unnamed-" + std::to_string(index + 1);
}

struct Work {
    std::string target;  // virtual path; empty in test mode
    std::string hostTarget;
    bool replacing = false;  // a file of that name is on disk
    std::string damage;      // the local header could not be read
    bool streamed = false;
    bool link = false;  // made as a symbolic link once every file is written
    EntryData where;
    std::optional<std::string> password;
    std::string placeError;  // the target could not be placed
};

// Buffered entries are expanded (and written) by a worker, in a slot of their batch.
using DecodePipeline = OrderedPipeline<Work, DecodeBatch>;

}  // namespace

UnzipJobOptions UnzipJobOptions::FromCommand(const UnzipCommand& c) {
    UnzipJobOptions o;
    if (c.archiveName) o.archive = c.archiveName;
    for (std::int32_t i = 0; c.specs && i < c.specCount; ++i)
        if (c.specs[i].spec && *c.specs[i].spec) o.specs.emplace_back(c.specs[i].spec);
    if (c.password) o.password.assign(c.password, strnlen(c.password, kPasswordBufferSize - 1));
    o.test = Flag(c.test);
    o.update = Flag(c.update);
    o.freshen = Flag(c.freshen) && !o.update;
    o.dirNames = Flag(c.dirNames);
    o.overwrite = Flag(c.overwrite);
    o.verbose = Flag(c.verbose) || Flag(c.trace);
    o.passwordRequests = std::clamp(c.passwordReqCount, 0, kMaxPasswordRepeat);
    o.selection = c.selection;
    o.codePage = CodePageFromRecord(c.codePage);
    return o;
}

std::int32_t UnzipJob::Run() {
    std::int32_t result = 0;
    try {
        result = RunGuarded();
    } catch (const std::bad_alloc&) {
        channel_.Message(kLibErrMemory, "Out of memory while reading " + options_.archive);
    } catch (const std::exception& e) {
        channel_.Message(kLibErrArchive, std::string("Extraction stopped: ") + e.what());
    }
    channel_.BatchEnd();
    return result;
}

std::int32_t UnzipJob::RunGuarded() {
    // The entries are chosen as the directory is read, and read again one at a time as they are
    // worked through: the caller (the engine, the viewer) holds a listing of its own already.
    std::optional<ZipArchiveReader> reader;
    std::vector<bool> chosen;  // by directory index
    std::size_t selectedCount = 0;
    std::uint64_t totalBytes = 0;
    EntrySelection selection(options_.specs, options_.selection);
    try {
        reader.emplace(Fs().FullPath(options_.archive), options_.codePage, EntryKeeping::HookOnly,
                       [&](const ZipDirEntry& entry) {
                           const bool selects = selection.Selects(entry.name);
                           chosen.push_back(selects);
                           if (!selects) return;
                           ++selectedCount;
                           totalBytes += entry.uncompressedSize;
                       });
    } catch (const std::exception& e) {
        channel_.Message(kLibErrArchive, std::string("Cannot read the archive: ") + e.what());
        return 0;
    }
    for (const std::string& missing : selection.Unmatched())
        if (!channel_.Message(kLibErrNotFound, "Not found in the archive: " + BackslashName(missing)))
            return 0;
    if (!channel_.FileTotal(selectedCount) || !channel_.SizeTotal(totalBytes)) return 0;
    const std::string base = Fs().CurrentFolder();

    std::optional<std::string> password;
    if (!options_.password.empty()) password = options_.password;
    std::int32_t requestsLeft = options_.passwordRequests;
    std::int32_t done = 0;

    TargetFolders folders;
    folders.Confine(base);
    DeferredEntries deferred;
    ZipDirectoryWalk walk = reader->Walk();
    std::size_t walked = 0;  // entries the walk gave
    // The next chosen entry, kept while a decision on it waits; then the entries added to the
    // pipeline and not finished, oldest first. The pipeline holds at most limits.maxItems (and never
    // more than were chosen), so a ring of that many keeps each in place while slots point at it, and
    // its buffers are used again.
    ZipDirEntry current;
    bool haveCurrent = false;
    std::size_t currentIndex = 0;
    const PipelineLimits limits;
    std::vector<ZipDirEntry> inFlight(std::clamp<std::size_t>(selectedCount, 1, limits.maxItems));
    std::size_t oldest = 0, inFlightCount = 0;
    std::size_t regionHint = 0;
    auto nextChosen = [&]() {
        try {
            while (walk.Next(current)) {
                const std::size_t index = walked++;
                if (index < chosen.size() && chosen[index]) {
                    currentIndex = index;
                    return haveCurrent = true;
                }
            }
        } catch (const EZipEngine& e) {
            // The archive changed since it was read.
            throw ZipFormatError(std::string(e.what()) + ": " + options_.archive);
        }
        return false;
    };
    ByteBuffer retryInput, retryOutput;

    // The target of an entry, decided on the calling thread in entry order. Returns false to skip;
    // decisions needing a callback happen only with an empty pipeline so callbacks stay in file order.
    enum class Decision { Go, Skip, NeedsCallback };
    auto decide = [&](const ZipDirEntry& entry, bool mayCall, std::string& target, bool& onDiskNow) {
        if (options_.test) return Decision::Go;
        // Without folder names a folder entry has nothing to create.
        if (entry.IsFolder() && !options_.dirNames) return Decision::Skip;
        std::optional<std::string> relative;
        if (entry.name.empty()) {
            // A name other tools cannot agree on either: the entry still comes out, under a made-up one.
            if (!mayCall) return Decision::NeedsCallback;
            relative = GeneratedName(currentIndex);
            channel_.Message(kLibErrWarning, "An entry without a name was extracted as " + *relative);
        } else {
            relative = SafeRelativePath(entry.name, options_.dirNames);
            if (relative && entry.StoredName().find('\0') != std::string_view::npos) {
                if (!mayCall) return Decision::NeedsCallback;
                channel_.Message(kLibErrWarning,
                                 "A name holding a zero byte was cut there: " + BackslashName(entry.name));
            }
        }
        if (!relative) {
            if (!mayCall) return Decision::NeedsCallback;
            channel_.Message(kLibErrUnsafeName, "Skipped unsafe name (outside the extraction folder): " +
                                                    BackslashName(entry.name));
            channel_.Skipped(entry.name, kSkipUnsafeName, kLibErrUnsafeName);
            return Decision::Skip;
        }
        target = JoinPath(base, *relative);
        if (entry.IsFolder()) return Decision::Go;
        bool listed = true;
        const auto host = folders.HostPath(target, &listed);
        const auto onDisk = host && listed ? HostFileTime(*host) : std::nullopt;
        onDiskNow = onDisk.has_value();
        if (!onDisk) {
            if (!options_.freshen) return Decision::Go;
            if (!mayCall) return Decision::NeedsCallback;
            channel_.Skipped(entry.name, kSkipOnFreshen, 0);
            return Decision::Skip;
        }
        if (!mayCall) return Decision::NeedsCallback;
        const bool older = *onDisk < EntryModificationTime(entry);
        if (options_.update || options_.freshen) {
            if (!older) {
                channel_.Skipped(entry.name, kSkipFileNewer, 0);
                return Decision::Skip;
            }
            return Decision::Go;
        }
        if (!channel_.FileExists(entry.name, older, options_.overwrite)) {
            channel_.Skipped(entry.name, kSkipNoOverwrite, 0);
            return Decision::Skip;
        }
        return Decision::Go;
    };
    ZipArchiveReader* archive = &*reader;
    DecodePipeline pipeline(limits, [archive](DecodeBatch& batch) { DecodeSlots(*archive, batch); });
    auto produce = [&](DecodePipeline::Feed& feed) {
        if (!haveCurrent && !nextChosen()) return DecodePipeline::Next::End;
        std::string target;
        bool onDisk = false;
        const Decision d = decide(current, feed.Alone(), target, onDisk);
        if (d == Decision::NeedsCallback) return DecodePipeline::Next::Wait;
        haveCurrent = false;
        if (d == Decision::Skip) return DecodePipeline::Next::More;
        if (inFlightCount == inFlight.size())
            throw std::logic_error("more entries in flight than the pipeline holds");
        ZipDirEntry& entry = inFlight[(oldest + inFlightCount++) % inFlight.size()];
        std::swap(entry, current);
        Work w;
        w.target = target;
        if (!options_.test && !entry.IsFolder()) {
            // Placed here, before the worker writes the file.
            const auto host = folders.Make(FolderOf(w.target)) ? folders.HostPath(w.target) : std::nullopt;
            if (host) {
                w.hostTarget = *host;
                w.replacing = onDisk;
            } else {
                w.placeError = "cannot place " + w.target;
            }
        } else if (!options_.test) {
            // Known before any later entry is placed: a folder already there is not extracted again
            // (only its time and mode are set), so extracting over a tree whose files are all kept
            // extracts nothing.
            const auto host = folders.HostPath(w.target);
            struct stat st {};
            w.replacing = host && ::lstat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        w.password = password;
        w.link = !options_.test && !entry.IsFolder() && IsLinkEntry(entry);
        w.streamed = entry.IsFolder() || w.link || entry.uncompressedSize > kDecodeBufferedLimit ||
                     entry.compressedSize > kDecodeBufferedLimit;
        if (w.streamed) {
            try {
                w.where = reader->Locate(entry);
            } catch (const ZipFormatError& e) {
                w.damage = e.what();  // reported at its turn, in order
            }
            feed.Inline(std::move(w));
            return DecodePipeline::Next::More;
        }
        const std::uint64_t regionEnd = reader->RegionEnd(entry.localHeaderOffset, regionHint);
        DecodeSlot* slot = feed.Open() ? feed.Open()->Add(entry, regionEnd) : nullptr;
        if (!slot) slot = feed.Start().Add(entry, regionEnd);
        slot->write = !options_.test && w.placeError.empty();
        slot->host = w.hostTarget;
        slot->replacing = w.replacing;
        slot->password = w.password;
        feed.InOpenBatch(std::move(w), feed.Open()->slots.size() - 1);
        return DecodePipeline::Next::More;
    };
    // False stops the run (a cancel, or a stop asked for during a callback).
    auto finish = [&](DecodePipeline::Turn& turn) {
        Work& w = turn.item;
        // Items finish in the order they were added: this one is the oldest in flight.
        const ZipDirEntry& entry = inFlight[oldest];
        struct Done {
            std::size_t& oldest;
            std::size_t& count;
            std::size_t size;
            ~Done() {
                oldest = (oldest + 1) % size;
                --count;
            }
        } popped{oldest, inFlightCount, inFlight.size()};
        if (!channel_.FileStart(entry.name, entry.uncompressedSize)) return false;
        DecodeSlot* slot = nullptr;
        if (turn.batch) {
            slot = &turn.batch->slots[turn.slot];
            if (!slot->failure.empty()) throw std::runtime_error(slot->failure);
            w.where = slot->where;
            w.damage = slot->damage;
        }
        if (!w.damage.empty()) {
            channel_.Message(kLibErrArchive, "Damaged entry " + BackslashName(entry.name) + ": " + w.damage);
            channel_.Skipped(entry.name, kSkipBadEntry, kLibErrArchive);
            return true;
        }
        if (entry.IsFolder()) {
            const auto made = options_.test ? std::nullopt : folders.Make(w.target);
            if (!options_.test && !made) {
                channel_.Message(kLibErrWrite, "Cannot create the folder " + w.target);
                channel_.Skipped(entry.name, kSkipWriteError, kLibErrWrite);
            } else {
                if (made) {
                    const auto mode = EntryUnixMode(entry);
                    deferred.AddFolder(*made, EntryModificationTime(entry),
                                       mode ? std::optional<std::uint32_t>(*mode & 0777) : std::nullopt);
                }
                if (!w.replacing) ++done;
            }
            return true;
        }
        if (!w.placeError.empty()) {
            channel_.Message(kLibErrWrite, "Cannot write: " + w.placeError);
            channel_.Skipped(entry.name, kSkipWriteError, kLibErrWrite);
            return true;
        }
        std::optional<std::string> pw = w.password;
        std::unique_ptr<PendingFile> out;
        DecodeResult result;
        bool stopped = false;
        bool fromWorker = false;  // the worker wrote (and committed) the file itself
        bool committed = false;
        std::string linkTarget;
        // Expands once with the given password; streamed entries go straight into the output file.
        auto decodeNow = [&](const std::optional<std::string>& tryPassword) {
            out.reset();
            linkTarget.clear();
            if (!options_.test && !w.link) out = std::make_unique<PendingFile>(w.hostTarget, w.replacing);
            if (w.streamed) {
                return DecodeStreamed(reader->Input(), entry, w.where, tryPassword,
                                      [&](const std::uint8_t* data, std::size_t size) {
                                          if (out) out->Write(data, size);
                                          if (w.link)
                                              linkTarget.append(reinterpret_cast<const char*>(data), size);
                                          return channel_.BytesDone(size);
                                      });
            }
            return DecodeBuffered(reader->Input(), entry, w.where, tryPassword, retryInput, retryOutput);
        };
        try {
            if (w.streamed) {
                result = decodeNow(pw);
            } else {
                if (!slot->writeError.empty()) throw PlatformError(slot->writeError);
                result = slot->result;
                out = std::move(slot->file);
                committed = slot->committed;
                fromWorker = true;
            }
            // A missing or wrong password: the engine may supply others, as often as it allows.
            while (result.status == DecodeStatus::BadPassword) {
                if (password && pw != password) {
                    pw = password;  // one accepted meanwhile for an earlier entry
                } else {
                    if (requestsLeft <= 0) break;
                    auto answer = channel_.RequestPassword(false, entry.name, requestsLeft);
                    if (channel_.Cancelled()) return false;
                    requestsLeft = answer.password ? std::min(answer.repeatCount, requestsLeft - 1) : 0;
                    if (!answer.password) break;
                    pw = answer.password;
                }
                result = decodeNow(pw);
                fromWorker = false;
                if (result.status != DecodeStatus::BadPassword && pw) password = pw;
            }
            stopped = result.status == DecodeStatus::Stopped;
            if (!stopped && !w.streamed && !fromWorker && out && result.status != DecodeStatus::BadPassword &&
                result.status != DecodeStatus::Damaged && result.status != DecodeStatus::UnknownMethod)
                out->Write(result.data, result.size);
        } catch (const PlatformError& e) {
            channel_.Message(kLibErrWrite, std::string("Cannot write: ") + e.what());
            channel_.Skipped(entry.name, kSkipWriteError, kLibErrWrite);
            return true;
        }
        if (stopped || channel_.Cancelled()) return false;
        // Only messages show the name: not made for every entry.
        const auto shown = [&entry] { return BackslashName(entry.name); };
        try {
            switch (result.status) {
                case DecodeStatus::Ok:
                    if (out && !committed)
                        out->Commit(EntryModificationTime(entry), ExtractedPermissions(entry));
                    if (w.link) deferred.AddLink(w.hostTarget, linkTarget, EntryModificationTime(entry));
                    if (!options_.test) folders.Created(w.hostTarget);
                    ++done;
                    if (!w.streamed && !channel_.BytesDone(entry.uncompressedSize)) return false;
                    if (options_.verbose)
                        channel_.Message(kLibOk, (options_.test ? "tested: " : "extracted: ") + shown());
                    break;
                case DecodeStatus::CrcMismatch:
                    channel_.Message(kLibErrCrc, "CRC error in " + shown());
                    if (channel_.CrcError(entry.name, result.crc32, entry.crc32) && out) {
                        out->Commit(EntryModificationTime(entry), ExtractedPermissions(entry));
                        folders.Created(w.hostTarget);
                    }
                    break;
                case DecodeStatus::BadPassword:
                    channel_.Message(kLibErrPassword, "Missing or wrong password for " + shown());
                    channel_.Skipped(entry.name, kSkipBadPassword, kLibErrPassword);
                    break;
                case DecodeStatus::UnknownMethod:
                    channel_.Message(kLibErrMethod, "Cannot expand " + shown() + ": " + result.error);
                    channel_.Skipped(entry.name, kSkipUnknownMethod, kLibErrMethod);
                    break;
                default:
                    channel_.Message(kLibErrArchive, "Damaged entry " + shown() + ": " + result.error);
                    channel_.Skipped(entry.name, kSkipBadEntry, kLibErrArchive);
                    break;
            }
        } catch (const PlatformError& e) {
            channel_.Message(kLibErrWrite, std::string("Cannot write: ") + e.what());
            channel_.Skipped(entry.name, kSkipWriteError, kLibErrWrite);
        }
        out.reset();
        return !channel_.Cancelled();
    };
    pipeline.Run(produce, finish);
    deferred.Finish([&](const std::string& host, const std::string& reason) {
        channel_.Message(kLibErrWrite, "Cannot make the link " + host + ": " + reason);
        --done;
    });
    return done;
}

}  // namespace vpk::zip
