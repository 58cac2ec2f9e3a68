/*
 * Loads the two libraries, fills their command records from a ZipRequest or UnzipRequest, and
 * routes each callback back to the harness named in the record's caller field. Zip and Unzip clear
 * the recorded events and the call count, point the record at local buffers and at the request's
 * own strings, and return what the library's exec function returns. Handle records each callback,
 * answers password, file-exists and CRC-error questions from the public answer fields, and makes
 * every callback a stop once cancelAfter is reached.
 */
#include "library_harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/zipshared/zip_engine_types.h"
#include "support/test_support.h"

namespace vpk::test {

LibraryHarness::LibraryHarness() {
    const std::string dir = InstallDir();
    // RTLD_NOW resolves every symbol at load, so a library with an unresolved import fails here
    // rather than in the middle of a test.
    zipLib_ = dlopen((dir + "/libvpkzip.so").c_str(), RTLD_NOW);
    unzLib_ = dlopen((dir + "/libvpkunz.so").c_str(), RTLD_NOW);
    // On failure the exec pointers stay null, so Zip and Unzip return -1 without calling anything;
    // dlerror gives the text of the latest failure only.
    if (!zipLib_ || !unzLib_) {
        ADD_FAILURE() << "cannot load the libraries from " << dir << ": " << dlerror();
        return;
    }
    zipExec_ = reinterpret_cast<ZipExecFn>(dlsym(zipLib_, kZipExecName));
    unzExec_ = reinterpret_cast<UnzExecFn>(dlsym(unzLib_, kUnzExecName));
    auto zipVersion = reinterpret_cast<GetZipVersionFn>(dlsym(zipLib_, kGetZipVersionName));
    auto unzVersion = reinterpret_cast<GetUnzVersionFn>(dlsym(unzLib_, kGetUnzVersionName));
    // The version exports are only checked, never kept; a mismatch fails the test but still leaves
    // the libraries usable.
    EXPECT_TRUE(zipExec_ && unzExec_ && zipVersion && unzVersion);
    if (zipVersion) {
        EXPECT_EQ(zipVersion(), kLibraryInterfaceVersion);
    }
    if (unzVersion) {
        EXPECT_EQ(unzVersion(), kLibraryInterfaceVersion);
    }
}

LibraryHarness::~LibraryHarness() {
    // Only handles that dlopen returned are closed, since a failed load leaves its handle null.
    if (zipLib_) dlclose(zipLib_);
    if (unzLib_) dlclose(unzLib_);
}

std::int32_t LibraryHarness::Callback(CallbackRecord* record) {
    // caller holds the this pointer that Zip or Unzip stored in the command record, so the static
    // entry point reaches the right instance.
    return static_cast<LibraryHarness*>(record->caller)->Handle(record);
}

std::int32_t LibraryHarness::Handle(CallbackRecord* record) {
    // The event starts with the 64-bit number; for any action other than these four it is replaced
    // by the 32-bit field, so only file start, bytes done and the two totals report 64-bit values.
    CallbackEvent event{record->actionCode, record->code, record->number64, record->text};
    if (record->actionCode != kActionFileStart && record->actionCode != kActionBytesDone &&
        record->actionCode != kActionSizeTotal && record->actionCode != kActionFileTotal)
        event.number = record->number;
    if (keepEvents) events.push_back(event);
    if (std::getenv("VPK_TEST_TRACE"))
        fprintf(stderr, "cb %d code=%d n=%lld %s\n", event.action, event.code, (long long)event.number,
                event.text.c_str());
    switch (record->actionCode) {
        case kActionPassword:
            if (!passwords.empty()) {
                // Each request takes the front password and removes it, so successive requests get
                // successive passwords; the copy stops at kCallbackTextSize - 1 bytes. code 1 says
                // a password was given, and the repeat answer is capped, so a setting of 20 is
                // sent as kMaxPasswordRepeat if that is smaller.
                std::strncpy(record->text, passwords.front().c_str(), kCallbackTextSize - 1);
                passwords.erase(passwords.begin());
                record->code = 1;
                record->number = std::min(passwordRepeatAnswer, kMaxPasswordRepeat);
            } else {
                // With no passwords left, code 0 and number 0 answer that there is none.
                record->code = 0;
                record->number = 0;
            }
            break;
        case kActionFileExists:
            if (onExists)
                record->number = onExists(record->text, record->code & 1, record->number & 0xFF) ? 1 : 0;
            break;
        case kActionCrcError:
            // Without a handler the answer is 2; with one, its result gives 1 or 0.
            record->code = onCrcError ? (onCrcError(record->text) ? 1 : 0) : 2;
            break;
        default:
            break;
    }
    ++calls_;
    // The count is taken after handling, so with cancelAfter 3 the first two callbacks return 0
    // and the third and every later one return -1; the counter restarts at each Zip or Unzip.
    return cancelAfter && calls_ >= *cancelAfter ? -1 : 0;
}

std::vector<CallbackEvent> LibraryHarness::Events(std::int32_t action) const {
    std::vector<CallbackEvent> out;
    // Keeps the order in which the callbacks arrived.
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [&](const CallbackEvent& e) { return e.action == action; });
    return out;
}

bool LibraryHarness::HasMessage(std::int32_t code) const {
    return std::any_of(events.begin(), events.end(),
                       [&](const CallbackEvent& e) { return e.action == kActionMessage && e.code == code; });
}

std::int32_t LibraryHarness::Zip(const ZipRequest& r) {
    // Clearing here makes events, Events and HasMessage describe only the latest call.
    events.clear();
    calls_ = 0;
    if (!zipExec_) return -1;
    ZipCommand c;
    // Zeroing the record leaves every field not set below at zero.
    std::memset(&c, 0, sizeof c);
    char password[kPasswordBufferSize] = {};
    // The zero-filled buffer keeps the copy terminated even when the password is truncated to
    // kPasswordBufferSize - 1 bytes.
    std::strncpy(password, r.password.c_str(), kPasswordBufferSize - 1);
    std::vector<FileSpecEntry> specs(r.specs.size());
    for (std::size_t i = 0; i < r.specs.size(); ++i) {
        std::memset(&specs[i], 0, sizeof specs[i]);
        // Entries point into r.specs, so the request must stay alive until zipExec_ returns.
        specs[i].spec = r.specs[i].c_str();
    }
    std::vector<const char*> exclusions;
    for (const auto& e : r.exclusions) exclusions.push_back(e.c_str());
    const auto flag = [](bool b) { return b ? kFlagYes : kFlagNo; };
    c.caller = this;
    c.version = kLibraryInterfaceVersion;
    c.callback = &LibraryHarness::Callback;
    c.password = password;
    // An empty suffix list is passed as no list at all.
    c.storeSuffixes = r.storeSuffixes.empty() ? nullptr : r.storeSuffixes.c_str();
    c.encrypt = flag(r.encrypt);
    c.encryption = static_cast<std::int32_t>(r.aes ? EncryptOpts::encAes256 : EncryptOpts::encTraditional);
    c.addHiddenFiles = flag(r.hidden);
    // folderEntries and dirNames are sent inverted, since the record's fields are negative.
    c.noSeparateDirs = flag(!r.folderEntries);
    c.constantMinus56 = -1;
    c.level = r.level;
    c.noDirNames = flag(!r.dirNames);
    c.recurseDirs = r.recurse ? 0xFFFF : 0;
    c.constantMinus80 = r.deleteEntries ? 0 : -1;
    c.move = flag(r.move);
    c.deleteEntries = flag(r.deleteEntries);
    c.update = flag(r.update);
    // Update wins over freshen: both requested sends update only.
    c.freshen = flag(r.freshen && !r.update);
    c.zipTime = flag(r.zipTime);
    c.forceDos = flag(r.forceDos);
    c.archiveOnly = r.archiveOnly ? 1 : 0;
    c.resetArchive = r.resetArchive ? 1 : 0;
    c.specCount = static_cast<std::int32_t>(specs.size());
    c.archiveName = r.archive.c_str();
    c.comment = r.comment ? r.comment->c_str() : nullptr;
    c.specs = specs.data();
    c.exclusionCount = static_cast<std::int32_t>(exclusions.size());
    c.exclusions = exclusions.data();
    c.check = kCommandRecordCheck;
    return zipExec_(&c);
}

std::int32_t LibraryHarness::Unzip(const UnzipRequest& r) {
    events.clear();
    calls_ = 0;
    if (!unzExec_) return -1;
    UnzipCommand c;
    std::memset(&c, 0, sizeof c);
    char password[kPasswordBufferSize] = {};
    // Same truncation and termination as in Zip.
    std::strncpy(password, r.password.c_str(), kPasswordBufferSize - 1);
    std::vector<UnzFileSpecEntry> specs(r.specs.size());
    for (std::size_t i = 0; i < r.specs.size(); ++i) {
        std::memset(&specs[i], 0, sizeof specs[i]);
        specs[i].spec = r.specs[i].c_str();
    }
    const auto flag = [](bool b) { return b ? kFlagYes : kFlagNo; };
    c.caller = this;
    c.version = kLibraryInterfaceVersion;
    c.callback = &LibraryHarness::Callback;
    c.password = password;
    c.test = flag(r.test);
    c.constantMinus40 = -1;
    c.update = flag(r.update);
    // As in Zip, update suppresses freshen.
    c.freshen = flag(r.freshen && !r.update);
    c.dirNames = flag(r.dirNames);
    c.overwrite = flag(r.overwrite);
    c.specCount = static_cast<std::int32_t>(specs.size());
    c.archiveName = r.archive.c_str();
    c.specs = specs.data();
    c.passwordReqCount = r.passwordReqCount;
    c.check = kCommandRecordCheck;
    return unzExec_(&c);
}

}  // namespace vpk::test
