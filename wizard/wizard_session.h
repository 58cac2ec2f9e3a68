#pragma once
// The query wizard without its window: the values of every page, the current query, the page order,
// navigation over numbered queries, the finishing step of both modes and what is kept at closing.
// Questions and errors go through Dialogs; texts through the language lookups given at construction.
// The window holds controls bound to these values and calls the handlers named after its events.
#include <functional>
#include <string>
#include <vector>

#include "model/history_list.h"
#include "model/numbered_queries.h"
#include "model/query_file.h"
#include "model/schedule_line.h"
#include "platform/dialogs.h"
#include "wizard/page_order.h"
#include "wizard/wizard_arguments.h"

namespace vpk::wizard {

struct WizardEnvironment {
    std::string settingsFile;                              // vortipak.ini
    std::string programFolder;                             // with its trailing '\'
    std::function<std::string(std::string_view)> message;  // MessageText
    std::function<std::string(std::string_view)> button;   // ButtonText
};

// Everything the pages show.
struct WizardValues {
    QueryRecord query;                            // the query keys (numbered queries: exclu holds ListBox1)
    int timeoutSec = 20;                          // "general" "timeoutsec"
    bool scheduled = false;                       // CbVpkRun
    ScheduleSettings schedule = ResetSchedule();  // page paTime
    bool dayFirst = true;                         // JJMM ticked (else MMJJ)
    bool hints = true;                            // AffichageHint
    // Query files: the include list (stored forms) and exclude list, and what the add window holds.
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    std::string applicationName, applicationFolder;
    std::string vpkBox;             // edVpkFn
    std::string vpkName;            // EdVpkName
    std::string exclusionLabelKey;  // L3DExclu
};

enum class LabelStyle { Plain, Steady, Blinking };
struct StepLabel {
    std::string key;  // message key; empty text when empty
    LabelStyle style = LabelStyle::Plain;
};

// What the window shows around the pages; message keys, "" = empty.
struct EndPageState {
    StepLabel drLabel[3];
    std::string readyCaption = "010301";  // end button on the last page
    std::string abortCaption;             // elsewhere; empty = the translated Wzd.abortcaption
    std::string lbEnd2, lbEnd2Bis, lbEnd3;
    bool showLbEnd2Bis = true, showP5 = true, showFLbvpk = false, showP2 = true;
};

enum class EndOutcome { Stay, Close };

class WizardSession {
  public:
    explicit WizardSession(WizardEnvironment env);

    // Start-up: the wizard defaults of "wzd", then the command line (a query number loads its query,
    // a query file is read). Reports an argument naming nothing.
    void Start(std::string_view argument);
    // First show: the history lists; a box's text only for a new query whose box is empty.
    void FirstShow();

    const WizardStart& StartInfo() const { return start_; }
    WizardMode Mode() const { return start_.mode; }
    WizardValues& Values() { return values_; }
    const WizardValues& Values() const { return values_; }
    const EndPageState& EndPage() const { return end_; }
    HistoryList& DestinationHistory() { return destHistory_; }
    HistoryList& MaskHistory() { return maskHistory_; }
    HistoryList& PatternHistory() { return patternHistory_; }

    // Page choices.
    bool cbNew = true, cbMod = false;        // paStart, numbered
    bool cbNewVpk = true, cbModVpk = false;  // paStart, query files
    bool cbChange = true, cbDel = false;     // paChange

    // The current query number (EdNumSection); setting another number loads that query.
    int CurrentNumber() const { return number_; }
    void SetCurrentNumber(int number);
    // "<<", "<" (keypad "-"), ">" (keypad "+"), ">>".
    void NavigateTop();
    void NavigatePrevious();
    void NavigateNext();
    void NavigateLast();
    // Whether the keypad keys act: on paChange in numbered mode only.
    bool KeypadNavigates(int page) const;

    // The folder box changed: propose an archive name, empty the comment.
    void FolderChanged(std::string_view folder);
    // Query files: the file chosen with BtnBrwvpk (empty when the dialog was cancelled), then read.
    void QueryFileChosen(std::string_view file);
    // FLbvpk: the query-file folder + '\' + EdVpkName + ".vpk".
    std::string QueryFilePath() const;
    std::string QueryFolder() const;  // program folder + "Vpk"

    // Back / Next: the page to show (the one left when the change is refused).
    int ChangePage(int leaving, Direction direction);
    // The end button (and Esc, and the close box): close, or stay (a question answered No, a finishing
    // step that failed or finished).
    EndOutcome EndButton(int page);
    bool Finished() const { return finished_; }
    // The page the last end-button click asks to show (a deletion answered No shows paStart); -1: none.
    int PageAfterEnd() const { return pageAfterEnd_; }

    // Closing, whatever closed the window: histories, section "wzd", the default schedule line;
    // starts the scheduler when automation is on. Returns the command line started (empty when none).
    std::string Close();

    // Date order entries (FormatDate): either click swaps both and writes "general" "dm".
    void SwapDateOrder();

    // The schedule line the controls describe now, for the current target (ReadOtoSet).
    std::string ReadOtoSet();
    // The schedule controls from a stored line (UpdateOtoSet); reports a line it cannot read.
    void UpdateOtoSet(std::string_view line);
    // Empty when the schedule can be saved (or scheduling is off), else the key of the error.
    std::string ScheduleError() const;

    // The query in the pages as the numbered-query reader would give it back.
    void ResetSection();
    void LoadWizardDefaults();

    std::string Message(std::string_view key) const { return Msg(key); }

  private:
    std::string Msg(std::string_view key) const {
        return env_.message ? env_.message(key) : std::string(key);
    }
    std::string Btn(std::string_view key) const { return env_.button ? env_.button(key) : std::string(key); }
    void Error(std::string_view key, const std::string& line2 = {}) const;
    bool Question(std::string_view key, const std::string& line2 = {}) const;
    QueryTexts Texts() const;
    void LoadNumber(int number);
    void ReadQueryFile(const std::string& path);
    void ResetForNewQueryFile();
    void DestinationCheck();
    bool FinishNumbered(int& showPage);
    bool FinishQueryFile(int& showPage);
    void StepsDone(const std::string& firstKey, bool scheduleWritten);
    std::string ScheduleTarget() const;
    std::string QueryLabel(int number) const;

    WizardEnvironment env_;
    NumberedQueries queries_;
    WizardStart start_;
    WizardValues values_;
    EndPageState end_;
    HistoryList destHistory_, maskHistory_, patternHistory_;
    int number_ = 0;
    bool newQuery_ = false;         // the current number was chosen free: create, never overwrite
    bool newQueryVisited_ = false;  // the pages were reset for the new query already
    bool finished_ = false;
    int pageAfterEnd_ = -1;
    std::string readFile_;     // the query file read into the pages (empty: none)
    std::string scmdDefault_;  // "scmd" as last read, for the wizard defaults
};

}  // namespace vpk::wizard
