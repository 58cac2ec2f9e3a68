// The vpk_run program itself on a temporary installation: --list on the documented example lines,
// one instance per program folder (a second start asks the first to reload), --quit, --once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/profile_file.h"
#include "scheduler/instance_lock.h"
#include "tests/support/test_support.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;

class VpkRunProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HostExists(InstallDir() + "/vpk_run")) GTEST_SKIP() << "vpk_run not built";
        fs::copy_file(InstallDir() + "/vpk_run", Prog() + "/vpk_run");
        Set("general", "automate", "1");
        const std::pair<const char*, const char*> queries[] = {
            {"3", "A T J= LMMJVSD P 20:30             NN 3"},
            {"12", "A M J= 44 mois P 08:05             NN 12"},
            {"7", "  T J= LMMJVSD P 00:00             NN 7"},
        };
        for (const auto& [number, line] : queries) {
            Set(number, "data", "C:\\data\\");
            Set("RunService", number, line);
        }
        Set("RunServiceVpk", "n0", "A S J= L  J  D R 00:01 23:59 00:15 RW C:\\VPK\\Vpk\\Travail.vpk");
        WriteHostFile(install_.DriveHost('C') + "/VPK/Vpk/Travail.vpk", "[divers]\n");
    }
    void TearDown() override {
        if (daemon_ > 0) {
            ::kill(daemon_, SIGKILL);
        }
    }
    std::string Prog() const { return install_.ProgramHost(); }
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        profile::WriteString(Prog() + "/vortipak.ini", section, key, value);
    }
    // Runs vpk_run without a desktop (so it stays headless), in the Paris zone.
    int Run(const std::string& arguments, std::string* output, const std::string& prefix = "") {
        return RunShell("cd '" + Prog() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS " +
                            "TZ=Europe/Paris " + prefix + "./vpk_run " + arguments + " 2>&1",
                        output);
    }
    bool WaitFor(bool running) {
        for (int i = 0; i < 200; ++i) {
            if ((RunningSchedulerPid(Prog()) > 0) == running) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    TestInstallation install_;
    pid_t daemon_ = 0;
};

TEST_F(VpkRunProgram, ListPrintsTheNextTimesOfTheExampleLines) {
    if (!ToolAvailable("faketime")) GTEST_SKIP() << "faketime not installed";
    std::string out;
    // faketime preloads itself ahead of the sanitizer runtime of a sanitizer build: let that pass.
    ASSERT_EQ(Run("--list", &out, "ASAN_OPTIONS=verify_asan_link_order=0 faketime '2026-03-17 10:30:00' "), 0)
        << out;
    for (const char* wanted :
         {"query 3 (RunService 3): every day at 20:30\n    next: 2026-03-17 20:30",
          "query 12 (RunService 12): last Sunday of the month at 08:05\n    next: 2026-03-29 08:05",
          "next: never (inactive)", "Travail.vpk (RunServiceVpk n0)",
          "background, wait\n    next: 2026-03-19 00:01"}) {
        EXPECT_NE(out.find(wanted), std::string::npos) << "missing: " << wanted << "\n" << out;
    }
}

TEST_F(VpkRunProgram, OneInstancePerProgramFolderReloadAndQuit) {
    std::string out;
    // Resident, headless: started in the background by the shell, its pid read from the lock.
    ASSERT_EQ(Run("> /dev/null 2>&1 &", &out), 0) << out;
    ASSERT_TRUE(WaitFor(true));
    daemon_ = RunningSchedulerPid(Prog());
    ASSERT_EQ(Run("", &out), 0) << out;
    EXPECT_NE(out.find("asked the running scheduler (pid " + std::to_string(daemon_) +
                       ") to read the schedule again"),
              std::string::npos)
        << out;
    EXPECT_EQ(RunningSchedulerPid(Prog()), daemon_);
    ASSERT_EQ(Run("--once", &out), 0) << out;
    EXPECT_NE(out.find("already runs the schedule"), std::string::npos) << out;
    ASSERT_EQ(Run("--list", &out), 0) << out;
    EXPECT_NE(out.find("scheduler running (pid " + std::to_string(daemon_) + ")"), std::string::npos) << out;

    ASSERT_EQ(Run("--quit", &out), 0) << out;
    EXPECT_NE(out.find("closed"), std::string::npos) << out;
    EXPECT_TRUE(WaitFor(false));
    daemon_ = 0;
    ASSERT_EQ(Run("--quit", &out), 0) << out;
    EXPECT_NE(out.find("no scheduler runs"), std::string::npos) << out;
    // The reload request was read: the schedule was read twice.
    const std::string log = ReadHostFile(Prog() + "/vpk_run.log");
    EXPECT_NE(log.find("schedule read"), log.rfind("schedule read")) << log;

    // Automation and tray off: nothing to do, it does not stay.
    Set("general", "automate", "0");
    ASSERT_EQ(Run("", &out), 0) << out;
    EXPECT_NE(out.find("nothing to run"), std::string::npos) << out;
    EXPECT_EQ(RunningSchedulerPid(Prog()), 0);

    EXPECT_EQ(Run("--bogus", &out), 2);
}

}  // namespace
}  // namespace vpk::test
