#pragma once
// The schedule lines of a program folder, read from its settings file: "RunService" keys "1".."151"
// (numbered queries) and every key of "RunServiceVpk" (query files), with the switches "general"
// "automate" and "tray". Each line comes with whether it runs and, when not, why.
#include <string>
#include <vector>

#include "model/schedule_line.h"

namespace vpk {

enum class LineStatus {
    Runnable,
    Inactive,     // written without "A": kept, never run, not a fault
    NotRunnable,  // damaged, can never run, or names a free query or a missing file
};

struct ScheduledLine {
    std::string source;  // "RunService 3", "RunServiceVpk n0"
    std::string target;  // what vortipak is given: "3" or the virtual path of the query file
    std::string line;    // as stored
    ScheduleSettings settings;
    LineStatus status = LineStatus::NotRunnable;
    std::string problem;             // why it does not run (NotRunnable only)
    std::vector<std::string> notes;  // for the log: a key that wins over the target, a duplicate
};

struct ScheduleTable {
    bool automate = true;
    bool tray = false;
    std::vector<ScheduledLine> lines;
};

// settingsFile: virtual or host path of vortipak.ini.
ScheduleTable ReadScheduleTable(const std::string& settingsFile);

// "query 3", "query file C:\VPK\Vpk\x.vpk"
std::string TargetLabel(const std::string& target);

}  // namespace vpk
