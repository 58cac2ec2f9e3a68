#pragma once
// The run-log commands of the main window: view the log (written first, so the file shows what the
// memo holds), open the file as it is, and clear it, keeping the previous file beside it.
#include <string>

namespace vpk {

class MainWindowModel;
class Runner;

class RunLogCommands {
  public:
    RunLogCommands(Runner& runner, MainWindowModel& model) : runner_(runner), model_(model) {}

    // Writes the memo to the log file (a failed write is ignored: the file as it stands is shown), then
    // opens it as text. False when nothing could open it.
    bool ViewLog();
    // Opens the log file as it stands; false when nothing could open it.
    bool OpenLogFile();
    // Asks first; on yes, keeps the file as "<log>.1", clears the memo to the system line and writes
    // it. False when the user said no.
    bool ResetLog();

    std::string HostLogFile() const;

  private:
    Runner& runner_;
    MainWindowModel& model_;
};

}  // namespace vpk
