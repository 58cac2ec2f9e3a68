/*
 * Exercises TZipEngine against a fake library loaded from FAKE_LIBRARY_DIR, checking what the
 * engine refuses, what it passes on and how it answers the library's callbacks. The fixture makes
 * the engine unattended, installs scripted dialogs for the test's lifetime and appends every
 * OnMessage call to messages_. The fake library's parsed command appears among those messages as a
 * text starting with "record ", which Record and RecordCount pick out. Each test sets properties,
 * fills FSpecArgs and runs one operation; specs such as "return:N", "progress" and "cancel" steer
 * the fake, and when it runs, "return:N" comes back as SuccessCount N. LibraryCallbackTest skips
 * the library and feeds CallbackRecord values straight into the static callback entry.
 */
#include "engine/zip_engine.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/library_binding.h"
#include "engine/zipshared/zip_messages.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/program_paths.h"
#include "support/test_support.h"
#include "zip_test_archive.h"

namespace vpk {
namespace {

using namespace std::string_literals;

class ZipEngineTest : public ::testing::Test {
  protected:
    // The dialogs pointer is global, so it is installed here and cleared in TearDown. Unattended
    // is the default, so numbered messages never open a box unless a test switches it off.
    // OnMessage keeps every code and text in arrival order for the helpers below.
    void SetUp() override {
        Dialogs::Install(&dialogs_);
        engine_.SetDLLDirectory(FAKE_LIBRARY_DIR);
        engine_.SetUnattended(true);
        engine_.OnMessage = [this](TZipEngine&, int code, const std::string& text) {
            messages_.emplace_back(code, text);
        };
    }
    // Without this the global would keep pointing at dialogs_ after the fixture is destroyed.
    void TearDown() override { Dialogs::Install(nullptr); }

    // The command record the fake library reported, "" when no library ran.
    std::string Record() const {
        for (const auto& m : messages_) {
            // rfind starting at position 0 can only match at the start, so this is a prefix test;
            // when there are several records, the first one wins.
            if (m.second.rfind("record ", 0) == 0) return m.second;
        }
        return {};
    }
    int RecordCount() const {
        int n = 0;
        // Each matching message adds 1 through bool-to-int conversion; tests use the count to show
        // that a nested call never reached the library.
        for (const auto& m : messages_) n += m.second.rfind("record ", 0) == 0;
        return n;
    }
    // Searches every captured text for the substring and ignores the codes.
    bool Said(const std::string& part) const {
        for (const auto& m : messages_) {
            if (m.second.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Builds an archive with one stored entry, x.txt, and the given archive comment. It overwrites
    // a.zip in the temporary folder on each call.
    std::string WriteArchive(const std::string& comment = {}) {
        const std::string path = dir_ / "a.zip";
        test::WriteHostFile(path,
                            test::BuildTestArchive({{.name = "x.txt", .data = "x"}}, {.comment = comment}));
        return path;
    }
    void Add(std::vector<std::string> specs) {
        // Clearing first means Record sees only this call's record. AddFiles empties the spec list
        // itself, so the list is refilled every time.
        messages_.clear();
        engine_.FSpecArgs() = std::move(specs);
        engine_.AddFiles();
    }

    test::TempDir dir_;
    ScriptedDialogs dialogs_;
    // Declared after dir_ and dialogs_, so it is destroyed before them.
    TZipEngine engine_;
    std::vector<std::pair<int, std::string>> messages_;
};

TEST_F(ZipEngineTest, PropertiesKeepTheirRules) {
    // A fresh engine rather than engine_, so SetUp's changes don't hide the defaults.
    TZipEngine e;
    EXPECT_EQ(e.AddCompLevel(), 9);
    EXPECT_EQ(e.SFXOptions(), SFXOpts{SFXOptsEnum::SFXCheckSize});
    EXPECT_EQ(e.SFXPath(), "VpkSFX.bin");
    EXPECT_EQ(e.SFXCaption(), "Self-extracting Archive");
    EXPECT_EQ(e.HowToDelete(), DeleteOpts::htdAllowUndo);
    EXPECT_EQ(e.CodePage(), CodePageOpts::cpAuto);
    EXPECT_EQ(e.PasswordReqCount(), 1u);
    EXPECT_FALSE(e.AddStoreSuffixes().Has(AddStoreSuffixEnum::assEXE));
    EXPECT_TRUE(e.AddStoreSuffixes().Has(AddStoreSuffixEnum::assLHA));

    // The setters normalise instead of storing what they are given. 40 is clamped to 15, a written
    // version is ignored and the fixed one stays, a trailing backslash is dropped, and a
    // 300-character password is cut to 255.
    e.SetPasswordReqCount(40);
    EXPECT_EQ(e.PasswordReqCount(), 15u);
    e.SetVersionInfo("9.99");
    EXPECT_EQ(e.VersionInfo(), "1.60");
    e.SetDLLDirectory("C:\\VPK\\");
    EXPECT_EQ(e.DLLDirectory(), "C:\\VPK");
    e.SetPassword(std::string(300, 'p'));
    EXPECT_EQ(e.Password().size(), 255u);
}

TEST_F(ZipEngineTest, NumberedMessagesGoToOnMessageAndABoxOnlyWhenAttended) {
    // The message id becomes ErrorCode, and LastMessage is the table text with the suffix
    // appended. OnMessage gets code 0 rather than the id.
    engine_.ShowZipMessage(zipmsg::kNoZipFile, " (x)");
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kNoZipFile);
    EXPECT_EQ(engine_.LastMessage(), "Error - no zip file specified! (x)");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, 0);
    EXPECT_TRUE(dialogs_.Asked().empty());

    // Once attended, the same kind of call shows exactly one box holding the text.
    engine_.SetUnattended(false);
    engine_.ShowZipMessage(zipmsg::kNoFilesToZip);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].lines, std::vector<std::string>{"Error - no files to zip!"});
}

TEST_F(ZipEngineTest, AddFilesRefusesBeforeAnyLibraryRuns) {
    // Each case starts from a state that would run and breaks one precondition. The expected
    // result is the matching error code, no successes and no record, so the engine stops before
    // the library is loaded.
    struct Case {
        const char* what;
        std::function<void(TZipEngine&)> setUp;
        int message;
    };
    const Case cases[] = {
        {"no specifications", [](TZipEngine& e) { e.FSpecArgs().clear(); }, zipmsg::kNoFilesToZip},
        {"no archive name", [](TZipEngine& e) { e.SetZipFileName(""); }, zipmsg::kNoZipFile},
        {"unattended encryption without password",
         [](TZipEngine& e) { e.SetAddOptions(AddOpts{AddOptsEnum::AddEncrypt}); },
         zipmsg::kUnattendedNoPassword},
    };
    for (const Case& c : cases) {
        // Cases share engine_, so every field a case may have changed is reset first.
        engine_.SetZipFileName(dir_ / "new.zip");
        engine_.SetAddOptions({});
        messages_.clear();
        // Had the library run, this spec would give three successes, so a SuccessCount of 0 shows
        // nothing ran.
        engine_.FSpecArgs() = {"return:3"};
        c.setUp(engine_);
        engine_.AddFiles();
        EXPECT_EQ(engine_.ErrorCode(), c.message) << c.what;
        EXPECT_EQ(engine_.SuccessCount(), 0) << c.what;
        EXPECT_EQ(Record(), "") << c.what;
    }
}

TEST_F(ZipEngineTest, MissingLibraryOrExportIsReportedAndNothingIsDone) {
    test::TempDir empty;
    // The program folder points at an empty directory during this test and is reset at the end, so
    // later tests see the default.
    SetProgramFolderHost(empty.Path());
    struct Case {
        std::string folder;
        int message;
    };
    // An empty folder gives kZipNotFound and the broken library's folder gives kZipExecMissing. In
    // both cases the lease is not held afterwards and the engine is not left busy.
    const Case cases[] = {{empty.Path(), zipmsg::kZipNotFound},
                          {FAKE_BROKEN_LIBRARY_DIR, zipmsg::kZipExecMissing}};
    for (const Case& c : cases) {
        engine_.SetDLLDirectory(c.folder);
        engine_.SetZipFileName(dir_ / "new.zip");
        Add({"return:3"});
        EXPECT_EQ(engine_.ErrorCode(), c.message) << c.folder;
        EXPECT_EQ(engine_.SuccessCount(), 0);
        EXPECT_FALSE(LibraryLease::IsLoaded(EngineLibrary::Zip));
        EXPECT_FALSE(engine_.ZipBusy());
    }
    SetProgramFolderHost({});
}

TEST_F(ZipEngineTest, TraceReportsTheLoadAndTheLibraryIsFreedAfterTheCall) {
    engine_.SetTrace(true);
    engine_.SetZipFileName(dir_ / "new.zip");
    // With trace on, the load is announced and the call still produces a record. The library is
    // unloaded once AddFiles returns.
    Add({"return:0"});
    EXPECT_TRUE(Said("VPKZIP Loaded"));
    EXPECT_NE(Record().find("record "), std::string::npos);
    EXPECT_FALSE(LibraryLease::IsLoaded(EngineLibrary::Zip));
}

TEST_F(ZipEngineTest, ZipRecordCarriesTheOptions) {
    using enum AddOptsEnum;
    struct Case {
        const char* what;
        AddOpts options;
        AddStoreSuffixSet suffixes;
        bool deleting;
        std::vector<std::string> expected;
    };
    // Flags are written as -1 when set and 0 when clear, except archiveonly, which is written as
    // 1. Some keys are inverted: nodirnames=-1 and noseparate=-1 appear when AddDirNames and
    // AddSeparateDirs are absent. With both AddUpdate and AddFreshen, update wins, and recursion
    // is sent as 65535. The delete form clears encryption, folder names, recursion, move, update
    // and freshen whatever the options say.
    const Case cases[] = {
        {"defaults",
         {},
         DefaultStoreSuffixes(),
         false,
         {"suffixes='.gif:.png:.z:.zip:.zoo:.arc:.lzh:.arj:.taz:.tgz:.lha'", "level=9", "nodirnames=-1",
          "noseparate=-1", "recurse=0", "m56=-1", "m80=-1", "delete=0", "handle=0", "temp=null", "check=7"}},
        {"no suffixes", {}, {}, false, {"suffixes=null"}},
        {"exe only", {}, AddStoreSuffixSet{AddStoreSuffixEnum::assEXE}, false, {"suffixes='.exe'"}},
        {"update wins over freshen", {AddUpdate, AddFreshen}, {}, false, {"update=-1", "freshen=0"}},
        {"freshen", {AddFreshen}, {}, false, {"update=0", "freshen=-1"}},
        {"folders, recursion, encryption",
         {AddDirNames, AddRecurseDirs, AddEncrypt, AddSeparateDirs, AddArchiveOnly},
         {},
         false,
         {"nodirnames=0", "recurse=65535", "encrypt=-1", "noseparate=0", "archiveonly=1", "reset=0"}},
        {"delete form",
         {AddDirNames, AddRecurseDirs, AddEncrypt, AddMove, AddUpdate, AddFreshen},
         {},
         true,
         {"encrypt=0", "nodirnames=0", "recurse=0", "m80=0", "move=0", "delete=-1", "update=0", "freshen=0"}},
    };
    // The archive is written once with a comment, and every record must carry that existing
    // comment.
    const std::string archive = WriteArchive("kept comment");
    for (const Case& c : cases) {
        engine_.SetZipFileName(archive);
        engine_.SetAddOptions(c.options);
        engine_.SetAddStoreSuffixes(c.suffixes);
        engine_.SetPassword("secret");
        // Set again on each pass because every call empties the exclusions; the two patterns give
        // excl=2.
        engine_.FSpecArgsExcl() = {"*.tmp", "*.bak"};
        messages_.clear();
        engine_.FSpecArgs() = {"return:0"};
        // The conditional expression calls DeleteFiles for the delete case and AddFiles otherwise.
        c.deleting ? engine_.DeleteFiles() : engine_.AddFiles();
        const std::string record = Record();
        for (const auto& part : c.expected)
            EXPECT_NE(record.find(part), std::string::npos) << c.what << ": " << part;
        EXPECT_NE(record.find("excl=2"), std::string::npos) << c.what;
        EXPECT_NE(record.find("comment='kept comment'"), std::string::npos) << c.what;
        EXPECT_NE(record.find("password='secret'"), std::string::npos) << c.what;
    }
    // The engine keeps up to 255 characters, but the record carries only the first 80, so a
    // 100-character password arrives as 80.
    engine_.SetPassword(std::string(100, 'p'));
    Add({"return:0"});
    EXPECT_NE(Record().find("password='" + std::string(80, 'p') + "'"), std::string::npos);
}

TEST_F(ZipEngineTest, DirectoryIsReadAgainOnlyAfterAnAddThatChangedSomething) {
    int updates = 0;
    engine_.OnDirUpdate = [&](TZipEngine&) { ++updates; };
    // Naming an existing archive reads its directory once, and that read counts as the first
    // update.
    engine_.SetZipFileName(WriteArchive());
    ASSERT_EQ(updates, 1);
    engine_.FSpecArgsExcl() = {"*.tmp"};
    // A run that reports zero successes leaves the directory as it was read.
    Add({"return:0"});
    EXPECT_EQ(updates, 1);
    // The call consumes both lists, whatever its result.
    EXPECT_TRUE(engine_.FSpecArgs().empty());
    EXPECT_TRUE(engine_.FSpecArgsExcl().empty());
    // Two successes make the engine reread the directory, which still finds the single entry that
    // WriteArchive wrote.
    Add({"return:2"});
    EXPECT_EQ(engine_.SuccessCount(), 2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(engine_.EntryCount(), 1);
}

TEST_F(ZipEngineTest, SecondAddFromAProgressHandlerDoesNothing) {
    engine_.SetZipFileName(dir_ / "new.zip");
    bool busySeen = false;
    // At each FileStart the handler records the busy flag and tries a nested add with a spec of
    // its own.
    engine_.OnProgress = [&](TZipEngine& e, ProgressType type, const std::string&, std::int64_t) {
        if (type != ProgressType::FileStart) return;
        busySeen = e.ZipBusy();
        e.FSpecArgs() = {"return:9"};
        e.AddFiles();
    };
    // "progress" makes the fake report progress so the handler runs. The nested call is dropped,
    // so only the outer record exists and SuccessCount comes from the outer "return:1".
    Add({"progress", "return:1"});
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(RecordCount(), 1);
    EXPECT_EQ(engine_.SuccessCount(), 1);
    EXPECT_FALSE(engine_.ZipBusy());
}

TEST_F(ZipEngineTest, CancelStopsTheLibraryAtItsNextCallback) {
    engine_.SetZipFileName(dir_ / "new.zip");
    engine_.OnProgress = [](TZipEngine& e, ProgressType type, const std::string&, std::int64_t) {
        // Cancel set inside a handler is seen by the library at its following callback.
        if (type == ProgressType::BytesDone) e.SetCancel(true);
    };
    Add({"cancel"});
    // The fake stopped after one step, and the engine clears the cancel flag when the call ends.
    EXPECT_TRUE(Said("stopped after 1"));
    EXPECT_FALSE(engine_.Cancel());
}

TEST_F(ZipEngineTest, ExtractRecordAndTheUnattendedPasswordRule) {
    engine_.SetZipFileName(WriteArchive());
    // Unattended with no OnPasswordError, the record is sent with reqcount=0 and a warning is
    // reported. The property itself keeps 5.
    engine_.SetPasswordReqCount(5);
    engine_.SetExtrOptions(ExtrOpts{ExtrOptsEnum::ExtrTest, ExtrOptsEnum::ExtrDirNames,
                                    ExtrOptsEnum::ExtrOverWrite, ExtrOptsEnum::ExtrUpdate,
                                    ExtrOptsEnum::ExtrFreshen});
    messages_.clear();
    engine_.FSpecArgs() = {"return:1"};
    engine_.ExtractFiles();
    EXPECT_TRUE(Said("Warning - Unattended Extract: possible not all files extracted"));
    // With both ExtrUpdate and ExtrFreshen set, update wins, as it does for adding.
    for (const char* part : {"reqcount=0", "test=-1", "dirnames=-1", "overwrite=-1", "update=-1", "freshen=0",
                             "m40=-1", "check=7"})
        EXPECT_NE(Record().find(part), std::string::npos) << part;
    EXPECT_EQ(engine_.PasswordReqCount(), 5u);
    EXPECT_EQ(engine_.SuccessCount(), 1);
    // The specs are consumed, so the second extract below runs with an empty list and still
    // reaches the library.
    EXPECT_TRUE(engine_.FSpecArgs().empty());

    // Any password handler, even one that does nothing, lets the stored count through unchanged.
    engine_.OnPasswordError = [](TZipEngine&, std::string&, const std::string&, std::uint32_t&) {};
    messages_.clear();
    engine_.ExtractFiles();
    EXPECT_NE(Record().find("reqcount=5"), std::string::npos);
    EXPECT_FALSE(Said("Unattended Extract"));
}

TEST_F(ZipEngineTest, ExtractWithoutAnExistingArchiveReportsIt) {
    // A missing archive is refused before the library loads. Adding differs: it runs with a new
    // archive name.
    engine_.SetZipFileName(dir_ / "missing.zip");
    engine_.FSpecArgs() = {"return:1"};
    engine_.ExtractFiles();
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kNoZipFile);
    EXPECT_EQ(Record(), "");
}

// The callback, driven directly as a library would.
class LibraryCallbackTest : public ZipEngineTest {
  protected:
    // Fills a record as a library would. caller points at engine_, which is the instance the
    // events report as sender. number is passed both as a truncated 32-bit value and as the full
    // 64-bit one. text is copied with snprintf, so it is cut to the buffer and always terminated.
    // The entry's return value goes out through result when asked, and the record comes back so
    // tests can read what the engine wrote into it.
    CallbackRecord Call(std::int32_t action, std::int32_t code, std::int64_t number, const std::string& text,
                        std::int32_t* result = nullptr) {
        CallbackRecord r{};
        r.caller = &engine_;
        r.actionCode = action;
        r.code = code;
        // For 5,000,000,000 this field holds a wrapped value, so the expected sizes below show the
        // engine reads number64.
        r.number = static_cast<std::int32_t>(number);
        r.number64 = number;
        std::snprintf(r.text, sizeof r.text, "%s", text.c_str());
        const std::int32_t returned = TZipEngine::LibraryCallbackEntry(&r);
        if (result) *result = returned;
        return r;
    }
};

TEST_F(LibraryCallbackTest, ProgressAndMessagesBecomeEvents) {
    std::vector<std::tuple<ProgressType, std::string, std::int64_t>> progress;
    engine_.OnProgress = [&](TZipEngine& sender, ProgressType type, const std::string& name,
                             std::int64_t size) {
        EXPECT_EQ(&sender, &engine_);
        progress.emplace_back(type, name, size);
    };
    Call(kActionFileTotal, 0, 3, "");
    Call(kActionSizeTotal, 0, 5'000'000'000LL, "");
    // The engine removes trailing blanks and line ends from the name and turns forward slashes
    // into backslashes before OnProgress sees it.
    Call(kActionFileStart, 0, 5'000'000'000LL, "dir/sub/big.bin \t\r\n");
    Call(kActionBytesDone, 0, 4096, "");
    Call(kActionBatchEnd, 0, 0, "");
    using P = ProgressType;
    EXPECT_EQ(progress, (std::vector<std::tuple<P, std::string, std::int64_t>>{
                            {P::FileTotal, "", 3},
                            {P::SizeTotal, "", 5'000'000'000LL},
                            {P::FileStart, "dir\\sub\\big.bin", 5'000'000'000LL},
                            {P::BytesDone, "", 4096},
                            {P::BatchEnd, "", 0}}));

    // Only the low byte, 0xFF, becomes ErrorCode, while OnMessage gets the full 0x1FF. The text is
    // trimmed and its slashes are converted.
    Call(kActionMessage, 0x1FF, 0, "cannot read x/y.txt  ");
    EXPECT_EQ(engine_.ErrorCode(), 0xFF);
    EXPECT_EQ(engine_.LastMessage(), "cannot read x\\y.txt");
    EXPECT_EQ(messages_.back(), (std::pair<int, std::string>{0x1FF, "cannot read x\\y.txt"}));
    Call(kActionMessage, 0, 0, "adding: a.txt");
    EXPECT_EQ(engine_.ErrorCode(), 0xFF);  // information leaves the code alone
    EXPECT_EQ(engine_.LastMessage(), "adding: a.txt");
}

TEST_F(LibraryCallbackTest, PasswordRequestsAreAnsweredThroughTheEngine) {
    struct Case {
        const char* what;
        bool handler;
        std::string answer;
        std::uint32_t repeatAnswer;
        int expectedCode, expectedNumber;
        std::string expectedText;
        int message;
    };
    const Case cases[] = {
        {"handler gives one", true, "pw", 40, 1, 15, "pw", 0},
        {"handler gives a long one", true, std::string(90, 'k'), 3, 1, 3, std::string(80, 'k'), 0},
        {"handler gives none", true, "", 7, 0, 0, "secret.txt", 0},
        {"unattended without handler", false, "", 0, 0, 0, "secret.txt", zipmsg::kNoPasswordExtracting},
    };
    for (const Case& c : cases) {
        // The handler captures this pass's askedFor and c by reference. It is removed at the start
        // of each pass and after the loop so a stale one never runs.
        engine_.OnPasswordError = nullptr;
        std::string askedFor;
        if (c.handler) {
            engine_.OnPasswordError = [&](TZipEngine&, std::string& password, const std::string& file,
                                          std::uint32_t& repeat) {
                EXPECT_TRUE(password.empty());
                askedFor = file;
                EXPECT_EQ(repeat, 4u);
                password = c.answer;
                repeat = c.repeatAnswer;
            };
        }
        messages_.clear();
        // The handler must see repeat 4, the number passed here, and an empty password.
        const CallbackRecord r = Call(kActionPassword, 0, 4, "secret.txt");
        EXPECT_EQ(r.code, c.expectedCode) << c.what;
        EXPECT_EQ(r.number, c.expectedNumber) << c.what;
        EXPECT_EQ(std::string(r.text), c.expectedText) << c.what;
        if (c.handler) {
            EXPECT_EQ(askedFor, "secret.txt");
        }
        if (c.message) {
            EXPECT_EQ(engine_.ErrorCode(), c.message) << c.what;
        }
    }
    engine_.OnPasswordError = nullptr;
    // Code 1 in the request makes the refusal report kNoPasswordAdding instead of the extracting
    // message.
    const CallbackRecord adding = Call(kActionPassword, 1, 1, "a.txt");
    EXPECT_EQ(adding.code, 0);
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kNoPasswordAdding);
}

TEST_F(LibraryCallbackTest, QuestionsAreAnsweredByTheirEvents) {
    // With no handler a CRC mismatch answers 2. With a handler, found comes from code, expected
    // from number, the path has its slash converted and extract starts true; clearing extract
    // answers 0.
    EXPECT_EQ(Call(kActionCrcError, 0x1111, 0x2222, "f").code, 2);  // no handler
    engine_.OnCRC32Error = [](TZipEngine&, const std::string& file, std::uint32_t found,
                              std::uint32_t expected, bool& extract) {
        EXPECT_EQ(file, "d\\f");
        EXPECT_EQ(found, 0x1111u);
        EXPECT_EQ(expected, 0x2222u);
        EXPECT_TRUE(extract);
        extract = false;
    };
    EXPECT_EQ(Call(kActionCrcError, 0x1111, 0x2222, "d/f").code, 0);

    engine_.OnExtractOverwrite = [](TZipEngine&, const std::string&, bool older, bool& overwrite) {
        overwrite = older;
    };
    // Code 1 arrives as older=true, and the handler's overwrite answer is returned in number.
    EXPECT_EQ(Call(kActionFileExists, 1, 0, "f").number, 1);
    EXPECT_EQ(Call(kActionFileExists, 0, 1, "f").number, 0);

    std::pair<UnZipSkipTypes, int> skipped{};
    engine_.OnExtractSkipped = [&](TZipEngine&, const std::string&, UnZipSkipTypes type, int error) {
        skipped = {type, error};
    };
    // The error passed to the handler is the code, 6, and the skip type is taken from number.
    Call(kActionFileSkipped, 6, 0x103, "f");
    EXPECT_EQ(skipped, (std::pair<UnZipSkipTypes, int>{kSkipBadPassword, 6}));

    engine_.OnSetNewName = [](TZipEngine&, std::string& name, bool& changed) {
        EXPECT_EQ(name, "old name  ");  // untrimmed
        name = "new/name";
        changed = true;
    };
    // After a changed name, the record's action is set to kActionPassword and its text holds the
    // new name exactly as given, with its slash unconverted.
    const CallbackRecord renamed = Call(kActionSetNewName, 0, 0, "old name  ");
    EXPECT_EQ(renamed.actionCode, kActionPassword);
    EXPECT_EQ(std::string(renamed.text), "new/name");
}

class CountingPump : public EventPump {
  public:
    // Counts calls so the test can see that each callback pumps events once.
    void ProcessPending() override { ++count; }
    int count = 0;
};

TEST_F(LibraryCallbackTest, EveryCallPumpsEventsAndCancelStopsTheLibrary) {
    CountingPump pump;
    EventPump::Install(&pump);
    std::int32_t result = 1;
    // Every call pumps pending events before answering, and a normal call answers 0.
    Call(kActionBytesDone, 0, 1, "", &result);
    EXPECT_EQ(result, 0);
    engine_.SetCancel(true);
    Call(99, 0, 0, "", &result);  // unknown codes do nothing but still answer
    // With cancel set the answer is -1, even for an action code that has no handling.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pump.count, 2);
    engine_.OnProgress = [](TZipEngine&, ProgressType, const std::string&, std::int64_t) {
        throw std::runtime_error("handler failed");
    };
    engine_.SetCancel(false);
    Call(kActionBytesDone, 0, 1, "", &result);
    EXPECT_EQ(result, -1);  // a failing handler stops the library instead of unwinding through it
    // The pump is global, so it is uninstalled before pump goes out of scope.
    EventPump::Install(nullptr);
}

}  // namespace
}  // namespace vpk
