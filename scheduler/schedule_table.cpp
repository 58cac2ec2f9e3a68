/*
 * Builds the schedule table from the settings file: first the automate and tray flags, then the
 * numbered lines of RunService, then the query-file lines of RunServiceVpk, in the order ReadKeys
 * gives. Every line is kept, runnable or not. Lines that cannot run carry a problem text, and some
 * lines carry notes for the user.
 */
#include "scheduler/schedule_table.h"

#include "model/setting_keys.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

constexpr const char* kNumberedSection = "RunService";
constexpr const char* kListSection = "RunServiceVpk";
constexpr int kLastQuery = 151;

// "1".."151" exactly as a number is written: "007", "+5" and "wzd" are not query keys.
bool CanonicalQueryKey(const std::string& key) {
    // Allowing three digits at most keeps stoi in range, and rejecting a leading '0' rules out
    // both "0" and padded forms. Example: "151" passes, while "152" and "1000" do not.
    if (key.empty() || key.size() > 3 || key[0] == '0') return false;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
    }
    return std::stoi(key) <= kLastQuery;
}

// Two list lines name one file when their paths match without regard to case or drive letter (the
// rule the wizard uses to find a file's line).
std::string FileIdentity(const std::string& path) {
    // Example: "C:\Vpk\job.vpk" and "d:\VPK\JOB.VPK" both give "\VPK\JOB.VPK".
    return UpperCase(path.size() >= 2 && path[1] == ':' ? std::string_view(path).substr(2)
                                                        : std::string_view(path));
}

void Classify(ScheduledLine& entry) {
    const ParsedScheduleLine parsed = ParseScheduleLine(entry.line);
    // Status is set only at the end: a line that fails to parse or has a schedule problem keeps
    // its default status and gets its problem text.
    if (!parsed.Ok()) {
        entry.problem = DescribeError(parsed);
        return;
    }
    entry.settings = parsed.settings;
    // A target that is already set, as a numbered key sets it, is not overwritten by the target
    // the line names.
    if (entry.target.empty()) entry.target = parsed.target;
    if (const auto problem = FindScheduleProblem(parsed.settings)) {
        entry.problem = DescribeProblem(*problem);
        return;
    }
    entry.status = parsed.settings.active ? LineStatus::Runnable : LineStatus::Inactive;
}

}  // namespace

std::string TargetLabel(const std::string& target) {
    return CanonicalQueryKey(target) ? "query " + target : "query file " + target;
}

ScheduleTable ReadScheduleTable(const std::string& ini) {
    ScheduleTable table;
    table.automate =
        profile::ReadFlag(ini, settings::general::kAutomate.section, settings::general::kAutomate.key,
                          settings::general::kAutomate.defaultValue);
    table.tray = profile::ReadFlag(ini, settings::general::kTray.section, settings::general::kTray.key,
                                   settings::general::kTray.defaultValue);

    for (const std::string& key : profile::ReadKeys(ini, kNumberedSection)) {
        if (!CanonicalQueryKey(key)) continue;  // "wzd" and the like belong to the wizard
        ScheduledLine entry;
        entry.source = std::string(kNumberedSection) + " " + key;
        entry.line = profile::ReadString(ini, kNumberedSection, key);
        entry.target = key;  // the key wins over what the line names
        Classify(entry);
        // The line is parsed a second time here to compare the target it names with the key, which
        // Classify does not report.
        const ParsedScheduleLine parsed = ParseScheduleLine(entry.line);
        if (parsed.Ok() && parsed.target != key) {
            entry.notes.push_back(entry.source + " names \"" + parsed.target + "\"; query " + key +
                                  " is run");
        }
        // A query counts as existing only when its own section has a non-empty data value.
        if (entry.status != LineStatus::NotRunnable && profile::ReadString(ini, key, "data").empty()) {
            entry.status = LineStatus::NotRunnable;
            entry.problem = "query " + key + " does not exist (no source folder)";
        }
        table.lines.push_back(std::move(entry));
    }

    std::vector<std::pair<std::string, std::string>> seenFiles;  // identity, source
    for (const std::string& key : profile::ReadKeys(ini, kListSection)) {
        ScheduledLine entry;
        entry.source = std::string(kListSection) + " " + key;
        entry.line = profile::ReadString(ini, kListSection, key);
        Classify(entry);
        if (!entry.target.empty() && entry.status != LineStatus::NotRunnable) {
            const std::string id = FileIdentity(entry.target);
            // The first line for a file wins and each later one is refused, so one due time does
            // not start the same file twice.
            for (const auto& [seen, source] : seenFiles) {
                if (seen != id) continue;
                entry.status = LineStatus::NotRunnable;
                entry.problem = "the same query file as " + source;
                entry.notes.push_back(entry.source + " duplicates " + source + ": it runs once per due time");
                break;
            }
            if (entry.status != LineStatus::NotRunnable) {
                // The file is recorded before the existence check, so a second line for a missing
                // file is still reported as a duplicate.
                seenFiles.emplace_back(id, entry.source);
                if (!Fs().FileExists(entry.target)) {
                    entry.status = LineStatus::NotRunnable;
                    entry.problem = "the query file does not exist";
                }
            }
        }
        table.lines.push_back(std::move(entry));
    }
    return table;
}

}  // namespace vpk
