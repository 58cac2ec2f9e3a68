#pragma once
// The writing side of TBackupFile: selection, header, file records, segments, chunks and piece changes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "split/container_io.h"
#include "split/split_format.h"

namespace vpk {
class TBackupFile;
class File;
}  // namespace vpk

namespace vpk::split {

// A piece written under a temporary name beside its own, renamed when the cut is complete.
struct PendingPiece {
    std::string temporary;
    std::string name;
};

class ContainerWriter {
  public:
    explicit ContainerWriter(TBackupFile& owner) : c_(owner) {}
    bool Run(const std::vector<std::string>& fileList, const std::string& containerName);

  private:
    // Sizes every selected file and, with SaveFileID, writes the ID list to a temporary file that
    // becomes the first entry. Returns the entries to store.
    std::vector<std::string> Measure(const std::vector<std::string>& selection);
    // Refuses (sets the error) a piece size too small for the first record, a piece name that is one of
    // the sources, and pieces of another container the user does not agree to replace.
    void CheckBeforeWriting(const std::vector<std::string>& entries);
    std::unique_ptr<ContainerSink> CreatePiece(const std::string& name);
    void CommitPieces();  // renames the finished pieces over their names
    void OpenFirstPiece();
    void StoreFile(const std::string& name, bool isIdList);
    // Writes segments (changing pieces between them) until the file's bytes are stored or the run
    // stops. True when every byte counted at opening was stored.
    bool StoreData(File& source, std::uint64_t size, bool& sourceEndedEarly);
    void WriteSegment(File& source, std::uint64_t& left, bool& sourceEndedEarly);
    void StoreChunk(std::size_t size);
    void ChangePiece();
    void Finish(bool complete);

    TBackupFile& c_;
    std::string containerName_;
    bool toStream_ = false;
    std::unique_ptr<ContainerSink> piece_;
    int writtenInPiece_ = 0;  // file records and chunks written into the current piece
    std::uint64_t total_ = 0;
    std::string idListPath_;
    struct Source {
        std::string name;
        FileInfo info;
    };
    std::vector<Source> sources_;  // the files selected
    std::vector<Source> named_;    // the files of the list given, as named
    std::vector<PendingPiece> pending_;
    std::array<std::uint8_t, kChunkSize> input_{};
    std::array<std::uint8_t, kChunkSize> output_{};
};

}  // namespace vpk::split
