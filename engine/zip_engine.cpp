/*
 * Implements TZipEngine's listing, its archive comment and its message reporting. List resets the
 * directory and the call summary, checks the drive, opens the file, and wires the directory
 * reader's hooks to the engine's events and to SpanDisks for multi-disk sets. Comment writes
 * rewrite the end record in place. If a write fails after the file was touched, List runs again so
 * memory matches disk. Every message passes through RaiseMessage, which folds its severity into
 * LastCall before OnMessage sees it.
 */
#include "engine/zip_engine.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include "engine/ezip_engine.h"
#include "engine/span/span_disks.h"
#include "engine/zip_messages.h"
#include "engine/zipshared/zip_format.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

constexpr std::size_t kMaxPasswordLength = 255;
constexpr std::uint32_t kMaxPasswordRequests = 15;

// Splits on '\n' and keeps empty pieces: "a\nb\n" gives "a", "b" and "", and an empty text gives
// one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void ShowBox(const std::string& text) {
    DialogRequest request;
    request.caption = "vortipak";
    request.lines = SplitLines(text);
    request.buttons = {"OK"};
    Dialogs::Current().Ask(request);
}

}  // namespace

TZipEngine::TZipEngine() = default;
TZipEngine::~TZipEngine() = default;

void TZipEngine::SetZipFileName(std::string name) {
    zipFileName_ = std::move(name);
    List();
}

void TZipEngine::SetPassword(std::string_view password) {
    // substr cuts by bytes, so a longer password keeps only its first 255 bytes.
    password_ = std::string(password.substr(0, kMaxPasswordLength));
}

void TZipEngine::SetDLLDirectory(std::string folder) {
    // Only one separator is removed, so "dir\\" becomes "dir\".
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    dllDirectory_ = std::move(folder);
}

void TZipEngine::SetPasswordReqCount(std::uint32_t count) {
    // A request for 20 is stored as 15.
    passwordReqCount_ = std::min(count, kMaxPasswordRequests);
}

std::string TZipEngine::ConvertOEM(std::string_view text, CodePageDirection direction) const {
    // The conversion uses the host system and version of the last central header the listing read.
    const CodePageContext context{codePage_, directory_.layout.lastHostSystem,
                                  directory_.layout.lastMadeByVersion};
    return vpk::ConvertOEM(text, direction, context);
}

// extra is appended with no separator. errorCode_ is set before RaiseMessage so the cancel check
// there sees this message's id.
void TZipEngine::ShowZipMessage(int messageId, std::string_view extra) {
    std::string text = zipmsg::ZipMessageText(messageId);
    text += extra;
    lastMessage_ = text;
    errorCode_ = messageId;
    if (!unattended_) ShowBox(text);
    RaiseMessage(0, text, zipmsg::MessageSeverity(messageId));
}

void TZipEngine::ReportException(const EZipEngine& error) {
    lastMessage_ = error.what();
    errorCode_ = error.MessageId();
    // The exception decides whether a box is shown; OnMessage is raised either way.
    if (!unattended_ && error.ShowToUser()) ShowBox(lastMessage_);
    RaiseMessage(0, lastMessage_, zipmsg::MessageSeverity(errorCode_));
}

void TZipEngine::RaiseMessage(int errCode, const std::string& text, zipmsg::Severity severity) {
    lastCall_.worst = std::max(lastCall_.worst, severity);
    // Only messages the engine raises itself (errCode 0) mark a cancel, and only when the current
    // message is kUserCanceled.
    if (errorCode_ == zipmsg::kUserCanceled && errCode == 0) lastCall_.cancelled = true;
    messageSeverity_ = severity;
    if (OnMessage) OnMessage(*this, errCode, text);
    // The severity is reset after the handler returns, so MessageSeverity is meaningful only
    // inside OnMessage.
    messageSeverity_ = zipmsg::Severity::Information;
}

void TZipEngine::FinishCall(bool stopped) {
    lastCall_.done = successCount_;
    if (stopped) lastCall_.cancelled = true;
}

void TZipEngine::SelectEntries(const std::vector<int>& indices) {
    // Earlier arguments are dropped. Names are copied rather than indices, so the selection is
    // read like any other FSpecArgs.
    fSpecArgs_.clear();
    for (int index : indices) {
        if (index >= 0 && index < static_cast<int>(directory_.entries.size()))
            fSpecArgs_.push_back(directory_.entries[static_cast<std::size_t>(index)].name);
    }
    specMatch_ = SpecMatch::ExactNames;
}

void TZipEngine::List() {
    lastCall_ = {};
    directory_ = ZipDirectory{};
    // A missing or unnamed file is not an error: the events see an empty directory and the name is
    // kept.
    if (zipFileName_.empty() || !Fs().FileExists(zipFileName_)) {
        if (OnDirUpdate) OnDirUpdate(*this);
        return;
    }
    std::unique_ptr<SpanDisks> disks;
    try {
        std::string label;
        const std::string full = Fs().FullPath(zipFileName_);
        // Paths beginning with a separator skip the drive checks. Any other path must begin with a
        // letter and ':'. root holds up to three characters, such as "C:\", for the message.
        if (!full.empty() && full[0] != '\\' && full[0] != '/') {
            const std::string root = full.substr(0, 3);
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])));
            if (letter < 'A' || letter > 'Z' || full.size() < 2 || full[1] != ':')
                throw EZipEngine(zipmsg::kInvalidDrive, std::string_view(root));
            const DriveType type = Fs().TypeOfDrive(letter);
            if (type == DriveType::NoRootDir || type == DriveType::Unknown || !Fs().DiskPresent(letter))
                throw EZipEngine(zipmsg::kDriveUndefined, std::string_view(root));
            label = Fs().VolumeLabel(letter).value_or("");
        }
        std::unique_ptr<FileArchiveSource> source;
        try {
            source = std::make_unique<FileArchiveSource>(zipFileName_);
        } catch (const PlatformError&) {
            throw EZipEngine(zipmsg::kInputMissing, true);
        }
        ZipDirReaderHooks hooks;
        hooks.warn = [this](int id) { ShowZipMessage(id); };
        hooks.entry = [this](int seq, const ZipDirEntry& entry) {
            if (OnNewName) OnNewName(*this, seq, entry);
        };
        // SpanDisks is created on the first request for another piece and lives only until List
        // returns. endRecordDisk is read from directory_, which the walk has already filled in
        // before it opens any disk.
        hooks.openDisk = [this, &disks](std::uint32_t disk) -> ArchiveSource* {
            if (!disks) disks = std::make_unique<SpanDisks>(zipFileName_, unattended_);
            return disks->Open(disk, directory_.layout.endRecordDisk);
        };
        ReadZipDirectory(*source, label, codePage_, hooks, directory_);
    } catch (const EZipEngine& error) {
        ReportException(error);
        // Clearing the name makes EntryCount 0 and zeroes the prefix below. Entries read before
        // the failure stay and are counted in done.
        zipFileName_.clear();
    } catch (const std::bad_alloc&) {
        ShowZipMessage(zipmsg::kOutOfMemory);
        zipFileName_.clear();
    } catch (const std::exception& error) {
        ShowZipMessage(zipmsg::kListUnknownError, error.what());
        zipFileName_.clear();
    }
    if (zipFileName_.empty()) directory_.prefixSize = 0;
    lastCall_.done = static_cast<int>(directory_.entries.size());
    if (OnDirUpdate) OnDirUpdate(*this);
}

std::string TZipEngine::ArchiveComment() const {
    // The end record has no UTF-8 flag: a comment that is valid UTF-8 beyond ASCII was written as
    // UTF-8 (OEM text beyond ASCII almost never is), anything else follows the code-page rule.
    const std::string& stored = directory_.comment;
    // An all-ASCII comment goes through the code-page rule. Bytes at or above 0x80 that form valid
    // UTF-8 are returned unchanged.
    const bool ascii = std::all_of(stored.begin(), stored.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii && IsValidUtf8(stored)) return stored;
    return ConvertOEM(stored, CodePageDirection::ArchiveToText);
}

void TZipEngine::SetArchiveComment(std::string_view text) {
    // Empty text writes the comment already stored, leaving it as it was.
    if (!text.empty()) {
        text = text.substr(0, text.find('\0'));  // a zero byte would end the comment for every reader
        const CodePageContext context{codePage_, directory_.layout.lastHostSystem,
                                      directory_.layout.lastMadeByVersion};
        bool fits = true;
        // Conversion applies only when the code-page context calls for OEM. If a character has no
        // OEM form, the original UTF-8 is stored instead.
        std::string stored =
            ConvertsOem(context) ? Utf8ToOem(text, kArchiveOemCodePage, &fits) : std::string(text);
        if (!fits) stored = std::string(text);  // read back as UTF-8 (ArchiveComment)
        // The size test runs on the stored form, so the check that keeps commentLength within 16
        // bits holds for this path.
        if (stored.size() > zip::kMaxCommentSize) {
            // Not cut: that would drop the end of what the user wrote without a word.
            ShowZipMessage(zipmsg::kCommentTooLong);
            return;
        }
        directory_.comment = std::move(stored);
    }
    WriteComment(directory_.comment);
}

void TZipEngine::ClearArchiveComment() {
    directory_.comment.clear();
    WriteComment(directory_.comment);
}

// The new comment goes right after the fixed end record, then the record gets the new length. The
// file is then cut to that end, which drops the tail of a longer old comment. For example, a
// 10-byte comment leaves the file at position + kEndRecordSize + 10.
void TZipEngine::WriteComment(const std::string& stored) {
    bool written = false;
    try {
        if (zipFileName_.empty()) throw EZipEngine(zipmsg::kInputMissing, true);
        File file;
        try {
            file.Open(zipFileName_, File::Mode::ReadWrite);
        } catch (const PlatformError&) {
            throw EZipEngine(zipmsg::kCannotOpen, true);
        }
        const std::uint64_t position = directory_.layout.endRecordPosition;
        std::uint8_t bytes[zip::kEndRecordSize];
        zip::EndRecord record;
        try {
            if (file.ReadAt(bytes, sizeof bytes, position) != sizeof bytes || !record.Parse(bytes))
                throw EZipEngine(zipmsg::kEndRecordReadError, true);
        } catch (const PlatformError&) {
            throw EZipEngine(zipmsg::kSeekError, true);
        }
        // The comment goes first: should it fail, the old end record still describes a valid archive.
        written = true;
        try {
            file.WriteAt(stored.data(), stored.size(), position + zip::kEndRecordSize);
        } catch (const PlatformError&) {
            throw EZipEngine(zipmsg::kWriteError, true);
        }
        record.commentLength = static_cast<std::uint16_t>(stored.size());
        record.Write(bytes);
        try {
            file.WriteAt(bytes, sizeof bytes, position);
            file.Truncate(position + zip::kEndRecordSize + stored.size());
            file.Sync();
            file.Close();
        } catch (const PlatformError&) {
            throw EZipEngine(zipmsg::kEndRecordWriteError, true);
        }
        // Both lengths are updated so later operations see the new end of file without listing
        // again.
        directory_.layout.fileEnd = directory_.layout.trueLength =
            position + zip::kEndRecordSize + stored.size();
        return;
    } catch (const EZipEngine& error) {
        ReportException(error);
    } catch (const std::bad_alloc&) {
        ShowZipMessage(zipmsg::kOutOfMemory);
    }
    // On any failure the in-memory comment is cleared. If the file may have changed, List re-reads
    // it so the comment and layout match what is on disk.
    directory_.comment.clear();
    if (written) List();
}

}  // namespace vpk
