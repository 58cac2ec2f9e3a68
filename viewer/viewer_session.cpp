/*
 * Carries out the archive viewer's operations on a TZipEngine owned by the window, with every
 * question and report going through Dialogs. Each operation refuses to start while another runs
 * and then checks its inputs, asking the user where needed. It then sets the engine's shared
 * fields (options, password, file specs, entry selection) afresh, because earlier calls leave them
 * behind. Next it calls the engine inside a RunScope and reports the outcome afterwards. The add
 * password lives in addPassword_ across calls, while encrypt_ decides anew on each add whether
 * encryption is switched on.
 */
#include "viewer/viewer_session.h"

#include <exception>

#include "model/time_routines.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

namespace vpk::viewer {

// Marks an operation as running for its whole call, however it ends.
class ViewerSession::RunScope {
  public:
    // The cancel flag is cleared before each call, so an Escape pressed during an earlier
    // operation does not stop this one.
    explicit RunScope(ViewerSession& session) : session_(session) {
        session_.running_ = true;
        session_.engine_.SetCancel(false);
        if (session_.onRunning) session_.onRunning(true);
    }
    // Runs on every exit from the enclosing block, including the early return in Delete's catch,
    // so running_ never stays true.
    ~RunScope() {
        session_.running_ = false;
        if (session_.onRunning) session_.onRunning(false);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

  private:
    ViewerSession& session_;
};

// "C:\data" passes; "C:" (too short), "C:/data" and "\\server\x" fail.
bool IsAbsoluteFolder(const std::string& folder) {
    return folder.size() >= 3 &&
           ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
           folder[1] == ':' && folder[2] == '\\';
}

// "C:\out" becomes "C:\out\", "C:\out\" is unchanged, and an empty string becomes "\".
std::string WithTrailingBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

ViewerSession::ViewerSession(TZipEngine& engine, const TLanguage& language)
    : engine_(engine), language_(language) {}

void ViewerSession::ConfigureEngine(TZipEngine& engine) {
    engine.SetUnattended(false);
    engine.SetAddOptions({AddOptsEnum::AddDirNames, AddOptsEnum::AddHiddenFiles});
    engine.SetCodePage(CodePageOpts::cpOEM);
    engine.SetHowToDelete(DeleteOpts::htdFinal);
    engine.FSpecArgsExcl().clear();
}

void ViewerSession::Error(const std::string& text) const {
    Dialogs::Current().Ask({Btn("sWarning"), "!", {text}, {Btn("sOk")}});
}

void ViewerSession::Info(const std::string& text) const {
    Dialogs::Current().Ask({Btn("sInformation"), "", {text}, {Btn("sOk")}});
}

bool ViewerSession::Confirm(const std::vector<std::string>& lines) const {
    // An answer of 1 counts as yes; any other answer counts as no.
    return Dialogs::Current().Ask({Btn("sConfirm"), "?", lines, {Btn("sYes"), Btn("sNo")}}) == 1;
}

bool ViewerSession::ArchiveExists() const {
    // An empty name is rejected before the file system is asked.
    return !engine_.ZipFileName().empty() && Fs().FileExists(engine_.ZipFileName());
}

bool ViewerSession::ReadOnlyArchive() const {
    const std::uint32_t attributes = Fs().Attributes(engine_.ZipFileName());
    // The all-ones attribute value and a clear read-only bit both count as writable, so the
    // operation goes on.
    if (attributes == 0xFFFFFFFFu || !(attributes & kAttrReadOnly)) return false;
    // The zip library leaves a read-only archive alone without a word: say so before asking it.
    Error(Msg("020554"));
    return true;
}

bool ViewerSession::ZipAdd(const std::string& spec, const AddChoices& choices) {
    if (running_) return false;
    if (engine_.ZipFileName().empty()) {
        Error("Error - open a zip file first");
        return false;
    }
    if (ReadOnlyArchive()) return false;
    if (confirmAdd && !Confirm({"", Msg("020570"), "", spec})) return false;
    // The level is clamped to 1..9, so 0 becomes 1 and 12 becomes 9.
    engine_.SetAddCompLevel(choices.level < 1 ? 1 : (choices.level > 9 ? 9 : choices.level));
    AddOpts options{AddOptsEnum::AddHiddenFiles};
    if (choices.subFolders) options.Include(AddOptsEnum::AddRecurseDirs);
    if (choices.folderNames) options.Include(AddOptsEnum::AddDirNames);
    // Update mode is used only for an archive that already exists; otherwise the engine starts a
    // new one.
    if (ArchiveExists()) options.Include(AddOptsEnum::AddUpdate);
    // Cleared on each add, so AddEncrypt is included only when AskPassword accepts a password
    // during this call.
    encrypt_ = false;
    if (choices.password) AskPassword();
    if (encrypt_) options.Include(AddOptsEnum::AddEncrypt);
    engine_.SetAddOptions(options);
    engine_.SetPassword(addPassword_);
    engine_.FSpecArgs() = {spec};
    // The scope lasts to the end of the function. The result is true even after an engine
    // exception, because the engine was called.
    RunScope run(*this);
    try {
        engine_.AddFiles();
    } catch (const std::exception&) {
        Error("Error in Add; Fatal DLL Exception in mainunit");
    }
    return true;
}

// Declining, cancelling or typing nothing leaves encrypt_ false and the earlier addPassword_ as it
// was.
void ViewerSession::AskPassword() {
    if (!Confirm({Msg("000210")})) return;
    std::string password;
    const bool typed =
        passwordDialog
            ? passwordDialog(password)
            : Dialogs::Current().AskNewPassword(
                  {Btn("sConfirm"), Msg("000210"), {}, Msg("000200"), {Btn("sOk"), Btn("sCancel")}},
                  password);
    if (!typed || password.empty()) return;
    // The fields hold at most 255 characters; a longer text is refused rather than cut.
    if (password.size() > 255) {
        Error(Msg("000200"));
        return;
    }
    addPassword_ = password;
    encrypt_ = true;
}

void ViewerSession::PasswordError(std::string& newPassword) {
    std::string password;
    const bool typed =
        passwordDialog
            ? passwordDialog(password)
            : Dialogs::Current().AskNewPassword(
                  {Btn("sConfirm"), Msg("000210"), {}, Msg("000200"), {Btn("sOk"), Btn("sCancel")}},
                  password);
    // The password is passed on as typed, even when empty; only a cancel forces an empty string.
    newPassword = typed ? password : std::string();
}

void ViewerSession::Cancel() {
    // Does nothing while idle. RunScope clears the flag again at the start of the next operation
    // anyway.
    if (running_) engine_.SetCancel(true);
}

bool ViewerSession::PrepareFolder(const std::string& folder) {
    if (!IsAbsoluteFolder(folder)) {
        Error("[ " + folder + " ]  " + Msg("000710"));
        return false;
    }
    if (Fs().FolderExists(folder)) return true;
    const int answer = Dialogs::Current().Ask(
        {Btn("sWarning"), "?", {"[ " + folder + " ]", Msg("000705")}, {Btn("sYes"), Btn("sNo")}});
    // Creation counts only if the folder actually exists afterwards. A refusal and a failed
    // creation end in the same warning.
    if (answer == 1 && Fs().CreateFolderChain(folder) && Fs().FolderExists(folder)) return true;
    Dialogs::Current().Ask({Btn("sWarning"), "!", {"[ " + folder + " ]", Msg("000710")}, {Btn("sOk")}});
    return false;
}

bool ViewerSession::Extract(const ExtractChoices& choices, const std::vector<int>& selectedEntries) {
    if (running_) return false;
    // An empty folder stops the call without any message.
    if (choices.folder.empty()) return false;
    if (!ArchiveExists()) {
        Error("Error: file not found: " + engine_.ZipFileName());
        return false;
    }
    // The backslash is added before the checks, so the same form reaches PrepareFolder,
    // SetExtrBaseDir and openFolder.
    const std::string folder = WithTrailingBackslash(choices.folder);
    if (!PrepareFolder(folder)) return false;
    if (engine_.EntryCount() == 0) {
        Error("Error - no files to extract");
        return false;
    }
    // Specs from an earlier add or test are not carried over into this extraction.
    engine_.FSpecArgs().clear();
    engine_.SetSpecMatching(SpecMatch::NamesAndPatterns);
    if (!choices.allFiles) {
        if (selectedEntries.empty()) {
            Error("Error - no files selected");
            return false;
        }
        engine_.SelectEntries(selectedEntries);
    }
    engine_.SetPassword("");
    engine_.SetExtrBaseDir(folder);
    ExtrOpts options;
    if (choices.folderNames) options.Include(ExtrOptsEnum::ExtrDirNames);
    if (choices.overwrite) options.Include(ExtrOptsEnum::ExtrOverWrite);
    engine_.SetExtrOptions(options);
    {
        RunScope run(*this);
        try {
            engine_.ExtractFiles();
        } catch (const std::exception&) {
            Error("Error in Extract; Fatal DLL Exception");
        }
    }
    // The engine's success count is reported even after an exception in ExtractFiles.
    if (choices.reportCount) Info(std::to_string(engine_.SuccessCount()) + " " + Msg("020535"));
    if (choices.openFolder && openFolder) openFolder(folder);
    return true;
}

bool ViewerSession::Delete(const std::vector<int>& selectedEntries) {
    if (running_) return false;
    if (engine_.EntryCount() == 0) {
        Error("Error - no files to delete");
        return false;
    }
    if (confirmDelete && !Confirm({"", Msg("020560")})) return false;
    if (selectedEntries.empty()) {
        Error("Error - no files selected");
        return false;
    }
    if (ReadOnlyArchive()) return false;
    engine_.SelectEntries(selectedEntries);
    // Timing starts just before the run, and the elapsed text covers only the deletion.
    const std::uint64_t start = Clock::Current().TickMs();
    {
        RunScope run(*this);
        try {
            engine_.DeleteFiles();
        } catch (const std::exception&) {
            Error("Fatal error trying to delete");
            // The engine was called, so this counts as a run; the count report is skipped.
            return true;
        }
    }
    Info(std::to_string(engine_.SuccessCount()) + " " + Msg("020540") + " " +
         ElapsedText(start, Clock::Current().TickMs()));
    return true;
}

bool ViewerSession::Test() {
    if (running_) return false;
    // The entry count is captured before the run and compared with the success count afterwards.
    const int count = engine_.EntryCount();
    if (count == 0) {
        Error("Error - nothing to Test");
        return false;
    }
    engine_.SetSpecMatching(SpecMatch::NamesAndPatterns);
    engine_.FSpecArgs() = {"*.*"};
    engine_.SetPassword("");
    // The options are restored after the call so that the test flag does not stay in the engine.
    const ExtrOpts before = engine_.ExtrOptions();
    ExtrOpts options = before;
    options.Include(ExtrOptsEnum::ExtrTest);
    engine_.SetExtrOptions(options);
    const std::uint64_t start = Clock::Current().TickMs();
    {
        RunScope run(*this);
        try {
            engine_.ExtractFiles();
        } catch (const std::exception&) {
            Error("Error in Extract; Fatal DLL Exception");
        }
    }
    engine_.SetExtrOptions(before);
    // A cancel is reported first. Otherwise, for example, 10 entries with 7 successes reports 3
    // failures.
    if (engine_.LastCall().cancelled) {
        Info(Msg("020551"));
    } else if (engine_.SuccessCount() >= count) {
        Info(Msg("020545") + " " + ElapsedText(start, Clock::Current().TickMs()));
    } else {
        Info(Msg("020550") + " " + std::to_string(count - engine_.SuccessCount()));
    }
    return true;
}

}  // namespace vpk::viewer
