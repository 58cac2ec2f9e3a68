// A stand-in for libvpkzip.so / libvpkunz.so that lets the engine's tests see what the engine sends and
// how it answers. Each specification of the command is one step of a script:
//   "return:N"                       the call returns N (default 0)
//   "action:A:CODE:NUMBER:TEXT"      one callback with those fields, then a message "answer …" telling
//                                    what the engine wrote back
//   "progress"                       FileStart, BytesDone, BatchEnd for one file
//   "cancel"                         BytesDone until the engine asks to stop, then "stopped after N"
// Every call first reports its command record as a message "record …".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/zipshared/library_interface.h"

namespace {

// Builds one CallbackRecord, passes it to the engine's callback and, when out is given, copies the
// record back after the call so the caller sees any fields the engine wrote into it. number is
// narrowed to 32 bits while number64 keeps it whole, so a value such as 5000000000 reaches the
// engine intact only through number64.
std::int32_t Callback(const vpk::LibraryCallback callback, void* caller, std::int32_t action,
                      std::int32_t code, std::int64_t number, const std::string& text,
                      vpk::CallbackRecord* out = nullptr) {
    vpk::CallbackRecord record{};
    record.caller = caller;
    record.actionCode = action;
    record.code = code;
    record.number = static_cast<std::int32_t>(number);
    record.number64 = number;
    // snprintf cuts text to fit record.text and still ends it with a terminator.
    std::snprintf(record.text, sizeof record.text, "%s", text.c_str());
    const std::int32_t result = callback(&record);
    if (out) *out = record;
    return result;
}

// Sends a message action with code and number zero; the engine's answer is dropped.
void Say(vpk::LibraryCallback callback, void* caller, const std::string& text) {
    Callback(callback, caller, vpk::kActionMessage, 0, 0, text);
}

// Quotes a non-null string and prints null for a null pointer, so a record line tells a null field
// apart from an empty one ('').
[[maybe_unused]] std::string Text(const char* s) {
    return s ? std::string("'") + s + "'" : "null";
}

// Runs the steps in order and returns the last "return:" value, or 0 if there is none. A null spec
// becomes an empty step, and any unrecognised step is skipped.
[[maybe_unused]] std::int32_t RunScript(vpk::LibraryCallback callback, void* caller, const char* const* specs,
                                        int count) {
    std::int32_t result = 0;
    for (int i = 0; i < count; ++i) {
        const std::string step = specs[i] ? specs[i] : "";
        // rfind with position 0 is a prefix test; the +7 skips "return:", and atoi turns text that
        // is not a number into 0.
        if (step.rfind("return:", 0) == 0) {
            result = std::atoi(step.c_str() + 7);
        } else if (step.rfind("action:", 0) == 0) {
            int action = 0, code = 0;
            long long number = 0;
            int consumed = 0;
            // %n stores how far the scan got, so the text keeps any colons of its own. For
            // example, "action:5:2:7:a:b" gives action 5, code 2, number 7, consumed 13 and text
            // "a:b". If the scan stops before %n, consumed stays 0 and the whole step becomes the
            // text.
            std::sscanf(step.c_str(), "action:%d:%d:%lld:%n", &action, &code, &number, &consumed);
            vpk::CallbackRecord answer{};
            const std::int32_t r =
                Callback(callback, caller, action, code, number, step.substr(consumed), &answer);
            char line[700];
            std::snprintf(line, sizeof line, "answer result=%d action=%d code=%d number=%d text=%s", r,
                          answer.actionCode, answer.code, answer.number, answer.text);
            Say(callback, caller, line);
        } else if (step == "progress") {
            // The 5000000000-byte file is larger than 32 bits hold, so only number64 carries its
            // size and byte count correctly.
            Callback(callback, caller, vpk::kActionFileTotal, 0, 1, "");
            Callback(callback, caller, vpk::kActionSizeTotal, 0, 5000000000LL, "");
            Callback(callback, caller, vpk::kActionFileStart, 0, 5000000000LL, "dir/big.bin");
            Callback(callback, caller, vpk::kActionBytesDone, 0, 5000000000LL, "");
            Callback(callback, caller, vpk::kActionBatchEnd, 0, 0, "");
        } else if (step == "cancel") {
            // n counts the BytesDone calls sent. A non-zero first answer reports 1. If the engine
            // never asks to stop, the n < 100 check ends the loop without a hundredth call, so 99
            // calls are made and the report says 100.
            int n = 1;
            while (n < 100 && Callback(callback, caller, vpk::kActionBytesDone, 0, 1, "") == 0) ++n;
            Say(callback, caller, "stopped after " + std::to_string(n));
        }
    }
    return result;
}

}  // namespace

#ifdef FAKE_ZIP
extern "C" __attribute__((visibility("default"))) std::int32_t GetZipVersion() {
    return 160;
}

#ifndef FAKE_NO_EXEC
// Reports every command field as one "record" line, then runs the command's own file specs as
// script steps and returns the script's result. The handle is shown only as set or unset.
extern "C" __attribute__((visibility("default"))) std::int32_t ZipExec(vpk::ZipCommand* c) {
    char line[2048];
    std::snprintf(line, sizeof line,
                  "record handle=%d specs=%d excl=%d suffixes=%s level=%d encrypt=%d hidden=%d noseparate=%d "
                  "nodirnames=%d recurse=%d m56=%d m80=%d move=%d delete=%d update=%d freshen=%d ziptime=%d "
                  "password=%s comment=%s temp=%s archiveonly=%d reset=%d check=%d",
                  c->handle ? 1 : 0, c->specCount, c->exclusionCount, Text(c->storeSuffixes).c_str(),
                  c->level, c->encrypt, c->addHiddenFiles, c->noSeparateDirs, c->noDirNames, c->recurseDirs,
                  c->constantMinus56, c->constantMinus80, c->move, c->deleteEntries, c->update, c->freshen,
                  c->zipTime, Text(c->password).c_str(), Text(c->comment).c_str(), Text(c->tempDir).c_str(),
                  c->archiveOnly, c->resetArchive, c->check);
    Say(c->callback, c->caller, line);
    // RunScript takes a contiguous array of pointers, so the spec strings are gathered here; null
    // entries are handled there.
    std::vector<const char*> specs;
    for (int i = 0; i < c->specCount; ++i) specs.push_back(c->specs[i].spec);
    return RunScript(c->callback, c->caller, specs.data(), c->specCount);
}
#endif
#endif

#ifdef FAKE_UNZ
extern "C" __attribute__((visibility("default"))) std::int32_t GetUnzVersion() {
    return 160;
}

// Follows ZipExec for the unzip command: one "record" line with the unzip fields, then the specs
// run as the script.
extern "C" __attribute__((visibility("default"))) std::int32_t UnzExec(vpk::UnzipCommand* c) {
    char line[2048];
    std::snprintf(line, sizeof line,
                  "record handle=%d specs=%d test=%d dirnames=%d overwrite=%d update=%d freshen=%d m40=%d "
                  "reqcount=%d password=%s check=%d",
                  c->handle ? 1 : 0, c->specCount, c->test, c->dirNames, c->overwrite, c->update, c->freshen,
                  c->constantMinus40, c->passwordReqCount, Text(c->password).c_str(), c->check);
    Say(c->callback, c->caller, line);
    std::vector<const char*> specs;
    for (int i = 0; i < c->specCount; ++i) specs.push_back(c->specs[i].spec);
    return RunScript(c->callback, c->caller, specs.data(), c->specCount);
}
#endif
