#pragma once
// Small entries expanded (and written) by a worker in groups: consecutive entries whose bytes follow
// one another in the archive are read with one read instead of two or three per entry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/unziplib/entry_decoder.h"
#include "engine/unziplib/target_folders.h"
#include "engine/zipshared/zip_archive_reader.h"

namespace vpk::zip {

struct DecodeSlot {
    // Set by the calling thread.
    const ZipDirEntry* entry = nullptr;
    std::uint64_t regionEnd = 0;  // where the next entry's local header starts
    bool inSpan = false;
    bool write = false;  // extract into host (else only test)
    std::string host;
    bool replacing = false;
    std::optional<std::string> password;
    // Set by the worker.
    EntryData where;
    std::string damage;                 // the local header could not be read
    std::string failure;                // the archive could not be read at all: ends the run
    DecodeResult result;                // result.data is cleared: the bytes are gone by then
    std::unique_ptr<PendingFile> file;  // written; committed already unless the CRC is wrong
    bool committed = false;
    std::string writeError;
};

struct DecodeBatch {
    std::vector<DecodeSlot> slots;
    std::uint64_t spanStart = 0, spanEnd = 0;  // the bytes read at once

    // Adds the entry unless the batch is full or the entry's bytes would not continue the span.
    DecodeSlot* Add(const ZipDirEntry& entry, std::uint64_t regionEnd);
};

// Worker side: locates, expands, checks and writes every slot of the batch. Never throws.
void DecodeSlots(ZipArchiveReader& reader, DecodeBatch& batch);

}  // namespace vpk::zip
