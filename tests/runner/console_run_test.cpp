// The vortipak program itself, as a scheduler or cron starts it: no window, exit status, and a run
// killed in the middle of the archive step.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "console_fixture.h"
#include "model/query_file.h"
#include "runner/archive_verifier.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;

class ConsoleRunTest : public ConsoleFixture {
  protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        if (IsSkipped()) return;
        TestTree(C("data"), {{"a.txt", "alpha"}, {"b/c.txt", "gamma"}});
        Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    }

    bool Valid(const std::string& host) const { return VerifyArchive(host, InstallDir(), "", 1).ok; }
};

TEST_F(ConsoleRunTest, AFreshInstallationSavesAndRunsAQueryFileInItsVpkFolder) {
    // Shipped empty with the installation, and made by the program when a copy lacks it.
    ASSERT_TRUE(fs::is_directory(InstallDir() + "/Vpk"));
    EXPECT_TRUE(fs::is_empty(InstallDir() + "/Vpk"));
    const std::string folder = install_.ProgramHost() + "/Vpk";
    fs::remove_all(folder);
    EXPECT_EQ(RunProgram({"nothing"}), 2);
    ASSERT_TRUE(fs::is_directory(folder));
    // Saved there as the wizard saves it, then run by its full virtual path.
    QueryFileContent content;
    content.query.arch = "Nightly";
    content.query.dest = "C:\\nightly\\";
    content.includes = {"C:\\data\\*.*<>01"};
    WriteVPK(Prog() + "Vpk\\nightly.vpk", content, Prog() + "vortipak.ini");
    ASSERT_TRUE(HostExists(folder + "/nightly.vpk"));
    EXPECT_EQ(RunProgram({Prog() + "VPK\\nightly.vpk", "/min"}), 0) << Output();
    // The destination folder is made as the runs make it, upper case.
    ASSERT_TRUE(fs::is_directory(C("NIGHTLY"))) << Output();
    ASSERT_EQ(std::distance(fs::directory_iterator(C("NIGHTLY")), fs::directory_iterator()), 1);
    EXPECT_TRUE(Valid(fs::directory_iterator(C("NIGHTLY"))->path().string()));
}

TEST_F(ConsoleRunTest, ExitStatusFollowsTheReport) {
    EXPECT_EQ(RunProgram({"1", "/min"}), 0) << Output();
    EXPECT_NE(Output().find(Text("000531")), std::string::npos) << Output();
    // The program runs on the real clock: whatever today's prefix, one checked archive is there.
    ASSERT_EQ(std::distance(fs::directory_iterator(C("SAVE")), fs::directory_iterator()), 1);
    EXPECT_TRUE(Valid(fs::directory_iterator(C("SAVE"))->path().string()));

    Query("2", "C:\\missing\\", "C:\\save\\", "None");
    EXPECT_EQ(RunProgram({"2"}), 1) << Output();
    EXPECT_NE(Output().find(Text("000044")), std::string::npos) << Output();

    EXPECT_EQ(RunProgram({"_REST_A"}), 2);
    EXPECT_EQ(RunProgram({"nothing"}), 2);
}

TEST_F(ConsoleRunTest, WithoutATerminalQuestionsTakeTheSafeAnswer) {
    install_.AddDrive('B', "removable", 1457664, false);  // no disk in B:
    Setting("1", "dest", "B:\\");
    // Asked for a disk, cancelled: saved on C:\ instead, which is not what the query says.
    EXPECT_EQ(RunProgram({"1"}), 3) << Output();
    const std::string log = ReadHostFile(install_.ProgramHost() + "/VPKLogrun.txt");
    EXPECT_NE(log.find(Text("020033")), std::string::npos);
    bool onC = false;
    for (const auto& e : fs::directory_iterator(install_.DriveHost('C')))
        onC |= e.path().filename().string().ends_with("Docs.zip") && Valid(e.path().string());
    EXPECT_TRUE(onC);
}

TEST_F(ConsoleRunTest, KilledDuringTheArchiveStepLosesNothing) {
    ASSERT_EQ(RunProgram({"1"}), 0) << Output();
    std::string dest;
    for (const auto& e : fs::directory_iterator(C("SAVE"))) dest = e.path().string();
    const std::string staging = install_.ProgramHost() + "/Sas_Zip/Docs.zip";
    ASSERT_TRUE(Valid(dest) && Valid(staging));

    // Enough new data that the archive step is caught while it writes its temporary archive.
    std::mt19937 random(3);
    for (int i = 0; i < 12; ++i) {
        std::string noise(1 << 20, '\0');
        for (auto& c : noise) c = static_cast<char>(random() % 64 + 32);
        WriteHostFile(C("data/big" + std::to_string(i) + ".txt"), noise);
    }
    Setting("1", "level", "9");
    const pid_t pid = Spawn({"1"});
    bool caught = false;
    for (int i = 0; i < 4000 && !caught; ++i) {
        for (const auto& e : fs::directory_iterator(install_.ProgramHost() + "/Sas_Zip"))
            if (e.path().extension() == ".tmp") caught = true;
        if (!caught) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(caught) << "the archive step ended before it could be interrupted";
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(Valid(dest));
    EXPECT_TRUE(Valid(staging));
    EXPECT_EQ(RunProgram({"1"}), 0) << Output();
    for (const auto& e : fs::directory_iterator(install_.ProgramHost() + "/Sas_Zip"))
        EXPECT_NE(e.path().extension(), ".tmp") << "left over: " << e.path();
    EXPECT_TRUE(Valid(dest));
}

TEST_F(ConsoleRunTest, LinksAndPipesInTheSourceAreStoredAsLinksOrNamedAndSkipped) {
    // Before, the pipe blocked the run for ever in its open and the links were followed.
    ASSERT_EQ(::mkfifo(C("data/pipe").c_str(), 0644), 0);
    fs::create_symlink("a.txt", C("data/link"));
    fs::create_symlink("..", C("data/b/up"));
    fs::create_directories(C("data/empty"));
    ::chmod(C("data/a.txt").c_str(), 0600);
    const pid_t pid = Spawn({"1", "/min"});
    int status = -1;
    for (int i = 0; i < 600 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the run hung: " << Output();
    }
    EXPECT_EQ(WEXITSTATUS(status), 3) << "completed, a file skipped: " << Output();
    EXPECT_NE(RunLog().find("pipe"), std::string::npos) << RunLog();
    std::string archive;
    for (const auto& e : fs::directory_iterator(C("SAVE"))) archive = e.path().string();
    ASSERT_TRUE(Valid(archive));
    const std::string out = install_.Root() + "/restored";
    ASSERT_EQ(RunShell(InstallDir() + "/vpkcli extract '" + archive + "' -d '" + out + "'"), 0);
    fs::remove(C("data/pipe"));
    std::string diff;
    EXPECT_EQ(RunShell("diff -r --no-dereference '" + C("data") + "' '" + out + "/data' 2>&1", &diff), 0)
        << diff;
    EXPECT_EQ(fs::read_symlink(out + "/data/b/up"), "..");
    EXPECT_EQ(fs::status(out + "/data/a.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace vpk::test
