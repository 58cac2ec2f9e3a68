/*
 * Reads and writes the scheduler's state file as text lines. Loading is lenient: a missing file
 * gives the empty state, unknown or damaged lines are skipped, and a later run line for a target
 * replaces an earlier one. Saving writes the whole file with one WriteFileAtomically call and
 * reports failure as false.
 */
#include "scheduler/scheduler_state.h"

#include <sstream>

#include "platform/file.h"
#include "platform/platform_error.h"

namespace vpk {

SchedulerState LoadSchedulerState(const std::string& hostPath) {
    SchedulerState state;
    std::string contents;
    if (!ReadWholeFile(hostPath, contents)) return state;
    std::istringstream in(contents);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "check") {
            fields >> state.lastCheck;
            // A damaged check value falls back to 0, which the next Tick treats as a first start.
            if (!fields) state.lastCheck = 0;
        } else if (kind == "run") {
            TargetRecord r;
            fields >> r.firstSeen >> r.lastStart >> r.lastExit >> r.lastSuccess;
            std::string target;
            // The target is the rest of the line after leading blanks, so blanks inside it are
            // kept. A record with missing numbers is dropped.
            if (!fields || !std::getline(fields >> std::ws, target) || target.empty()) continue;
            state.targets[target] = r;
        }
    }
    return state;
}

bool SaveSchedulerState(const std::string& hostPath, const SchedulerState& state) {
    std::ostringstream out;
    out << "check " << state.lastCheck << "\n";
    for (const auto& [target, r] : state.targets) {
        out << "run " << r.firstSeen << ' ' << r.lastStart << ' ' << r.lastExit << ' ' << r.lastSuccess << ' '
            << target << "\n";
    }
    try {
        WriteFileAtomically(hostPath, out.str());
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

}  // namespace vpk
