/*
 * Reads a query file into a QueryFileContent, starting from a reader's defaults and adjusting
 * destination, icon and "runfile" for that reader, and writes back what the wizard edits. WriteVPK
 * checks every long text before anything is written. It then writes either into the existing file
 * or into a temporary file renamed over it, and updates the schedule list of the settings file
 * only once the query file is written.
 */
#include "model/query_file.h"

#include "model/path_routines.h"
#include "model/profile_section.h"
#include "model/query_keys.h"
#include "model/query_schedule_list.h"
#include "model/text_fields.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "platform/profile_file.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

// Keys are taken in the order ReadKeys gives and their names dropped; empty values are skipped, so
// a list with gaps in its numbering comes back dense.
std::vector<std::string> ReadEntryList(std::string_view path, std::string_view section) {
    std::vector<std::string> entries;
    for (const std::string& key : profile::ReadKeys(path, section)) {
        std::string value = profile::ReadString(path, section, key);
        if (!value.empty()) entries.push_back(std::move(value));
    }
    return entries;
}

}  // namespace

QueryFileContent ReadVpk(std::string_view path, QueryReader reader, std::string_view settingsFile,
                         const QueryTexts& texts) {
    const std::string file(path);
    QueryFileContent content;
    QueryRecord& q = content.query;
    // Defaults come first, so each key read below that is missing keeps the reader's default.
    q = DefaultQuery(reader, texts);
    if (reader == QueryReader::Wizard) q.arch = "SansNom";
    ReadSharedQueryKeys(ProfileSection(file, "divers"), reader, q);
    q.scheduleLine = ProfileSection(file, "RunService").Text("1");
    if (reader == QueryReader::Backup) {
        q.dest = UpperCase(q.dest);
    } else {
        q.dest = q.dest.empty() ? WizardDestinationDefault(std::string(settingsFile)) : AddBackslash(q.dest);
        // An icon file named without its folder belongs to the program folder.
        const bool relative = q.iconame.find(":\\") == std::string::npos;
        // Any icon file that is not found, relative or absolute, falls back to icones.dll in the
        // program folder.
        if (q.iconame.empty() || !Fs().FileExists(relative ? ProgramFolder() + q.iconame : q.iconame))
            q.iconame = ProgramFolder() + "icones.dll";
        // The wizard's stored "runfile" flag is replaced here: it is set only when "scmd" names a
        // file that exists now.
        q.runfile = !q.scmd.empty() && Fs().FileExists(q.scmd);
    }
    content.includes = ReadEntryList(file, "add");
    content.excludes = ReadEntryList(file, "exc");
    const ProfileSection application(file, "application");
    content.applicationName = application.Text("NameExeVpk");
    content.applicationFolder = application.Text("PatchExeVpk");
    content.runBeforeAdd = ProfileSection(file, "RunBeforeAdd").Text("ToRun");
    content.runBeforeDel = ProfileSection(file, "RunBeforeDel").Text("ToDel");
    return content;
}

namespace {

void WriteVpkKeys(const std::string& file, const QueryFileContent& content, bool withApplication) {
    const QueryRecord& q = content.query;
    // A value that would come back cut is refused before anything is written.
    const ProfileSection add(file, "add"), exc(file, "exc"), divers(file, "divers");
    for (const std::string& entry : content.includes) add.RequireReadable("entry", entry);
    for (const std::string& entry : content.excludes) exc.RequireReadable("entry", entry);
    // The pairs refer to the record's own strings; flags and numbers are not checked, as their
    // decimal text stays short.
    for (const auto& [key, value] : {std::pair<const char*, const std::string&>{"arch", q.arch},
                                     {"dest", q.dest},
                                     {"note", q.note},
                                     {"smsg", q.smsg},
                                     {"stitre", q.stitre},
                                     {"iconame", q.iconame},
                                     {"spath", q.spath},
                                     {"scmd", q.scmd}})
        divers.RequireReadable(key, value);
    ProfileSection(file, "RunService").RequireReadable("1", q.scheduleLine);
    // The whole query is one replacement of the file: all of it or, when refused, none.
    profile::Update(file, [&](profile::Changes& c) {
        // Erasing first drops entries beyond the new list's length: a list shrunk from 5 to 3
        // entries would otherwise keep keys "4" and "5".
        c.EraseSection("add");
        c.EraseSection("exc");
        const SectionChanges addList(c, "add"), excList(c, "exc"), s(c, "divers");
        for (std::size_t i = 0; i < content.includes.size(); ++i)
            addList.WriteText(std::to_string(i + 1), content.includes[i]);
        for (std::size_t i = 0; i < content.excludes.size(); ++i)
            excList.WriteText(std::to_string(i + 1), content.excludes[i]);
        s.WriteText("arch", q.arch);
        s.WriteText("dest", q.dest);
        s.WriteFlag("sfx", q.sfx);
        s.WriteFlag("date", q.date);
        WriteArchiveOptions(s, q);
        WriteSelfExtractorOptions(s, q);
        s.WriteFlag("runfile", q.runfile);
        s.WriteFlag("autorun", q.autorun);
        s.WriteFlag("chglst", q.chglst);
        const SectionChanges schedule(c, "RunService");
        if (!q.scheduleLine.empty())
            schedule.WriteText("1", q.scheduleLine);
        else
            schedule.DeleteKey("1");
        s.WriteText("spath", q.spath);
        // With "runfile" cleared no "scmd" is written; in Update mode an earlier "scmd" key stays
        // in the file, since "divers" is not erased.
        if (q.runfile) s.WriteText("scmd", q.scmd);
        WriteCipherKey(s, q);
        // Only a new file carries the application keys, and only when one of them is set; Update
        // leaves the existing ones alone.
        if (withApplication && (!content.applicationName.empty() || !content.applicationFolder.empty())) {
            const SectionChanges application(c, "application");
            application.WriteText("NameExeVpk", content.applicationName);
            application.WriteText("PatchExeVpk", content.applicationFolder);
        }
    });
}

}  // namespace

void WriteVPK(std::string_view path, const QueryFileContent& content, std::string_view settingsFile,
              VpkWrite mode) {
    const std::string file(path);
    if (mode == VpkWrite::Update) {
        WriteVpkKeys(file, content, false);
    } else {
        const std::string folder = DirOf(Fs().FullPath(file));
        const std::string temp = Fs().TempFileName(folder, "vpk");
        // An empty name means no temporary file could be made in the target's folder.
        if (temp.empty()) throw PlatformError("cannot write to \"" + file + "\"");
        try {
            WriteVpkKeys(temp, content, true);
        } catch (...) {
            Fs().DeleteFile(temp);
            throw;
        }
        if (!Fs().RenameFile(temp, file)) {
            Fs().DeleteFile(temp);
            throw PlatformError("cannot write to \"" + file + "\"");
        }
    }
    // Reached only after the file was written: a raised error skips the schedule-list update.
    UpdateQueryScheduleList(settingsFile, file, content.query.scheduleLine);
}

void WriteApplicationFolder(std::string_view path, std::string_view folder) {
    // A single key through ProfileSection: an unchanged folder does not rewrite the file.
    ProfileSection(std::string(path), "application").WriteText("PatchExeVpk", folder);
}

bool DeleteQueryFile(std::string_view path) {
    return Fs().DeleteFile(path);
}

}  // namespace vpk
