#pragma once
// Holds the screen saver and the idle lock off for as long as the object lives, through the session's
// idle inhibitor (logind), never a display-wide switch. The hold belongs to this process: it ends when
// the object goes and also when the process ends any other way (a crash, a kill), because the helper
// holding it watches a pipe only this process keeps open.
namespace vpk {

class ScreenSaverInhibitor {
  public:
    ScreenSaverInhibitor();
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;
    // False when the session offers no inhibitor (nothing is held then).
    bool Holding() const { return pid_ > 0; }
    int HelperPid() const { return pid_; }

  private:
    int pid_ = -1;
    int pipe_ = -1;  // write end; closing it ends the helper
};

}  // namespace vpk
