// End of the run: the close timer, the quit sequence, eject and shutdown, purging the staging folder.
#include "model/disk_routines.h"
#include "model/setting_keys.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/profile_file.h"
#include "runner/disk_eject.h"
#include "runner/run_log_file.h"
#include "runner/runner.h"

namespace vpk {

using namespace settings::general;
using namespace settings::admini;
using settings::history::kMainDestination;

void Runner::StartCloseTimer() {
    state_.IdleSeconds = 0;
    state_.CloseTimerOn = true;
}

bool Runner::CloseTimerTimer() {
    if (!state_.CloseTimerOn) return false;
    ++state_.IdleSeconds;
    if (!state_.CbAutoClose) return false;
    const int left = timeoutSec_ - state_.IdleSeconds;
    window_.SetCaption(Text("000029") + std::to_string(left) + " s");
    if (left > 0) return false;
    state_.CloseTimerOn = false;
    return BtQuitter3DClick();
}

void Runner::WriteMemo() {
    // The memo is written back only when there is one: quitting must not create an empty memo file.
    if (!memoLoaded_ && memo_.empty()) return;
    try {
        WriteFileAtomically(paths_.memoFile, memo_);
    } catch (const PlatformError&) {
    }
}

void Runner::ApplyLogSizeLimit() {
    const int limit = settings_->Read(kLogLine);
    const auto count = window_.LogLines().size();
    if (static_cast<long long>(count) <= limit) return;
    if (!adminLock_.Allows('l')) {
        window_.SetLogLines({});
        return;
    }
    const int answer = Dialogs::Current().Ask({Button("sConfirm"),
                                               "?",
                                               {"", Text("020915") + " " + std::to_string(count)},
                                               {Button("sYes"), Button("sNo")}});
    if (answer == 1) {
        window_.SetLogLines({});
    } else {
        try {
            settings_->Write(kLogLine, limit + 500);
        } catch (const std::exception&) {
        }
    }
}

void Runner::SaveRunLog() {
    WriteMemo();
    // Such a start takes no run lock, so another start may have saved the log meanwhile: its lines are
    // kept and this start's own lines follow them.
    std::vector<std::string> lines = ReadRunLog(paths_.runLog);
    const auto& own = window_.LogLines();
    if (loadedLogLines_ < own.size()) lines.insert(lines.end(), own.begin() + loadedLogLines_, own.end());
    window_.SetLogLines(std::move(lines));
    if (!settingsDamaged_) ApplyLogSizeLimit();
    // Read here: such a start never loads the run settings.
    bool saveLog = saveLog_;
    try {
        saveLog = settings_->Read(kLog);
    } catch (const std::exception&) {
    }
    if (saveLog) WriteRunLog(paths_.runLog, window_.LogLines());
}

bool Runner::BtQuitter3DClick() {
    if (engine_->ZipBusy()) {
        const int answer = Dialogs::Current().Ask(
            {Button("sWarning"), "!", {"", Text("020910")}, {Button("sYes"), Button("sNo")}});
        if (answer == 1) {
            engine_->SetCancel(true);
            state_.CancelRequested = true;
        }
        return false;
    }
    SaveAtEnd(EndKind::Quit);
    return true;
}

void Runner::SaveAtEnd(EndKind kind) {
    // Once per process: a signal during the quit sequence must not append a second quit line.
    if (saved_) return;
    saved_ = true;
    // Each step stands alone, so one that fails never keeps the next from saving its part.
    const auto step = [](const auto& work) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vortipak: %s\n", e.what());
        }
    };
    step([&] { WriteMemo(); });
    step([&] {
        statistics_.SetFilesArchivedTotal(state_.FilesArchivedTotal);
        statistics_.Save(paths_.statisticsFile);
    });
    Log(Text("020003") + std::string(9, ' ') + DateTimeText() + Text("020021") + std::string(9, ' ') +
        Text("020003"));
    // A silent end asks nothing: the log keeps its length until the next quit.
    if (kind != EndKind::Silent && !settingsDamaged_) step([&] { ApplyLogSizeLimit(); });
    // "log" as it is now: the user may have unticked it during this run.
    step([&] {
        if (settingsDamaged_ ? saveLog_ : settings_->Read(kLog))
            WriteRunLog(paths_.runLog, window_.LogLines());
    });
    screenSaverHold_.reset();
    window_.ShowWindow(false);
    step([&] {
        if (!settingsDamaged_) settings_->SaveHistory(destinationBox_, kMainDestination);
    });
    if (kind == EndKind::Quit) EjectClose();
    quitted_ = true;
}

void Runner::EjectClose() {
    // Ejecting or shutting down after a failed backup would take away the medium or the machine the
    // user needs to see and fix what went wrong.
    if (!reported_ || !succeeded_) return;
    if (state_.CbEject) {
        const std::string folder = state_.DestFolder.empty() ? "C:\\" : state_.DestFolder;
        const char letter = static_cast<char>(std::toupper(folder[0]));
        if (Fs().TypeOfDrive(letter) == DriveType::Removable) {
            try {
                TDiskEject eject(hooks_.eject);
                eject.SetDrive(letter);
                eject.SetEjected(true);
            } catch (const EDiskEject& e) {
                // The backup is on the disk; a disk that stays in is no reason to stop quitting.
                std::fprintf(stderr, "vortipak: %s\n", e.what());
            }
        }
    }
    if (state_.CbQuitOS) hooks_.shutdown();
}

void Runner::PurgeSasZip() {
    const int answer = Dialogs::Current().Ask(
        {Button("sConfirm"), "?", {"", Text("020920")}, {Button("sYes"), Button("sNo")}});
    if (answer != 1) return;
    bool ok = true;
    FileFinder finder(paths_.stagingFolder + "*.*", kAttrAnyFile);
    FindEntry entry;
    while (finder.Next(entry)) {
        if (entry.attributes & kAttrDirectory) {
            // A folder is not ours to delete: it stays, named, and the purge is not complete.
            AddInfo(paths_.stagingFolder + entry.name + " repertoire");
            ok = false;
            continue;
        }
        if (!Fs().DeleteFile(paths_.stagingFolder + entry.name)) ok = false;
    }
    // The staging folder itself stays: the next run builds its archive there.
    Log(DateTimeText() + Text("020037") + Text(ok ? "020000" : "020001"));
}

bool Runner::StagingFolderHoldsSomething() const {
    FileFinder finder(paths_.stagingFolder + "*.*", kAttrAnyFile);
    FindEntry entry;
    return finder.Next(entry);
}

}  // namespace vpk
