// A batch run whose archive does not fit its removable disk: the user chooses to split, the pieces land
// on successive disks, and the restore program copied to the first disk, run from it on its own, gives
// the archive back byte for byte, asking for each disk in turn.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "runner_fixture.h"
#include "split/cut_session.h"

extern char** environ;

namespace vpk::test {
namespace {

namespace fs = std::filesystem;

// The disk drive B: at <root>/b; a disk taken out is kept at <root>/disk-N.
class DiskDrive : public ScriptedDialogs {
  public:
    DiskDrive(std::string root, std::vector<std::string> diskRequests)
        : root_(std::move(root)), diskRequests_(std::move(diskRequests)) {}
    int Ask(const DialogRequest& request) override {
        bool diskRequest = false;
        for (const auto& text : diskRequests_)
            diskRequest = diskRequest || (!request.lines.empty() && request.lines[0].rfind(text, 0) == 0);
        if (!diskRequest) return ScriptedDialogs::Ask(request);
        ++requests;
        TakeOut();
        fs::create_directories(Drive());
        QueueAnswer(1);
        return ScriptedDialogs::Ask(request);
    }
    std::string Drive() const { return root_ + "/b"; }
    std::string Disk(int n) const { return root_ + "/disk-" + std::to_string(n); }
    void TakeOut() { fs::rename(Drive(), Disk(++out)); }
    void Insert(int n) { fs::rename(Disk(n), Drive()); }
    int requests = 0;
    int out = 0;

  private:
    std::string root_;
    std::vector<std::string> diskRequests_;
};

class SplitRestoreRunTest : public RunnerFixture {
  protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        if (IsSkipped()) return;
        if (!HostExists(InstallDir() + "/SETUP.EXE")) GTEST_SKIP() << "the restore program is not built";
        // A removable disk that holds the restore program beside a floppy-sized piece (the program is
        // larger in a sanitizer build).
        diskBytes_ = static_cast<std::int64_t>(fs::file_size(InstallDir() + "/SETUP.EXE")) + 1'600'000;
        const std::string table = install_.ProgramHost() + "/drives.ini";
        WriteHostFile(table, ReadHostFile(table) + "[B]\npath=" + install_.Root() +
                                 "/b\ntype=removable\ncapacity=" + std::to_string(diskBytes_) + "\n");
        fs::create_directories(install_.Root() + "/b");
        Fs().SetDriveTable(DriveTable::Load(table));
        fs::copy_file(InstallDir() + "/SETUP.EXE", install_.ProgramHost() + "/SETUP.EXE");
    }
    std::int64_t diskBytes_ = 0;
};

// Runs program with arguments; each time it asks for a disk on its error output, answer() changes the
// disk and a line is typed, or, when it returns false, the input ends. Returns the exit status.
int RunAnswering(const std::string& program, const std::vector<std::string>& args,
                 const std::function<bool()>& answer, std::string& said) {
    int in[2], err[2];
    if (::pipe(in) != 0 || ::pipe(err) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(err[1]);
    if (spawned != 0) return -1;
    char c = 0;
    while (::read(err[0], &c, 1) == 1) {
        said += c;
        if (said.size() >= 12 && said.compare(said.size() - 12, 12, "press Enter,") == 0 && in[1] >= 0) {
            if (!answer() || ::write(in[1], "\n", 1) != 1) {
                ::close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0) ::close(in[1]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SplitRestoreRunTest, TheSplitArchiveComesBackFromTheDisksByteForByte) {
    std::mt19937 random(11);
    std::string noise(static_cast<std::size_t>(diskBytes_) + 1'400'000, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    WriteHostFile(C("data/big.bin"), noise);
    Query("1", "C:\\data\\", "B:\\", "Docs");
    Setting("1", "level", "0");

    DiskDrive drive(install_.Root(), {Text("020800"), Text("Msg_InsertFormatDsk")});
    Dialogs::Install(&drive);
    drive.QueueAnswer(3);  // the archive does not fit: split it
    std::string archiveBytes;
    bool cutDone = false;
    RunnerHooks hooks;
    hooks.splitWindow = [&](const std::string& source, const std::string& archiveName, std::string& dest) {
        // What the split window does with the hand-over, without the window.
        split::ToolHost host;
        host.text = [this](std::string_view key) { return Text(std::string(key)); };
        host.button = [](std::string_view key) { return std::string(key); };
        host.log = [](const std::string&) {};
        host.programFolder = Prog();
        const split::StagedSource staged(source, archiveName);
        archiveBytes = ReadHostFile(*Fs().ToHost(staged.Path()));
        split::CutSession cut(host);
        cutDone = cut.Cut({staged.Path(), dest, split::SizeItem::Floppy, "", true});
        return cutDone;
    };
    const RunResult r = Run({"1"}, std::move(hooks));
    Dialogs::Install(&dialogs_);
    ASSERT_TRUE(cutDone);
    EXPECT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors[0]);
    ASSERT_GT(archiveBytes.size(), static_cast<std::size_t>(diskBytes_));

    // Disk 1: the restore program and the first piece; the others on the disks that followed.
    drive.TakeOut();
    ASSERT_EQ(drive.out, 3);
    EXPECT_TRUE(HostExists(drive.Disk(1) + "/SETUP.EXE"));
    EXPECT_TRUE(HostExists(drive.Disk(1) + "/1703Docs.001"));
    EXPECT_TRUE(HostExists(drive.Disk(2) + "/1703Docs.002"));
    EXPECT_FALSE(HostExists(drive.Disk(1) + "/1703Docs.002"));

    // Elsewhere, with disk 1 in the drive: the program asks for each disk that holds the next piece.
    drive.Insert(1);
    int next = 2;
    std::string said;
    const std::string out = install_.Root() + "/restored";
    const int status = RunAnswering(
        drive.Drive() + "/SETUP.EXE", {"--dir", out},
        [&] {
            fs::rename(drive.Drive(), install_.Root() + "/read-" + std::to_string(next));
            drive.Insert(next++);
            return true;
        },
        said);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(next, 4) << said;
    ASSERT_TRUE(HostExists(out + "/1703Docs.zip")) << said;
    EXPECT_TRUE(ReadHostFile(out + "/1703Docs.zip") == archiveBytes);
}

TEST_F(SplitRestoreRunTest, TheRestoreProgramSaysWhyItStops) {
    const std::string program = install_.ProgramHost() + "/SETUP.EXE";
    std::string said;
    // Nothing beside it.
    EXPECT_EQ(RunAnswering(
                  program, {"--dir", install_.Root() + "/x"}, [] { return false; }, said),
              1);
    EXPECT_NE(said.find(".001"), std::string::npos) << said;
    // A set whose second piece never comes: the user types q.
    split::ToolHost host;
    host.text = [](std::string_view key) { return std::string(key); };
    host.button = host.text;
    host.log = [](const std::string&) {};
    host.programFolder = Prog();
    std::string noise(400'000, 'n');
    WriteHostFile(C("f.bin"), noise);
    split::CutSession cut(host);
    ASSERT_TRUE(cut.Cut({"C:\\f.bin", "C:\\set", split::SizeItem::Typed, "100", false}));
    fs::remove(C("set/f.002"));
    said.clear();
    int asked = 0;
    // The disk brought the first time holds no piece either; then the user gives up.
    const int status = RunAnswering(
        program, {C("set/f.001"), "--dir", install_.Root() + "/y"}, [&] { return ++asked < 2; }, said);
    EXPECT_EQ(status, 2) << said;
    EXPECT_EQ(asked, 2);
    EXPECT_NE(said.find("f.002"), std::string::npos) << said;
    EXPECT_FALSE(HostExists(install_.Root() + "/y/f.bin"));
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

using RestoreStartTest = RunnerFixture;

// Two restore starts of one installation, open at the same time: each keeps the other's log lines.
TEST_F(RestoreStartTest, TwoRestoreStartsKeepEachOthersLogLines) {
    WriteHostFile(install_.ProgramHost() + "/VPKLogrun.txt", "earlier run\r\n");
    MainWindowModel firstWindow, secondWindow;
    RunState firstState, secondState;
    Runner first(firstWindow, firstState, {Prog(), InstallDir()});
    Runner second(secondWindow, secondState, {Prog(), InstallDir()});
    first.Start({"_REST_A"}, SwShowNormal);
    second.Start({"_REST_A"}, SwShowNormal);
    second.Log("second restore");
    second.SaveRunLog();
    first.Log("first restore");
    first.SaveRunLog();
    const std::string log = ReadHostFile(install_.ProgramHost() + "/VPKLogrun.txt");
    EXPECT_NE(log.find("earlier run"), std::string::npos) << log;
    EXPECT_NE(log.find("second restore"), std::string::npos) << log;
    EXPECT_NE(log.find("first restore"), std::string::npos) << log;
    EXPECT_LT(log.find("second restore"), log.find("first restore")) << log;
}

}  // namespace
}  // namespace vpk::test
