// vpkcli queries [--ini FILE]: the numbered queries of vortipak.ini and the query files of its "Vpk"
// folder, one line each: what is saved, where the archive goes, and whether it is scheduled.
#include <cstdio>
#include <string>
#include <vector>

#include "model/global_settings.h"
#include "model/numbered_queries.h"
#include "model/path_routines.h"
#include "model/query_file.h"
#include "model/text_fields.h"
#include "platform/file_system.h"
#include "programs/vpkcli/verb_registry.h"

namespace {

using namespace vpk;

// Walks the folder depth-first, descending into every subfolder. For each file matching *.vpk it
// prints one tab-separated line: the path, the archive, the number of includes, the destination
// and, when a schedule line exists, "scheduled".
void ListQueryFiles(const std::string& folder, const std::string& settings) {
    FileFinder finder(AddBackslash(folder) + "*.*", kAttrAnyFile);
    for (FindEntry entry; finder.Next(entry);) {
        const std::string path = AddBackslash(folder) + entry.name;
        // Folders are recursed into before the pattern test, so query files in nested folders are
        // found too.
        if (entry.attributes & kAttrDirectory) {
            ListQueryFiles(path, settings);
            continue;
        }
        if (!WildcardMatch("*.vpk", entry.name)) continue;
        const QueryFileContent content = ReadVpk(path, QueryReader::Backup, settings);
        std::printf("%s\t%s\t%zu %s -> %s%s\n", path.c_str(), content.query.arch.c_str(),
                    content.includes.size(), content.includes.size() == 1 ? "entry" : "entries",
                    content.query.dest.c_str(), content.query.scheduleLine.empty() ? "" : "\tscheduled");
    }
}

// Only "--ini FILE" is accepted, and a repeated --ini keeps the last one. Any other argument, or
// --ini with no file after it, is a usage error.
int RunQueries(const std::vector<std::string>& args) {
    std::string settings = GlobalSettings::DefaultFile();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size()) {
            settings = cli::ArgumentPath(args[++i]);
        } else {
            std::fprintf(stderr, "usage: vpkcli queries [--ini FILE]\n");
            return cli::kExitUsage;
        }
    }
    const NumberedQueries queries(settings);
    // Unused sections in the range are skipped. Each line holds the number, the archive, the data
    // folder with a backslash appended and directly followed by the filter, and the destination.
    for (int n = kFirstSection; n <= kLastSection; ++n) {
        if (!queries.IsSectionUsed(n)) continue;
        const QueryRecord q = queries.ReadSectionNumber(n, QueryReader::Backup);
        std::printf("%d\t%s\t%s%s -> %s%s\n", n, q.arch.c_str(), AddBackslash(q.data).c_str(),
                    q.filter.c_str(), q.dest.c_str(), q.scheduleLine.empty() ? "" : "\tscheduled");
    }
    // The Vpk folder is looked for beside the settings file, so --ini also moves where query files
    // are sought. When the folder is missing, nothing more is listed.
    const std::string vpkFolder = AddBackslash(DirOf(settings)) + "Vpk";
    if (Fs().FolderExists(vpkFolder)) ListQueryFiles(vpkFolder, settings);
    // Once the arguments parse, the verb always succeeds.
    return cli::kExitOk;
}

const cli::VerbRegistration kQueries{"queries", "[--ini FILE]",
                                     "List the numbered queries and the query files of the installation",
                                     RunQueries};

}  // namespace
