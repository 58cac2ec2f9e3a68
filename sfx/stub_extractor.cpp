/*
 * Drives the linked unzip library for one extraction and answers its callbacks from the console.
 * ExtractArchive fills an UnzipCommand whose caller field points at a Session on its own stack.
 * Callback casts that pointer back and then prints file names, gathers problem texts, answers
 * password and replace questions, and counts skipped files into the session's outcome. That
 * outcome is returned once UnzExec finishes. The session also carries the overwrite mode, which
 * the user can switch to always or never partway through a run.
 */
#include "sfx/stub_extractor.h"

#include <cstring>

#include "engine/zipshared/library_interface.h"
#include "platform/file_system.h"

namespace vpk::sfx {

namespace {

// passwordOffered makes the command-line password answer only the first password question; every
// later one goes to the console.
struct Session {
    const ExtractRequest* request;
    const StubConsole* console;
    ExtractOutcome outcome;
    OvrOpts overwrite;
    bool passwordOffered = false;
};

void CopyText(char* out, const std::string& text) {
    // Cuts the text to kPasswordBufferSize - 1 bytes to leave room for the terminating zero; an
    // empty text writes just the zero.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kPasswordBufferSize - 1));
    if (n > 0) std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void AnswerPassword(Session& s, CallbackRecord& r) {
    std::string password;
    bool have = false;
    if (!s.passwordOffered && s.request->password) {
        password = *s.request->password;
        have = true;
    } else if (!s.console->AssumeYes()) {
        have = s.console->AskSecret("Password for " + std::string(r.text) + ":", password);
    }
    s.passwordOffered = true;
    // When there is no password (none given and assume-yes on, or the user gave none), the reply
    // is code 0 with number 0.
    if (!have) {
        r.code = 0;
        r.number = 0;
        return;
    }
    r.code = 1;
    CopyText(r.text, password);
    r.number = std::min(r.number, kMaxPasswordRepeat);
}

void AnswerExisting(Session& s, CallbackRecord& r) {
    bool replace = false;
    switch (s.overwrite) {
        case OvrOpts::OvrAlways:
            replace = true;
            break;
        case OvrOpts::OvrNever:
            replace = false;
            break;
        case OvrOpts::OvrConfirm:
            if (s.console->AssumeYes()) {
                replace = true;
            } else {
                // The default 'n' means Enter keeps the existing file. 'a' and 'o' also change the
                // session's mode, so later collisions go to the first two cases and are not asked.
                const char c = s.console->Choose(
                    std::string(r.text) + " exists. Replace it? [y]es, [n]o, [a]ll, n[o]ne:", "ynao", 'n');
                replace = c == 'y' || c == 'a';
                if (c == 'a') s.overwrite = OvrOpts::OvrAlways;
                if (c == 'o') s.overwrite = OvrOpts::OvrNever;
            }
            break;
    }
    // The answer goes back in number: 1 to replace, 0 to keep.
    r.number = replace ? 1 : 0;
}

std::int32_t Callback(CallbackRecord* record) {
    auto& s = *static_cast<Session*>(record->caller);
    CallbackRecord& r = *record;
    switch (r.actionCode) {
        case kActionFileStart:
            s.console->Say("  " + std::string(r.text));
            break;
        case kActionMessage:
            // Messages carrying an OK or nothing-to-do code are not problems; any other message
            // text is kept for the caller to show.
            if (r.code != kLibOk && r.code != kLibErrNothingToDo) s.outcome.problems.emplace_back(r.text);
            break;
        case kActionPassword:
            AnswerPassword(s, r);
            break;
        case kActionCrcError:
            r.code = 0;
            break;  // a damaged file is not kept
        case kActionFileExists:
            AnswerExisting(s, r);
            break;
        case kActionFileSkipped: {
            // Only the low byte of number holds the skip type. Skips that keep an existing file
            // count as kept. Every other skip counts as a failure, with a named problem added only
            // for a bad password.
            const auto type = static_cast<UnzSkipType>(r.number & 0xFF);
            if (type == kSkipNoOverwrite || type == kSkipFileNewer) {
                ++s.outcome.keptExisting;
            } else {
                ++s.outcome.failed;
                if (type == kSkipBadPassword)
                    s.outcome.problems.push_back("wrong or missing password: " + std::string(r.text));
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

}  // namespace

ExtractOutcome ExtractArchive(const ExtractRequest& request, const StubConsole& console) {
    Session session{&request, &console, {}, request.overwrite};
    // The request folder becomes the current folder before the library runs. If it cannot be
    // entered, the outcome reports one failure and UnzExec is never called.
    if (!Fs().SetCurrentFolder(request.folder)) {
        session.outcome.problems.push_back("cannot enter " + request.folder);
        session.outcome.failed = 1;
        return session.outcome;
    }
    // Each spec points into request.names, which lives through the call. An empty list is passed
    // as a null pointer with count 0.
    std::vector<UnzFileSpecEntry> specs(request.names.size());
    for (std::size_t i = 0; i < specs.size(); ++i) specs[i].spec = request.names[i].c_str();
    char password[kPasswordBufferSize] = {};
    UnzipCommand command{};
    command.caller = &session;
    command.version = kLibraryInterfaceVersion;
    command.callback = &Callback;
    command.password = password;
    command.constantMinus40 = -1;
    command.dirNames = kFlagYes;
    // Only OvrAlways is passed as a blanket yes; the confirm and never modes both pass no.
    command.overwrite = request.overwrite == OvrOpts::OvrAlways ? kFlagYes : kFlagNo;
    command.specCount = static_cast<std::int32_t>(specs.size());
    command.specs = specs.empty() ? nullptr : specs.data();
    command.archiveName = request.archive.c_str();
    command.passwordReqCount = 3;
    command.check = kCommandRecordCheck;
    // UnzExec's return value becomes the extracted count; failed, keptExisting and problems were
    // filled by Callback during the call.
    session.outcome.extracted = ::UnzExec(&command);
    return session.outcome;
}

}  // namespace vpk::sfx
