#pragma once
// The vortipak program itself, as a scheduler or cron starts it: a copy of the built program and zip
// libraries in the temporary installation, started without a display and without a terminal.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runner_fixture.h"

namespace vpk::test {

class ConsoleFixture : public RunnerFixture {
  protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        if (IsSkipped()) return;
        if (!CopyBackupProgram()) GTEST_SKIP() << "vortipak not built";
    }

    // Starts the installed program with stdin from /dev/null (no terminal), output to a file. env holds
    // NAME=value pairs to set (an empty value unsets the variable).
    pid_t Spawn(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
        const std::string exe = install_.ProgramHost() + "/vortipak";
        const std::string out = install_.Root() + "/out.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (::chdir(install_.ProgramHost().c_str()) != 0) ::_exit(126);
            // Console mode is what these tests are about, whatever display the test itself has.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
            for (const auto& [name, value] : env) {
                if (value.empty()) {
                    ::unsetenv(name.c_str());
                } else {
                    ::setenv(name.c_str(), value.c_str(), 1);
                }
            }
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }
    static int Exit(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int RunProgram(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env = {}) {
        return Exit(Spawn(args, env));
    }
    std::string Output() const { return ReadHostFile(install_.Root() + "/out.txt"); }
    std::string RunLog() const {
        const std::string log = install_.ProgramHost() + "/VPKLogrun.txt";
        return HostExists(log) ? ReadHostFile(log) : std::string();
    }
};

}  // namespace vpk::test
