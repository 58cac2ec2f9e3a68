#pragma once
// Starting one backup run and following it to its end. The scheduler holds at most one run at a time.
#include <optional>
#include <string>
#include <vector>

namespace vpk {

class RunLauncher {
  public:
    virtual ~RunLauncher() = default;
    // Starts argv (argv[0] an executable path; never through a shell). False with a reason when it
    // could not be started. Only called while no run is active.
    virtual bool Start(const std::vector<std::string>& argv, std::string& error) = 0;
    // The exit status once the active run has ended (-1 when it was killed by a signal), nullopt while
    // it runs. Called repeatedly; reports an end exactly once.
    virtual std::optional<int> Poll() = 0;
};

// Runs the program with stdin from /dev/null, stdout and stderr appended to outputFile, the working
// folder set to workFolder, default signal handling and an empty signal mask (whatever the scheduler
// blocks for itself).
class ProcessLauncher : public RunLauncher {
  public:
    ProcessLauncher(std::string outputFile, std::string workFolder);
    ~ProcessLauncher() override;
    bool Start(const std::vector<std::string>& argv, std::string& error) override;
    std::optional<int> Poll() override;

  private:
    std::string outputFile_, workFolder_;
    int pid_ = -1;
};

}  // namespace vpk
