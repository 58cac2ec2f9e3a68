// TZipEngine: the libraries' callback, turned into the engine's events.
#include <algorithm>
#include <cstring>

#include "engine/zip_engine.h"
#include "engine/zipshared/zip_messages.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"

namespace vpk {

namespace {

// Turns each callback record from the zip and unzip libraries into the engine's events, and writes
// answers back into the same record. LibraryCallbackEntry gets the engine from record->caller,
// runs HandleCallback, stops any exception at the boundary, and returns -1 to stop the library or
// 0 to go on. HandleCallback dispatches on the action code. Progress actions feed OnProgress.
// Messages update lastMessage_, errorCode_ and the lastCall_ counters before being raised.
// Questions (new name, password, CRC error, file exists) are answered in the record's fields. Text
// is read bounded, trimmed and given backslashes. Answers are written truncated with a terminator.
constexpr std::size_t kMaxPasswordInRecord = kPasswordBufferSize - 1;

// Reads at most kCallbackTextSize bytes, so text with no terminator still gives a bounded string.
std::string RawText(const CallbackRecord& record) {
    return std::string(record.text, strnlen(record.text, kCallbackTextSize));
}

// Drops every trailing byte at or below space, such as blanks, CR and LF, then swaps slashes;
// "dir/a.txt \r\n" becomes "dir\a.txt".
std::string CleanText(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Copies the smallest of the text size, the limit and kCallbackTextSize - 1, so the terminator
// always fits; empty text leaves only the terminator.
void PutText(CallbackRecord& record, const std::string& text, std::size_t limit) {
    const std::size_t n = std::min({text.size(), limit, static_cast<std::size_t>(kCallbackTextSize - 1)});
    if (n > 0) std::memcpy(record.text, text.data(), n);
    record.text[n] = '\0';
}

bool IsSizeAction(std::int32_t action) {
    return action == kActionFileStart || action == kActionBytesDone || action == kActionFileTotal ||
           action == kActionSizeTotal;
}

}  // namespace

// The stop flag is read before ProcessPendingEvents runs, so a cancel_ set during that call is
// only seen at the next callback.
std::int32_t TZipEngine::LibraryCallbackEntry(CallbackRecord* record) {
    auto* engine = static_cast<TZipEngine*>(record->caller);
    try {
        engine->HandleCallback(*record);
    } catch (...) {
        // An event handler failed: no exception may cross the library; the operation stops and the
        // failure is reported once the library returns.
        engine->callbackFailed_ = true;
        engine->cancel_ = true;
    }
    const bool stop = engine->cancel_;
    ProcessPendingEvents();
    return stop ? -1 : 0;
}

void TZipEngine::HandleCallback(CallbackRecord& record) {
    const std::string text = CleanText(RawText(record));
    const std::int64_t number = IsSizeAction(record.actionCode) ? record.number64 : record.number;
    switch (record.actionCode) {
        case kActionFileStart:
            if (OnProgress) OnProgress(*this, ProgressType::FileStart, text, number);
            break;
        case kActionBytesDone:
            if (OnProgress) OnProgress(*this, ProgressType::BytesDone, {}, number);
            break;
        case kActionBatchEnd:
            if (OnProgress) OnProgress(*this, ProgressType::BatchEnd, {}, 0);
            break;
        case kActionMessage:
            lastMessage_ = text;
            // A zero code leaves errorCode_ unchanged; otherwise only the low byte is kept, the
            // same byte the counters test.
            if (record.code != 0) errorCode_ = record.code & 255;
            if ((record.code & 255) == kLibErrNotFound) ++lastCall_.notFound;
            if ((record.code & 255) == kLibErrCancelled) lastCall_.cancelled = true;
            RaiseMessage(record.code, text, LibraryMessageSeverity(record.code));
            break;
        case kActionFileTotal:
            if (OnProgress) OnProgress(*this, ProgressType::FileTotal, {}, number);
            break;
        case kActionSizeTotal:
            sizeTotal_ = number;
            if (OnProgress) OnProgress(*this, ProgressType::SizeTotal, {}, number);
            break;
        case kActionSetNewName: {
            if (!OnSetNewName) break;
            // The handler gets the raw text, with slashes and trailing blanks as the library sent
            // them.
            std::string name = RawText(record);
            bool changed = false;
            OnSetNewName(*this, name, changed);
            // The record changes only when the handler reports a change; otherwise the library
            // reads back its own text and action code.
            if (changed) {
                PutText(record, name, kCallbackTextSize - 1);
                record.actionCode = kActionPassword;
            }
            break;
        }
        case kActionPassword:
            AnswerPasswordRequest(record);
            break;
        case kActionCrcError: {
            ++lastCall_.failed;
            if (!OnCRC32Error) {
                // Without a handler the answer is 2, a value a handler's answer never gives, since
                // that is 1 or 0.
                record.code = 2;
                break;
            }
            bool extract = true;
            OnCRC32Error(*this, text, static_cast<std::uint32_t>(record.code),
                         static_cast<std::uint32_t>(record.number), extract);
            record.code = extract ? 1 : 0;
            break;
        }
        case kActionFileExists: {
            // The default comes from the low byte of number, the handler may change it, and 1 or 0
            // goes back.
            bool overwrite = (record.number & 0xFF) != 0;
            if (OnExtractOverwrite) OnExtractOverwrite(*this, text, (record.code & 1) != 0, overwrite);
            record.number = overwrite ? 1 : 0;
            break;
        }
        case kActionFileSkipped: {
            const auto type = record.number & 0xFF;
            // These three skip types count as skipped, every other type as failed; a
            // kSkipFileNewer skip adds one to skipped.
            const bool asked = type == kSkipOnFreshen || type == kSkipNoOverwrite || type == kSkipFileNewer;
            ++(asked ? lastCall_.skipped : lastCall_.failed);
            if (OnExtractSkipped)
                OnExtractSkipped(*this, text, static_cast<UnZipSkipTypes>(record.number & 0xFF), record.code);
            break;
        }
        default:
            break;
    }
}

zipmsg::Severity TZipEngine::LibraryMessageSeverity(std::int32_t code) const {
    // An update that finds nothing new leaves the archive as it was, which is what was asked.
    if ((code & 255) == kLibErrNothingToDo && zipBusy_ && addOptions_.Has(AddOptsEnum::AddUpdate))
        return zipmsg::Severity::Warning;
    return zipmsg::LibraryCodeSeverity(code);
}

void TZipEngine::AnswerPasswordRequest(CallbackRecord& record) {
    const bool adding = (record.code & 1) != 0;
    const std::string file = CleanText(RawText(record));
    // A zero or negative repeat count becomes 0. The handler, when set, is always asked. Otherwise
    // an unattended engine shows a message and answers empty, and a cancelled dialog also answers
    // empty.
    std::uint32_t repeat = record.number > 0 ? static_cast<std::uint32_t>(record.number) : 0;
    std::string answer;
    if (OnPasswordError) {
        OnPasswordError(*this, answer, file, repeat);
    } else if (unattended_) {
        ShowZipMessage(adding ? zipmsg::kNoPasswordAdding : zipmsg::kNoPasswordExtracting);
    } else if (!Dialogs::Current().AskText("Password", "Password for " + file, true, answer)) {
        answer.clear();
    }
    // An empty answer is sent as code 0 and number 0, with the record's text left as it was.
    if (answer.empty()) {
        record.code = 0;
        record.number = 0;
        return;
    }
    // The password is cut so it fits the password buffer with its terminator, and the repeat count
    // returned is capped at kMaxPasswordRepeat.
    PutText(record, answer, kMaxPasswordInRecord);
    record.code = 1;
    record.number = static_cast<std::int32_t>(std::min<std::uint32_t>(repeat, kMaxPasswordRepeat));
}

}  // namespace vpk
