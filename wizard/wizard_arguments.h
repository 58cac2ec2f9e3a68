#pragma once
// The wizard's command line: which mode it works in, what the first argument named, the query number
// it starts on and the first page. Only the first argument counts.
#include <string>
#include <string_view>

#include "model/numbered_queries.h"
#include "wizard/wizard_pages.h"

namespace vpk::wizard {

enum class ArgumentKind {
    None,       // no argument, or one that named nothing (an error was reported for it)
    Folder,     // an existing folder: a new numbered query on it
    Number,     // a numbered query in use: modify it
    QueryFile,  // ".vpk" in the extension, "new.vpk" or "MODVPK"
};

struct WizardStart {
    WizardMode mode = WizardMode::Numbered;
    ArgumentKind kind = ArgumentKind::None;
    std::string argument;  // virtual form of the first argument
    std::string folder;    // Folder: the folder box's text, ending in '\'
    int number = 0;        // the current query number; 0 in query-file mode
    bool newQuery = true;  // the number was chosen as a free one (its query is created, not changed)
    bool modVpk = false;   // CbModVpk ticked: an existing query file or "MODVPK"
    std::string vpkFile;   // an existing query file named by the argument, read before the pages show
    Page firstPage = paStart;
    // Message key to report at start-up, and the argument it is about (F1 rules): empty when none.
    std::string errorKey;
    std::string errorLine;
};

// "1".."151" as written: "007", "0", "152" and "+5" name no query.
bool IsCanonicalQueryNumber(std::string_view text);
// A host path (from a file manager or the launcher) turned into its virtual form; anything else as it is.
std::string VirtualArgument(std::string_view argument);
// The start-up rules for the first argument (empty = none).
WizardStart ExamineCommandLine(std::string_view argument, const NumberedQueries& queries);

}  // namespace vpk::wizard
