#pragma once
// Temporary files a killed batch run leaves behind, and how the next run of the same program folder
// finds them. Only names the run system itself makes count: "vpk" + four hexadecimal digits + ".tmp"
// (the archive the zip library builds beside the staging archive, a self-extracting conversion, the copy
// written beside the destination archive). In the staging folder, which belongs to the run system, every
// such name is a leftover once the run lock is held. At a destination, which belongs to the user, only
// such names that appeared while a copy was under way: the copy is recorded in the staging folder
// ("VPKCopy.run": the destination folder, then the matching names already there) and the record is
// removed when the copy ends.
#include <string>
#include <vector>

namespace vpk {

// True for a name the run system makes for its temporary files.
bool IsRunTemporaryName(const std::string& name);

void RecordCopyUnderWay(const std::string& stagingFolder, const std::string& destFolder);
void ClearCopyUnderWay(const std::string& stagingFolder);

// Removes the leftovers of an earlier run; call only while holding the run lock. Returns the virtual
// paths removed.
std::vector<std::string> RemoveRunLeftovers(const std::string& stagingFolder);

}  // namespace vpk
