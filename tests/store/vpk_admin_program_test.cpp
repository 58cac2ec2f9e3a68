// The administration tool's console form, run as the built program.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/profile_file.h"
#include "store/admin_lock.h"
#include "support/test_support.h"

namespace vpk {
namespace {

// The text the tests expect in the "passw" entry once the password "abc" has been set; the steps
// below compare the entry with it after each run.
constexpr std::string_view kDigestOfAbc = "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D";

// Each test constructs its own fixture, so dir_ and the settings path inside it are set up anew
// for every test and no password or switch carries over.
class VpkAdminProgramTest : public ::testing::Test {
  protected:
    // Runs vpk_admin with `args` on the test's settings file, `answers` piped to standard input; without a
    // display, as on a server (with one and no arguments it would open its window).
    int Run(const std::string& args, const std::string& answers, std::string* output = nullptr) {
        std::string out;
        // The answers are spliced into a single-quoted printf format, so the "\\n" in the C++
        // literals reaches printf as backslash-n and becomes a newline; env -u drops the three
        // display variables so the program takes its console form.
        const int status =
            test::RunShell("printf '" + answers + "' | env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                               Program() + " " + args + " --ini " + ini_,
                           &out);
        // The caller's string is overwritten only when a pointer is given; the status is what the
        // tests compare with 0, 1 and 2.
        if (output) *output = out;
        return status;
    }
    std::string Program() const { return test::InstallDir() + "/vpk_admin"; }
    // Reads the entry straight from the file rather than asking the program, so each check sees
    // what was actually written.
    std::string Stored() const { return profile::ReadString(ini_, "admini", "passw"); }

    test::TempDir dir_;
    std::string ini_ = dir_ / "vortipak.ini";
};

// The steps share one settings file and run in order, each on the state the previous one left; the
// third step is the first to store a password.
TEST_F(VpkAdminProgramTest, PasswordLifecycle) {
    struct Step {
        const char* args;
        const char* answers;
        int status;
        std::string_view storedAfter;
        const char* says;
    };
    // Before a password is stored, only the new one is asked for; "ABC" on the --set step shows
    // the check tells case apart, and the last step must leave kNoAdminPasswordDigest in "passw".
    const Step steps[] = {
        {"--password", "abc\\nabd\\n", 1, "", "differ"},
        {"--password", "\\n\\n", 1, "", "empty password is refused"},
        {"--password", "abc\\nabc\\n", 0, kDigestOfAbc, "is set"},
        // From now on the current password is asked first.
        {"--password", "ab\\nnew\\nnew\\n", 1, kDigestOfAbc, "wrong administrator password"},
        {"--clear-password", "\\n", 1, kDigestOfAbc, "wrong administrator password"},
        {"--clear-password", "", 1, kDigestOfAbc, "no password given"},
        {"--set f=0", "ABC\\n", 1, kDigestOfAbc, "wrong administrator password"},
        {"--clear-password", "abc\\n", 0, kNoAdminPasswordDigest, "removed"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.args) + " <- " + step.answers);
        std::string output;
        EXPECT_EQ(Run(step.args, step.answers, &output), step.status);
        EXPECT_NE(output.find(step.says), std::string::npos) << output;
        EXPECT_EQ(Stored(), step.storedAfter);
        // Only the --set step could write "f", so an empty value after every step shows that its
        // refused password wrote nothing.
        EXPECT_EQ(profile::ReadString(ini_, "admini", "f"), "");  // the wrong password wrote no switch
    }
}

TEST_F(VpkAdminProgramTest, SwitchesWrittenReadBackAndShow) {
    ASSERT_EQ(Run("--password", "abc\\nabc\\n"), 0);
    std::string output;
    ASSERT_EQ(Run("--set e=0 f=0 c=0 a=0 d=0 n=0 z=0 r=0 l=0 o=0 s=0", "abc\\n", &output), 0) << output;
    // Read back through AdminLock rather than as raw text, so the values written are the ones the
    // lock reads as forbidding.
    for (char key : kAdminSwitches) EXPECT_FALSE(AdminLock(ini_).Allows(key)) << key;
    ASSERT_EQ(Run("--set r=1 s=1", "abc\\n"), 0);
    // Only r and s are named in the second --set, so the other switches must keep the 0 the first
    // --set wrote: a partial --set changes just the keys it names.
    for (char key : kAdminSwitches) EXPECT_EQ(AdminLock(ini_).Allows(key), key == 'r' || key == 's') << key;

    // A password is set, yet --show succeeds with no input at all, so it must not read any answer.
    ASSERT_EQ(Run("--show", "", &output), 0);  // shows without asking
    EXPECT_NE(output.find("Administrator password: set"), std::string::npos) << output;
    EXPECT_NE(output.find("  f=0  formatting disks"), std::string::npos) << output;
    EXPECT_NE(output.find("  r=1  splitting files"), std::string::npos) << output;
    EXPECT_NE(output.find("convenience lock"), std::string::npos) << output;
    EXPECT_EQ(output.find("Current administrator password"), std::string::npos) << output;  // no prompt
}

// Exit status 2 is the usage error: no arguments, --set without pairs, a value other than 0 or 1,
// an unknown or repeated key, a pair without '=', a two-letter key, extra words after --password,
// --clear-password or --show, and --unlock.
TEST_F(VpkAdminProgramTest, UsageErrorsAskNothingAndWriteNothing) {
    const char* usages[] = {"",           "--set",          "--set f=2",
                            "--set x=0",  "--set f=0 f=1",  "--set f0",
                            "--set ff=0", "--password abc", "--clear-password abc",
                            "--show f=0", "--unlock"};
    for (const char* args : usages) {
        SCOPED_TRACE(args);
        std::string output;
        // Answers are supplied so that a program that did prompt would read them and go on; the
        // checks below then catch that it asked or wrote.
        EXPECT_EQ(Run(args, "abc\\nabc\\nabc\\n", &output), 2);
        EXPECT_EQ(output.find("password: "), std::string::npos) << output;
        // The file did not exist before the run, so its absence shows nothing was written.
        EXPECT_FALSE(test::HostExists(ini_));
    }
}

TEST_F(VpkAdminProgramTest, RefusedWriteSaysSoAndChangesNothing) {
    // No "passw" entry is written, so --set asks for nothing and the empty input is enough; mode
    // 0444 then makes the write itself fail.
    test::WriteHostFile(ini_, "[admini]\nf=1\n");
    ::chmod(ini_.c_str(), 0444);
    std::string output;
    EXPECT_EQ(Run("--set f=0", "", &output), 1);
    EXPECT_NE(output.find("nothing changed"), std::string::npos) << output;
    EXPECT_EQ(test::ReadHostFile(ini_), "[admini]\nf=1\n");
}

// Reads from the terminal's master side until `wanted` has come, or the child has closed it.
std::string ReadUntil(int master, std::string_view wanted, std::string& all) {
    // A 20-second deadline stops the test from hanging when the text never comes; `all`
    // accumulates across calls, so text seen in an earlier call also satisfies `wanted`.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[256];
    while (all.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd pfd{master, POLLIN, 0};
        // A 200 ms timeout lets the loop recheck the deadline and `all`; the read below runs only
        // once poll reports data.
        if (::poll(&pfd, 1, 200) <= 0) continue;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the child has ended
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
}

// forkpty gives the child a real terminal, so the program turns echo off while reading; everything
// the terminal shows goes into `seen`, and the typed secret must not be in it.
TEST_F(VpkAdminProgramTest, OnATerminalTheTypedPasswordIsNotEchoed) {
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // In the child, execl replaces the process; _exit(127) runs only if it fails, and _exit skips
    // the forked copy's gtest exit handlers.
    if (child == 0) {
        const std::string program = Program();
        ::execl(program.c_str(), program.c_str(), "--password", "--ini", ini_.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    ReadUntil(master, "New administrator password: ", seen);
    // Eight bytes: the seven characters of the password and the newline that ends the line.
    ASSERT_EQ(::write(master, "Se-cr3t\n", 8), 8);
    ReadUntil(master, "Type it again: ", seen);
    ASSERT_EQ(::write(master, "Se-cr3t\n", 8), 8);
    ReadUntil(master, "password is set", seen);
    // Read on the master side after the success message, these are the modes the program left on
    // the terminal it shares with the child.
    struct termios after {};
    const bool gotModes = ::tcgetattr(master, &after) == 0;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms so the exit status can be collected without blocking past the deadline.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);  // stuck waiting for input it will never get
            ::waitpid(child, &status, 0);
            break;
        }
        ::usleep(20000);
    }
    // "\x01" never appears in the output, so this drains whatever is left until the child closes
    // the terminal or the deadline passes.
    ReadUntil(master, "\x01", seen);  // whatever is left
    ::close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    // With echo on, the terminal would have copied the typed characters back to the master side
    // into `seen`.
    EXPECT_EQ(seen.find("Se-cr3t"), std::string::npos) << seen;
    EXPECT_NE(seen.find("password is set"), std::string::npos) << seen;
    if (gotModes) {
        EXPECT_TRUE(after.c_lflag & ECHO);  // the terminal has its echo back
    }
    EXPECT_EQ(Stored(), PasswordDigestText("Se-cr3t"));
}

}  // namespace
}  // namespace vpk
