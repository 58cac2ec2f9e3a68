#pragma once
// How the main window starts programs and opens documents. The commands build an argv (one element per
// argument: a query file path with blanks or quotes stays one argument) and hand it here; tests install
// a recording launcher so nothing is started for real.
#include <string>
#include <vector>

namespace vpk {

class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    // Starts argv (host form). With wait, returns once it ended (events pumped meanwhile) with its exit
    // code; without, 0 once started. -1 when it could not be started.
    virtual int Start(const std::vector<std::string>& argv, bool wait) = 0;
    // Opens a host file, folder or URL with the desktop's handler. False when nothing could open it.
    virtual bool Open(const std::string& target) = 0;
    // Opens a host file as text (the text editor the desktop prefers), never through the file's own
    // type: a query file must not start a backup here.
    virtual bool OpenAsText(const std::string& hostFile) = 0;
    // Starts a mail to address in the desktop's mail program.
    virtual bool Mail(const std::string& address) = 0;

    // The installed launcher (the system's one unless a test installed another).
    static ProgramLauncher& Current();
    static void Install(ProgramLauncher* launcher);  // nullptr: back to the system's one
};

// The system's launcher: programs through spawn, documents through xdg-open, else gio open; text files
// through the text/plain default, else the same openers; mail through xdg-email, else a mailto: URL.
class SystemLauncher : public ProgramLauncher {
  public:
    int Start(const std::vector<std::string>& argv, bool wait) override;
    bool Open(const std::string& target) override;
    bool OpenAsText(const std::string& hostFile) override;
    bool Mail(const std::string& address) override;
};

}  // namespace vpk
