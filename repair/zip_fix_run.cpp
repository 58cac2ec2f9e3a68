/*
 * Runs one ZIP repair for a window. ZipFix checks the source, the free room in the destination's
 * folder and that source and destination differ. Repair maps the source, runs TZipFix into a
 * temporary file and renames that file onto the destination only when entries were kept.
 * LogFoundFile handles each reported header and keeps the counts that ZipFix prints last.
 */
#include "repair/zip_fix_run.h"

#include <exception>

#include "platform/file.h"
#include "platform/file_system.h"
#include "repair/file_repair_sink.h"
#include "repair/format_integers.h"
#include "repair/zip_fix.h"

namespace vpk {

namespace {

// The folder of a path: "/home/a/b.zip" gives "/home/a", "C:\x.zip" gives "C:\", "/b.zip" gives
// "/" and a bare "b.zip" gives "."; separator 0 is tested first, so path[separator - 1] is never
// read before the start of the string.
std::string FolderOf(const std::string& path) {
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    // A drive root keeps its separator ("C:\\"), any other folder loses it.
    const bool root = separator == 0 || path[separator - 1] == ':';
    return path.substr(0, root ? separator + 1 : separator);
}

}  // namespace

ZipFixRun::ZipFixRun(MessageText messageText, TextEvent addLine, TextEvent showMessage)
    : messageText_(std::move(messageText)),
      addLine_(std::move(addLine)),
      showMessage_(std::move(showMessage)) {}

ZipFixRun::Outcome ZipFixRun::ZipFix(const std::string& source, const std::string& destination) {
    found_ = 0;
    accepted_ = 0;
    const auto sourceInfo = Fs().Stat(source);
    if (!sourceInfo || !Fs().FileExists(source)) return Outcome::SourceMissing;

    const std::string fullSource = Fs().FullPath(source);
    const std::string fullDestination = Fs().FullPath(destination);
    // The repaired archive needs room where it is written, which need not be the source's drive.
    const std::int64_t free = Fs().FreeBytes(FolderOf(fullDestination));
    // A negative free count skips the check.
    if (free >= 0 && static_cast<std::uint64_t>(free) < sourceInfo->size) {
        showMessage_(messageText_("000745"));
        return Outcome::NotEnoughSpace;
    }
    Outcome outcome = Outcome::Failed;
    try {
        // The refusal is thrown inside the try, so it is shown like any other error and ends as
        // Failed.
        if (Fs().SameFile(fullSource, fullDestination)) {
            // Replacing the damaged file by what could be saved of it would lose whatever another
            // attempt could still recover.
            throw EZipFix("The repaired archive cannot replace its source: " + destination);
        }
        outcome = Repair(fullSource, fullDestination);
    } catch (const std::exception& e) {
        showMessage_(e.what());
        return Outcome::Failed;
    }
    // A stopped run prints no summary; the other outcomes end with a blank line and the accepted
    // and found counts filled into the text of "000760".
    if (outcome == Outcome::Stopped) return outcome;
    addLine_("");
    addLine_(FormatIntegers(messageText_("000760"), {accepted_, found_}));
    return outcome;
}

ZipFixRun::Outcome ZipFixRun::Repair(const std::string& source, const std::string& destination) {
    stop_ = false;
    const MappedFile input(source);
    const std::string temporary = Fs().TempFileName(FolderOf(destination), "vpk");
    if (temporary.empty()) throw EZipFix("Cannot create a file in the folder of " + destination);
    try {
        File output(temporary, File::Mode::Create);
        FileRepairSink sink(output);
        TZipFix fix;
        fix.OnFileFound = [this](TZipFix&, const std::string& filename, bool ok,
                                 const std::string& rejection) { LogFoundFile(filename, ok, rejection); };
        int shown = -1;
        fix.OnProgress = [&](TZipFix&, std::uint64_t scanned, std::uint64_t total, bool& go) {
            // The percent goes out only when it changes, and shown starts at -1 so the first
            // report always does; 32 MiB scanned of 128 MiB gives 25.
            const int percent = total == 0 ? 100 : static_cast<int>(scanned * 100 / total);
            if (progress_ && percent != shown) progress_(percent);
            shown = percent;
            go = !stop_;
        };
        fix.SetInput(input.Data(), input.Size());
        fix.SetOutput(&sink);
        fix.RepairArchive();
        if (fix.Stopped() || fix.Entries().empty()) {
            output.Close();
            Fs().DeleteFile(temporary);
            return fix.Stopped() ? Outcome::Stopped : Outcome::NothingKept;
        }
        // Synced before the rename, so the destination name only ever points at written data.
        output.Sync();
        output.Close();
        if (!Fs().RenameFile(temporary, destination)) throw EZipFix("Cannot create " + destination);
    } catch (...) {
        Fs().DeleteFile(temporary);
        throw;
    }
    return Outcome::Repaired;
}

void ZipFixRun::LogFoundFile(const std::string& filename, bool fileInfoIsOk, const std::string& rejection) {
    ++found_;
    std::string line = filename.empty() ? "??filename??" : filename;
    line += '\t';
    line += messageText_(fileInfoIsOk ? "000755" : "000750");
    if (!fileInfoIsOk && !rejection.empty()) line += " (" + rejection + ")";
    if (fileInfoIsOk) ++accepted_;
    addLine_(line);
}

}  // namespace vpk
