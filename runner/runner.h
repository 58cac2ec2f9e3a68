#pragma once
// The backup program's main-window logic without the window: start-up, the batch modes, the archive
// step, destinations and media, the outcome reports, the end of the run. It writes every visible
// value to a MainWindowModel (the Qt window and the console view show it) and asks through Dialogs.
//
// Threading: everything runs on the calling (user-interface) thread; the engine pumps events through
// its callback, so a window may call BtQuitter3DClick, ResetTimeOut or ListBox1Click meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/zip_engine.h"
#include "lang/language.h"
#include "model/global_settings.h"
#include "model/history_list.h"
#include "model/query_file.h"
#include "platform/run_lock.h"
#include "platform/screen_saver_inhibitor.h"
#include "runner/main_window_model.h"
#include "runner/run_mode.h"
#include "runner/run_paths.h"
#include "runner/run_state.h"
#include "store/admin_lock.h"
#include "store/archive_statistics.h"

namespace vpk {

// What the runner asks of the system at the end of a run; tests replace them so no test ever shuts
// the machine down or waits for a click.
struct RunnerHooks {
    std::function<bool()> shutdown;                     // ordinary (not forced) shutdown request
    std::function<bool(char letter)> eject;             // eject the medium of a removable drive
    std::function<void(const std::string&)> playSound;  // a sound file of the program folder
    // Several folders hold the application: returns the one the user chose (nullopt: none). The window
    // waits for a click in the error list; without one, each folder is offered through Dialogs.
    std::function<std::optional<std::string>(const std::vector<std::string>& folders)> chooseFolder;
    // The split window: cuts source (the staging archive, read where it is) into pieces named after
    // archiveName in destFolder, which the user may change. True only when the split completed; false
    // when it failed, was stopped, or the split window is not available.
    std::function<bool(const std::string& source, const std::string& archiveName, std::string& destFolder)>
        splitWindow;
};

inline constexpr int kDeclinedExit = 4;

struct RunnerOptions {
    std::string programFolder;  // virtual, empty: the running program's folder
    std::string dllDirectory;   // where the zip libraries are; empty: the program folder
};

class Runner {
  public:
    Runner(MainWindowModel& window, RunState& state, RunnerOptions options = {}, RunnerHooks hooks = {});
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Process initialisation and the window's creation (language, log memo, destination history).
    // args are the command-line arguments after the program name.
    void Start(std::vector<std::string> args, int showCommand);
    // Runs the mode the first argument selects; batch modes return after their outcome report with
    // the close timer on. Viewer and restore are not handled here: the caller decides (Mode()).
    void Dispatch();
    RunMode Mode() const { return mode_; }

    // Interactive start (no argument): the window waits for the user's commands afterwards.
    void AucunParametre();
    AdminLock& Admin() { return adminLock_; }

    // --- Batch modes and query loading ---
    void OneRequete();
    void AllArchives();
    void FichierVpk();
    void LoadGlobalSet();
    void LoadSetNbSection();
    void BuildNumberedIncludes();
    void BuildNumberedExcludes();
    void FindExePatchAllDrive();

    // --- Archive step ---
    void GoForZip();
    void Zippage();
    void ZippageForVpkFiles();
    void AskPassword();
    void RatioFilesStatusBar();
    // The one place where a staging archive is made self-extracting; 0 on success.
    int MakeSelfExtracting();

    // --- Destination and media ---
    void VerifPresenceDskSinonDD();
    bool AskForDisk();  // false: cancelled (the destination is now C:\)
    void ReadVolLabel(const std::string& root);
    void CopieSupport();
    void SpanFile();
    void ComboPathChange(const std::string& text);
    // The "-" button: the history becomes the root of every drive.
    void ResetDestinationHistory();
    void CreerRepertoire();  // the folder typed in the destination box, after asking
    void UpdateLbExplo();

    // --- Outcome ---
    void ZipEngine1Message(int errCode, const std::string& message);
    void InfosErreurs();
    void InfosPASErreurs();
    void InfosDES_Erreurs();
    void ListBox1Click(int index);
    void ListBox2Click(int index);  // the clicked in-use line becomes the list's tooltip
    // True once the success report was made (and no error report since).
    bool Succeeded() const { return succeeded_; }
    // The exit status of a batch run: 0 done as the query says, 1 failed, 3 completed with warnings
    // (saved elsewhere than the query says, files skipped, queries skipped), kDeclinedExit the user
    // answered No to the "/ask" confirmation (nothing done).
    int ExitStatus() const;
    // The user answered No to the "/ask" confirmation: nothing was run, the program ends.
    bool Declined() const { return declined_; }

    // --- End of run ---
    void StartCloseTimer();
    // One tick of the close timer; true when it ran the quit sequence.
    bool CloseTimerTimer();
    void ResetTimeOut() { state_.IdleSeconds = 0; }
    // The quit sequence; false while the engine works (it only asks to cancel).
    bool BtQuitter3DClick();
    // What every end of the program saves, once per process: the memo, the counter, the quit line, the
    // run log (with the size question unless silent), the destination history; the quit sequence also
    // ejects and shuts down after a successful run. Leave: a command that ends the program (the
    // administration program, the companion program, the viewer). Silent: the session ends or a
    // signal came; nothing is asked.
    enum class EndKind { Quit, Leave, Silent };
    void SaveAtEnd(EndKind kind);
    bool StagingFolderHoldsSomething() const;
    const std::string& FirstArgument() const { return firstArgument_; }
    void EjectClose();
    void PurgeSasZip();
    // The end of a start that opened a tool window instead of a run (the restore start): the memo and
    // the run log are saved as the quit sequence saves them, without eject or shutdown.
    void SaveRunLog();
    bool Quitted() const { return quitted_; }

    // Run-log memo.
    void Log(std::string line);
    std::string Text(std::string_view key) const { return language_.MessageText(key); }
    std::string Button(std::string_view key) const { return language_.ButtonText(key); }
    std::string DateTimeText() const;

    const RunPaths& Paths() const { return paths_; }
    // The window's translation component (its Lg): the window gives it the component tree to translate.
    TLanguage& Language() { return language_; }
    // The memo text the quit sequence writes back; a window that shows the memo hands its text over.
    const std::string& Memo() const { return memo_; }
    void SetMemo(std::string text) {
        memo_ = std::move(text);
        memoLoaded_ = true;
    }
    TZipEngine& Engine() { return *engine_; }

  private:
    struct RetentionPlan {
        std::string toDelete;  // the oldest archive, removed once the new one is safely in place
    };
    RetentionPlan Retention(const std::string& folder, const std::string& baseName, int count);
    void ApplyRetention(const RetentionPlan& plan);
    bool VerifyDestination();
    void ZipEngine1Progress(ProgressType type, const std::string& fileName, std::int64_t size);
    void AddError(std::string line);
    void AddInfo(std::string line);
    // Something that leaves the run complete but not as the query says: listed, logged, and the run
    // ends with status 3.
    void AddWarning(std::string line);
    // A batch run that cannot start: the line goes to the error list and the log, the error report
    // follows, nothing is written.
    void FailRun(const std::string& line);
    // False (after FailRun) when the settings file cannot be read as one; a missing file counts only
    // when the run needs its queries.
    bool SettingsUsable(bool mustExist);
    // A message text with %1 (and %2) replaced.
    std::string Text(std::string_view key, const std::string& first, const std::string& second = {}) const;
    void SetDestFolder(const std::string& folder);
    // Exclusions that keep the destination folder and the staging folder out of the archive when they
    // lie inside a source folder (each such case logged once per query).
    std::vector<std::string> OwnFolderExclusions();
    // Entry names of the staging archive, sorted; and the log lines for those an update removed.
    std::vector<std::string> StagingEntryNames();
    void LogRemovedEntries(const std::vector<std::string>& before);
    void ShowPicture(const std::string& name, bool animate, bool whateverSetting = false);
    void ApplyLogSizeLimit();
    void WriteMemo();
    bool ShowWindowAllowed() const { return !state_.StartedMinimized(); }
    bool IsAllQueriesRun() const { return mode_ == RunMode::AllQueries; }
    bool IsQueryFileRun() const { return mode_ == RunMode::QueryFile; }
    // A query-file run started with the second argument "/ask" (the file manager's "run" action)
    // confirms first, showing what it would save, where, and the program it would start.
    bool AskBeforeRun() const;
    bool RunConfirmed(const QueryFileContent& content);

    MainWindowModel& window_;
    RunState& state_;
    RunnerOptions options_;
    RunnerHooks hooks_;
    RunPaths paths_;
    std::unique_ptr<GlobalSettings> settings_;
    TLanguage language_;
    std::unique_ptr<TZipEngine> engine_;
    ArchiveStatistics statistics_;
    HistoryList destinationBox_;
    std::vector<std::string> args_;
    std::string firstArgument_;
    RunMode mode_ = RunMode::Interactive;
    std::string queryFile_;
    std::string memo_;
    bool memoLoaded_ = false;
    std::size_t loadedLogLines_ = 0;  // run-log lines read at the start
    std::unique_ptr<ScreenSaverInhibitor> screenSaverHold_;
    bool saved_ = false;
    AdminLock adminLock_;
    bool sounds_ = true;
    bool pictures_ = true;
    bool diskRotation_ = false;
    bool saveLog_ = true;
    int timeoutSec_ = 20;
    bool succeeded_ = false;
    std::vector<std::string> warnings_;
    int skippedFiles_ = 0;          // of the query being archived
    bool settingsDamaged_ = false;  // never written back by this run
    bool reported_ = false;
    bool declined_ = false;  // No at the "/ask" confirmation
    bool quitted_ = false;
    std::string password_;
    bool encrypt_ = false;
    RetentionPlan retention_;
    // Held from the start of a batch run to the end of the process (see platform/run_lock.h).
    RunLock runLock_;
    std::vector<std::string> ownFolderExclusions_;  // of the query being archived
};

}  // namespace vpk
