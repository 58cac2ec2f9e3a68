/*
 * Decides how the wizard starts from its first command-line argument. ExamineCommandLine turns a
 * host path into its virtual form, then tries these cases in order: query-file mode (".VPK" in the
 * extension or "MODVPK" anywhere in the text), an existing folder, a canonical query number, and
 * finally an argument that names nothing. Each case fills a WizardStart with mode, kind, number,
 * new-or-changed and first page. StartWithoutArgument gives the base for a fresh numbered query,
 * and the fallback cases add their error key to it.
 */
#include "wizard/wizard_arguments.h"

#include "model/path_routines.h"
#include "model/text_fields.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vpk::wizard {

namespace {

// The extension of a path: from its last '.' after the last '\' (empty when none).
std::string_view Extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('\\');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last backslash belongs to a folder name: "C:\a.b\file" gives an empty
    // extension, while "C:\a\f.vpk" gives ".vpk".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return path.substr(dot);
}

void StartWithoutArgument(WizardStart& start, const NumberedQueries& queries) {
    start.mode = WizardMode::Numbered;
    start.kind = ArgumentKind::None;
    start.number = queries.FirstFreeSection();
    start.newQuery = true;
    start.firstPage = paStart;
}

// The used number nearest above n, else the highest used one; 0 when none is in use.
int NearestUsedSection(int n, const NumberedQueries& queries) {
    // The search goes upward first. With 3 and 8 in use and 5 free, n = 5 gives 8; it gives 3 only
    // when nothing above 5 is used.
    for (int k = n + 1; k <= kLastSection; ++k)
        if (queries.IsSectionUsed(k)) return k;
    for (int k = n - 1; k >= kFirstSection; --k)
        if (queries.IsSectionUsed(k)) return k;
    return 0;
}

}  // namespace

bool IsCanonicalQueryNumber(std::string_view text) {
    // The size limit keeps stoi within range. The leading-zero test rejects "007" and "0", and
    // IsAllDigits rejects "+5".
    if (text.empty() || text.size() > 3 || text[0] == '0' || !IsAllDigits(text)) return false;
    const int n = std::stoi(std::string(text));
    return n >= kFirstSection && n <= kLastSection;
}

std::string VirtualArgument(std::string_view argument) {
    // Only text starting with '/' is converted, and an empty conversion keeps the raw argument.
    if (!argument.empty() && argument[0] == '/') {
        const std::string v = Fs().ToVirtual(argument);
        if (!v.empty()) return v;
    }
    return std::string(argument);
}

WizardStart ExamineCommandLine(std::string_view rawArgument, const NumberedQueries& queries) {
    WizardStart start;
    const std::string arg = VirtualArgument(rawArgument);
    start.argument = arg;
    if (arg.empty()) {
        StartWithoutArgument(start, queries);
        return start;
    }
    const std::string upper = UpperCase(arg);
    const bool queryFileMode = UpperCase(Extension(arg)).find(".VPK") != std::string::npos ||
                               upper.find("MODVPK") != std::string::npos;
    // The folder test is skipped in query-file mode, so a folder named "x.vpk" still opens
    // query-file mode.
    const bool isFolder = !queryFileMode && Fs().FolderExists(arg);
    const bool isFile = Fs().FileExists(arg);

    if (queryFileMode) {
        start.mode = WizardMode::QueryFile;
        start.kind = ArgumentKind::QueryFile;
        start.number = 0;
        // A query file that does not exist yet is created. modVpk is set for an existing file, or
        // when the text holds "MODVPK" even though no such file exists.
        start.newQuery = !isFile;
        start.modVpk = isFile || upper.find("MODVPK") != std::string::npos;
        if (isFile) start.vpkFile = Fs().FullPath(arg);
        start.firstPage = paStart;
        return start;
    }
    if (isFolder) {
        // With every number in use, the argument is dropped and error 010371 is shown on an
        // ordinary new-query start.
        if (!queries.HasFreeSection()) {
            StartWithoutArgument(start, queries);
            start.errorKey = "010371";
            return start;
        }
        start.kind = ArgumentKind::Folder;
        start.folder = AddBackslash(Fs().FullPath(arg));
        start.number = queries.FirstFreeSection();
        start.newQuery = true;
        start.firstPage = paDir;
        return start;
    }
    if (IsCanonicalQueryNumber(arg)) {
        const int n = std::stoi(arg);
        // A free number is swapped for the nearest used one, so that query can be modified.
        const int used = queries.IsSectionUsed(n) ? n : NearestUsedSection(n, queries);
        if (used == 0) {
            // Nothing to modify: a new query, as without argument.
            StartWithoutArgument(start, queries);
            return start;
        }
        start.kind = ArgumentKind::Number;
        start.number = used;
        start.newQuery = false;
        start.firstPage = paChange;
        return start;
    }
    // A file of another kind, a number in another spelling, or text naming nothing.
    StartWithoutArgument(start, queries);
    // The argument is cleared here and kept only as the error line.
    start.argument.clear();
    start.errorKey = "010370";
    start.errorLine = arg;
    return start;
}

}  // namespace vpk::wizard
