/*
 * Keeps queries in numbered sections of one profile file, each with an optional schedule line
 * stored under its number in the "RunService" section. Reading starts from defaults and overlays
 * the stored keys, then adjusts values depending on which program reads. Writing checks every text
 * value for readability before one file update writes them all. Deleting removes the section and
 * its schedule key together. A number counts as used when its "data" is non-empty; the navigation
 * methods scan kFirstSection..kLastSection on that test. Free functions convert scmd between its
 * stored and shown forms.
 */
#include "model/numbered_queries.h"

#include <algorithm>

#include "model/exclusion_value.h"
#include "model/path_routines.h"
#include "model/profile_section.h"
#include "model/query_keys.h"
#include "model/text_fields.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

constexpr std::string_view kScheduleSection = "RunService";

// The query folder below its drive root: "C:\DATA\" gives "DATA\".
std::string BelowDriveRoot(std::string_view path) {
    // Drops the three characters of a drive root; "C:\" or anything shorter gives "".
    return path.size() > 3 ? std::string(path.substr(3)) : std::string();
}

std::string DriveRootOf(std::string_view path) {
    // Only a drive-letter form counts: "C:\DATA" gives "C:\", "\\server\x" gives "".
    return path.size() >= 3 && path[1] == ':' ? std::string(path.substr(0, 3)) : std::string();
}

}  // namespace

bool NumberedQueries::IsSectionUsed(int number) const {
    // A section with other keys but an empty "data" still counts as free.
    return !profile::ReadString(file_, std::to_string(number), "data").empty();
}

QueryRecord NumberedQueries::ReadSectionNumber(int number, QueryReader reader,
                                               const QueryTexts& texts) const {
    const ProfileSection s(file_, std::to_string(number));
    // Defaults come first, so a key missing from the section keeps its default value.
    QueryRecord q = DefaultQuery(reader, texts);
    q.data = s.Text("data", q.data);
    q.filter = s.Text("filter", q.filter);
    q.exclu = ExclusionPatterns(s.Text("exclu"));
    ReadSharedQueryKeys(s, reader, q);
    q.scheduleLine = ProfileSection(file_, std::string(kScheduleSection)).Text(std::to_string(number));
    // The order matters for the other reader: runfile is decided from scmd while it is still in
    // stored form, and only then is scmd turned into its shown form.
    if (reader == QueryReader::Backup) {
        q.dest = UpperCase(q.dest);
    } else {
        if (q.dest.empty()) q.dest = WizardDestinationDefault(file_);
        q.spath = SpathShown(q.spath, texts.askFolder);
        q.runfile = ScmdNamesExistingFile(q.scmd, q.data);
        q.scmd = ScmdShown(q.scmd, q.data);
    }
    return q;
}

void NumberedQueries::WriteSectionNumber(int number, const QueryRecord& q, int timeoutSec,
                                         const QueryTexts& texts) const {
    const std::string name = std::to_string(number);
    const ProfileSection s(file_, name);
    const std::string spath = SpathStored(q.spath, texts.askFolder);
    const std::string scmd = ScmdStored(q);
    const std::string exclu = ExclusionValue(q.exclu);
    // A value that would come back cut is refused before the first key is written.
    for (const auto& [key, value] : {std::pair<const char*, const std::string&>{"data", q.data},
                                     {"filter", q.filter},
                                     {"arch", q.arch},
                                     {"dest", q.dest},
                                     {"note", q.note},
                                     {"spath", spath},
                                     {"scmd", scmd},
                                     {"smsg", q.smsg},
                                     {"stitre", q.stitre},
                                     {"iconame", q.iconame},
                                     {"exclu", exclu}})
        s.RequireReadable(key, value);
    // The schedule line is checked too, so a refusal happens before anything is written.
    ProfileSection(file_, std::string(kScheduleSection)).RequireReadable(name, q.scheduleLine);
    // The section, its schedule line and "timeoutsec" are one replacement of the file: a refused write
    // leaves no half-written query (its "data" alone would make it "in use").
    profile::Update(file_, [&](profile::Changes& c) {
        const SectionChanges s(c, name);
        s.WriteText("data", q.data);
        s.WriteText("filter", q.filter);
        s.WriteText("arch", q.arch);
        s.WriteText("dest", q.dest);
        s.WriteFlag("sfx", q.sfx);
        s.WriteFlag("date", q.date);
        s.WriteFlag("subdir", q.subdir);
        s.WriteFlag("storepath", q.storepath);
        WriteArchiveOptions(s, q);
        // "timeoutsec" is written to "general" as part of the same update, so it changes only when
        // the query is written.
        SectionChanges(c, "general").WriteInteger("timeoutsec", timeoutSec);
        const SectionChanges schedule(c, std::string(kScheduleSection));
        // An empty schedule line removes the key instead of leaving an empty value behind.
        if (!q.scheduleLine.empty())
            schedule.WriteText(name, q.scheduleLine);
        else
            schedule.DeleteKey(name);
        s.WriteText("spath", spath);
        s.WriteFlag("runfile", q.runfile);
        s.WriteText("scmd", scmd);
        WriteSelfExtractorOptions(s, q);
        s.WriteFlag("autorun", q.autorun);
        s.WriteFlag("chglst", q.chglst);
        s.WriteText("exclu", exclu);
        WriteCipherKey(s, q);
    });
}

void NumberedQueries::DeleteSectionNumber(int number) const {
    const std::string name = std::to_string(number);
    profile::Update(file_, [&](profile::Changes& c) {
        // One update removes both, so no schedule line is left pointing at a deleted query.
        c.EraseSection(name);
        c.DeleteKey(kScheduleSection, name);
    });
}

int NumberedQueries::FirstFreeSection() const {
    for (int n = kFirstSection; n <= kLastSection; ++n)
        if (!IsSectionUsed(n)) return n;
    // Also returns kLastSection when every section is used, so this value alone cannot say whether
    // a section is free.
    return kLastSection;
}

bool NumberedQueries::HasFreeSection() const {
    // With every section used, FirstFreeSection gives kLastSection, which is used, so the result
    // is false.
    return FirstFreeSection() != kLastSection || !IsSectionUsed(kLastSection);
}

int NumberedQueries::LastUsedSection() const {
    // kFirstSection itself is never tested; it is returned when no later section is used.
    for (int n = kLastSection; n > kFirstSection; --n)
        if (IsSectionUsed(n)) return n;
    return kFirstSection;
}

int NumberedQueries::NextUsedSection(int current) const {
    // A negative current counts as 0; when no later section is used the result wraps to
    // kFirstSection.
    for (int n = std::max(current, 0) + 1; n <= kLastSection; ++n)
        if (IsSectionUsed(n)) return n;
    return kFirstSection;
}

int NumberedQueries::PreviousUsedSection(int current) const {
    // The start is clamped so the scan begins at kLastSection at most; with none found below,
    // kFirstSection is returned.
    for (int n = std::min(current, kLastSection + 1) - 1; n >= kFirstSection; --n)
        if (IsSectionUsed(n)) return n;
    return kFirstSection;
}

std::string ScmdShown(std::string_view stored, std::string_view dataFolder) {
    // With "><" the name follows the marker and is shown upper-cased without any folder.
    if (stored.find("><") != std::string_view::npos) return UpperCase(AfterFirst("><", stored));
    const std::string folder = BelowDriveRoot(AddBackslash(dataFolder));
    // For data "C:\DATA" and stored "DATA\RUN.EXE" the folder part "DATA\" matches, giving
    // "RUN.EXE".
    if (!folder.empty() && stored.size() > folder.size() && SameText(stored.substr(0, folder.size()), folder))
        return UpperCase(stored.substr(folder.size()));
    // A name stored without its folder (paths not stored) has no '\' and is kept whole.
    if (stored.find('\\') == std::string_view::npos) return UpperCase(stored);
    // Otherwise the first path component is dropped.
    return UpperCase(AfterFirst("\\", stored));
}

std::string ScmdStored(const QueryRecord& q) {
    // With runfile off nothing is stored, whatever scmd holds.
    if (!q.runfile) return {};
    if (!q.storepath) return q.scmd;
    // For data "C:\DATA" and scmd "RUN.EXE" this builds "C:\DATA\RUN.EXE" and stores
    // "DATA\RUN.EXE"; a scmd with ':' is taken as already full.
    const std::string full = q.scmd.find(':') != std::string::npos ? q.scmd : AddBackslash(q.data) + q.scmd;
    return BelowDriveRoot(full);
}

bool ScmdNamesExistingFile(std::string_view stored, std::string_view dataFolder) {
    if (stored.empty()) return false;
    if (stored.find("><") != std::string_view::npos)
        return Fs().FileExists(AddBackslash(dataFolder) + AfterFirst("><", stored));
    if (stored.find(':') != std::string_view::npos) return Fs().FileExists(stored);
    // A relative name is tried first below the data folder's drive root, which is the form
    // ScmdStored writes, then below the data folder itself.
    const std::string root = DriveRootOf(dataFolder);
    if (!root.empty() && Fs().FileExists(root + std::string(stored))) return true;
    return !dataFolder.empty() && Fs().FileExists(AddBackslash(dataFolder) + std::string(stored));
}

}  // namespace vpk
