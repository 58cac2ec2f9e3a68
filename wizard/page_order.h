#pragma once
// The page order of the wizard (its WzdPageChanging handler) as a pure function: from the page being
// left, the direction and what the pages hold, the page shown next, the error to report and what the
// pages and step labels must do on the way. The window applies the result; nothing here touches a file.
#include <optional>
#include <string>

#include "wizard/wizard_arguments.h"
#include "wizard/wizard_pages.h"

namespace vpk::wizard {

enum class Direction { Back, Next };

struct PageOrderInput {
    WizardMode mode = WizardMode::Numbered;
    Direction direction = Direction::Next;
    int leaving = paStart;
    ArgumentKind argument = ArgumentKind::None;
    bool cbDel = false;          // paChange: delete
    bool cbMod = false;          // paStart, numbered: modify
    bool cbModVpk = false;       // paStart, query files: modify (else a new query file)
    bool cbExe = false;          // self-extracting archive
    bool folderExists = false;   // the folder box names an existing folder
    bool nameEmpty = false;      // EdArchiveName is empty
    bool includesEmpty = true;   // ListBox2 holds no entry
    bool vpkBoxIsFile = false;   // the query-file box names an existing file
    bool hasFreeSection = true;  // a new numbered query can get a number
    std::string scheduleError;   // the schedule page's check (empty when it passes or scheduling is off)
};

// What the numbered-query pages do when the page changes.
enum class NumberChange { None, LastUsed, NewQuery };

struct PageOrderResult {
    int target = paStart;
    std::string errorKey;  // an error to show (with "stay" target == leaving, or another page)
    // Step-label texts set plain; the window also sets DRLabel2 "010200" and DRLabel3 "010210".
    std::string drLabel1;
    std::optional<std::string> readyCaption;               // key of the end button's caption on the last page
    std::optional<std::string> lbEnd2, lbEnd2Bis, lbEnd3;  // keys; "" empties the label
    std::optional<bool> showP5, showFLbvpk, showLbEnd2Bis, showP2;
    bool clearFinished = false;
    NumberChange number = NumberChange::None;
    bool newQueryFile = false;  // query files: box := " ", lists emptied, pages back to the defaults
};

PageOrderResult WzdPageChanging(const PageOrderInput& in);

}  // namespace vpk::wizard
