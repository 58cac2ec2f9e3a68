#pragma once
// Formatting a removable drive of the drive table. A drive whose root is a plain folder (a simulated
// medium) is emptied, its label kept; a root that is the mount point of a real device is handed to the
// desktop's disk tool. Only the drive asked for is ever touched, and only a removable one.
#include <optional>

namespace vpk {

class ProgramLauncher;

enum class FormatOutcome {
    Emptied,       // the medium reads back empty
    DiskTool,      // a real device: the disk tool was started with it
    NotRemovable,  // not a removable drive of the table: nothing done
    NoDisk,        // no medium in the drive
    Failed,        // something stayed, or the disk tool could not start
};

// Whether letter is a removable drive of the drive table (the format commands are offered only then).
bool FormatOffered(char letter);
// The second removable drive, the "ZIP drive": the first of C..Z the table marks removable.
std::optional<char> ZipDriveLetter();
// Formats letter (the caller asked the user first).
FormatOutcome FormatDrive(char letter, ProgramLauncher& launcher);

}  // namespace vpk
