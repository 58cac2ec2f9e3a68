// Linux files as they are through add and extract: modes, symbolic links (stored, never followed),
// special files (never opened), empty folders and folder times, UTC times beyond the DOS range, any
// name; extraction that never writes through a link; the peers' view of the same archive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "enginelib_fixture.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;

// What a tree holds, name by name (links not followed): type and mode, link target or contents, time.
struct Node {
    // The full st_mode from lstat, file type bits included, so a link that comes back as a file or
    // folder differs.
    std::uint32_t mode = 0;
    std::string data;
    // Whole seconds only; nanoseconds are not compared.
    std::int64_t mtime = 0;
    bool operator==(const Node&) const = default;
};

std::map<std::string, Node> Snapshot(const std::string& root) {
    std::map<std::string, Node> nodes;
    // The iterator does not descend into linked folders, so link-folder, loop/up and root-link
    // appear as entries of their own and the walk ends.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        const std::string path = it->path().string();
        // An entry lstat cannot read is left out of the snapshot.
        if (::lstat(path.c_str(), &st) != 0) continue;
        Node node{st.st_mode, {}, st.st_mtim.tv_sec};
        if (S_ISLNK(st.st_mode))
            node.data = fs::read_symlink(path).string();
        else if (S_ISREG(st.st_mode))
            node.data = ReadHostFile(path);
        nodes[it->path().lexically_relative(root).string()] = node;  // links not resolved
    }
    return nodes;
}

void SetTime(const std::string& path, std::int64_t when) {
    // Sets both access and modification time; AT_SYMLINK_NOFOLLOW changes a link's own time rather
    // than its target's, which link-file needs.
    const timespec times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Runs with another time zone, restoring the old one.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        // tzset makes the new zone take effect for local-time conversions in this process, which
        // includes the libraries loaded by the harness.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        // An unset TZ is unset again instead of being left as an empty string.
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> old_;
};

constexpr std::int64_t k1975 = 170856000;       // 1975-06-01 12:00:00 UTC
constexpr std::int64_t k2150 = 5696769600;      // 2150-06-01 12:00:00 UTC
constexpr std::int64_t k2001 = 981173106;       // 2001-02-03 04:05:06 UTC
const std::string kLatin1Name = "caf\xE9.txt";  // not UTF-8

class LinuxFilesTest : public EngineLibTest {
  protected:
    // A home-like tree with everything a Linux home holds that a Windows one does not.
    void MakeTree() {
        src = C("src");
        // Names with a backslash, a colon, a newline and a Latin-1 byte are kept as they are.
        TestTree(src, {{"bin/run.sh", "#!/bin/sh\necho hi\n"},
                       {".ssh/id_key", "secret"},
                       {"docs/sub/a.txt", "doc"},
                       {"back\\slash.txt", "b"},
                       {"we:ird.txt", "c"},
                       {"new\nline.txt", "n"},
                       {kLatin1Name, "latin-1"},
                       {"old1975.txt", "old"},
                       {"future2150.txt", "future"}});
        ::chmod((src + "/bin/run.sh").c_str(), 0755);
        ::chmod((src + "/.ssh/id_key").c_str(), 0600);
        ::chmod((src + "/.ssh").c_str(), 0700);
        // empty is an empty folder, so only a folder entry brings it back.
        fs::create_directories(src + "/empty");
        fs::create_directories(src + "/loop");
        fs::create_symlink("docs/sub/a.txt", src + "/link-file");
        fs::create_symlink("docs", src + "/link-folder");
        fs::create_symlink("nowhere/missing", src + "/dangling");
        // A link to its own parent: following it would loop through the tree forever.
        fs::create_symlink("..", src + "/loop/up");
        fs::create_symlink("/", src + "/root-link");
        // A named pipe; opening it for reading would block until a writer appears.
        ASSERT_EQ(::mkfifo((src + "/fifo").c_str(), 0644), 0);
        SetTime(src + "/old1975.txt", k1975);
        SetTime(src + "/future2150.txt", k2150);
        SetTime(src + "/link-file", k2001);
        // Folder times are set last, after everything inside them is created, because adding an
        // entry to a folder changes its modification time.
        for (const char* folder : {"empty", "docs/sub", "docs", ".ssh"}) SetTime(src + "/" + folder, k2001);
    }

    std::int32_t AddTree(const std::string& archive, bool update = false) {
        ZipRequest add;
        add.archive = archive;
        add.specs = {"C:\\src\\*.*"};
        add.recurse = true;
        // hidden is needed for .ssh, and folderEntries for empty and the other folders.
        add.hidden = true;
        add.folderEntries = true;
        add.update = update;
        return lib.Zip(add);
    }

    // The tree as it should come back: everything but the pipe.
    std::map<std::string, Node> Expected() {
        auto nodes = Snapshot(src);
        nodes.erase("fifo");
        return nodes;
    }

    bool Reported(std::int32_t code, const std::string& part) const {
        // Only events with action 4 are searched.
        const auto messages = lib.Events(4);
        return std::any_of(messages.begin(), messages.end(), [&](const CallbackEvent& e) {
            // Only the low byte of the code is compared, and an empty part matches any text.
            return (e.code & 255) == code && e.text.find(part) != std::string::npos;
        });
    }

    std::string src;
};

TEST_F(LinuxFilesTest, TreeRoundTripsWithModesLinksTimesAndNames) {
    MakeTree();
    // Folders are bin, .ssh, docs, docs/sub, empty and loop; links are link-file, link-folder,
    // dangling, loop/up and root-link.
    ASSERT_EQ(AddTree("C:\\a.zip"), 20);  // 9 files, 5 links, 6 folders: all but the pipe
    EXPECT_TRUE(Reported(kLibErrFileRead, "fifo")) << "the pipe is named as skipped";
    // Searches the archive for text that would appear only if root-link had been followed into the
    // tree it names.
    EXPECT_FALSE(HostExists(C("a.zip")) && ReadHostFile(C("a.zip")).find("root:") != std::string::npos)
        << "a link's target, never what it points to";
    ASSERT_EQ(ExtractAllTo("C:\\a.zip", "C:\\out"), 20);
    const auto got = Snapshot(C("out/src"));
    const auto want = Expected();
    for (const auto& [name, node] : want) {
        SCOPED_TRACE(name);
        const auto it = got.find(name);
        ASSERT_NE(it, got.end()) << "missing";
        EXPECT_EQ(it->second.mode, node.mode);
        EXPECT_EQ(it->second.data, node.data);
        EXPECT_EQ(it->second.mtime, node.mtime);
    }
    EXPECT_EQ(got.size(), want.size());
    // diff prints only "Only in" for the pipe, which grep removes; grep exits with 1 when it
    // selects no line, so 1 means diff reported nothing else.
    EXPECT_EQ(RunShell("diff -r --no-dereference " + Quote(src) + " " + Quote(C("out/src")) +
                       " | grep -v '^Only in " + src + ": fifo$'"),
              1)
        << "diff reports nothing but the pipe";
}

TEST_F(LinuxFilesTest, UpdateComparesUtcTimesWhateverTheTimeZone) {
    MakeTree();
    {
        TimeZone zone("America/New_York");
        // The archive is written under New York time and updated under Tokyo time, so an update
        // that compared local times would see every entry as changed.
        ASSERT_GT(AddTree("C:\\tz.zip"), 0);
    }
    TimeZone zone("Asia/Tokyo");
    EXPECT_EQ(AddTree("C:\\tz.zip", true), 0) << "nothing changed";
    EXPECT_TRUE(Reported(kLibErrNothingToDo, ""));
    WriteHostFile(src + "/docs/sub/a.txt", "dox");  // same size, another time
    // a.txt keeps its size with a new time one minute later.
    SetTime(src + "/docs/sub/a.txt", k2001 + 60);
    ::chmod((src + "/bin/run.sh").c_str(), 0700);  // new mode only
    // After the mode change the modification time is written back unchanged, so only the mode
    // differs.
    SetTime(src + "/bin/run.sh", Snapshot(src)["bin/run.sh"].mtime);
    // Two entries change: a.txt for its time and run.sh for its mode.
    EXPECT_EQ(AddTree("C:\\tz.zip", true), 2);
    ASSERT_GT(ExtractAllTo("C:\\tz.zip", "C:\\tzout"), 0);
    EXPECT_EQ(Snapshot(C("tzout/src"))["bin/run.sh"].mode & 0777, 0700u);
    // The untouched entry keeps its 1975 time through the update.
    EXPECT_EQ(Snapshot(C("tzout/src"))["old1975.txt"].mtime, k1975);
}

// Archives written by a script, with entries no archive of ours holds.
class CraftedArchiveTest : public LinuxFilesTest {
  protected:
    // entries: Python tuples (name, unix mode, data).
    std::string Craft(const std::string& name, const std::string& entries) {
        // An empty result tells the caller that python3 is missing, so the test can skip.
        if (!ToolAvailable("python3")) return {};
        // Every entry gets a fixed 2020 date and creator system 3 (Unix), with the mode in the
        // upper 16 bits of the external attributes, as zip stores Unix modes.
        const std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nfor n,m,d in [" +
                                   entries +
                                   "]:\n i=zipfile.ZipInfo(n,(2020,1,1,0,0,0))\n i.create_system=3\n"
                                   " i.external_attr=m<<16\n z.writestr(i,d)\nz.close()\n";
        WriteHostFile(install.Root() + "/craft.py", script);
        const std::string archive = C(name);
        EXPECT_EQ(RunShell("python3 " + Quote(install.Root() + "/craft.py") + " " + Quote(archive)), 0);
        return "C:\\" + name;
    }
};

TEST_F(CraftedArchiveTest, NoEntryIsWrittenThroughALink) {
    const std::string outside = C("outside");
    fs::create_directories(outside);
    struct Case {
        const char* what;
        std::string entries;
        std::string escaped;  // what must not appear in outside
    };
    // 0o120777 marks a symbolic link. The first case links to outside by absolute path, the second
    // climbs from C:\t1 to C:\outside, and the third writes through the pre link created before
    // extraction.
    const Case cases[] = {
        {"a link made by the same archive", "('a',0o120777,'" + outside + "'),('a/x.txt',0o100644,'pwned')",
         "x.txt"},
        {"a relative link climbing out", "('b',0o120777,'../outside'),('b/y.txt',0o100644,'pwned')", "y.txt"},
        {"a link already in the target folder", "('pre/z.txt',0o100644,'pwned')", "z.txt"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = "t" + std::to_string(n);
        fs::create_directories(C(target));
        // Every target folder holds pre, a link to outside, before extraction.
        fs::create_symlink(outside, C(target + "/pre"));
        // n is incremented only here, so case 0 pairs t0 with l0.zip.
        const std::string archive = Craft("l" + std::to_string(n++) + ".zip", c.entries);
        if (archive.empty()) GTEST_SKIP() << "python3 missing";
        // The count returned is not checked; only that nothing reaches outside and that a write
        // error was reported.
        ExtractAllTo(archive, "C:\\" + target);
        EXPECT_FALSE(HostExists(outside + "/" + c.escaped));
        EXPECT_TRUE(Reported(kLibErrWrite, "")) << "the entry is reported, not written";
    }
}

TEST_F(CraftedArchiveTest, ModesComeBackWithoutSetIdBitsAndNeverWider) {
    const std::string archive = Craft("m.zip",
                                      "('suid',0o104755,'s'),('sgid',0o102750,'g'),('key',0o100600,'k'),"
                                      "('ro',0o100444,'r'),('private/',0o40700,'')");
    if (archive.empty()) GTEST_SKIP() << "python3 missing";
    ASSERT_EQ(ExtractAllTo(archive, "C:\\m"), 5);
    // The set-user-id and set-group-id bits are dropped, so 04755 comes back as 0755 and 02750 as
    // 0750; masking with 07777 keeps them in the comparison, so their absence is checked.
    const std::pair<const char*, std::uint32_t> expected[] = {
        {"suid", 0755}, {"sgid", 0750}, {"key", 0600}, {"ro", 0444}, {"private", 0700}};
    const auto got = Snapshot(C("m"));
    for (const auto& [name, mode] : expected) EXPECT_EQ(got.at(name).mode & 07777, mode) << name;
}

TEST_F(LinuxFilesTest, ExtendedTimestampsOfOtherToolsAreReadInAnyTimeZone) {
    if (!ToolAvailable("bsdtar")) GTEST_SKIP() << "bsdtar missing";
    TestTree(C("p"), {{"f.txt", "peer"}});
    SetTime(C("p/f.txt"), k2001);
    // bsdtar writes the archive under New York time; its DOS time field is local, so only the UTC
    // extended timestamp can give back k2001 when extracting under Tokyo time.
    ASSERT_EQ(RunShell("cd " + Quote(C("")) + " && TZ=America/New_York bsdtar --format zip -cf p.zip p"), 0);
    TimeZone zone("Asia/Tokyo");
    ASSERT_GT(ExtractAllTo("C:\\p.zip", "C:\\pout"), 0);
    EXPECT_EQ(Snapshot(C("pout/p"))["f.txt"].mtime, k2001);
}

TEST_F(LinuxFilesTest, PeersReadTheTreeWithModesAndLinks) {
    MakeTree();
    ASSERT_GT(AddTree("C:\\peer.zip"), 0);
    const std::string archive = C("peer.zip");
    if (ToolAvailable("python3")) {
        WriteHostFile(install.Root() + "/t.py",
                      "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                      "print(len(z.namelist()))\n");
        std::string out;
        EXPECT_EQ(RunShell("python3 " + Quote(install.Root() + "/t.py") + " " + Quote(archive), &out), 0)
            << out;
    }
    struct Peer {
        const char* tool;
        std::string command;  // run in the extraction folder
        bool absoluteLinks;   // restores links to "/" and "/etc/…" as they are
    };
    // -snl makes 7zz keep links as links; it is not expected to restore absolute links as they
    // are.
    const Peer peers[] = {{"bsdtar", "bsdtar -xpf " + Quote(archive), true},
                          {"7zz", "7zz x -snl " + Quote(archive) + " > /dev/null", false},
                          {"unzip", "unzip -q " + Quote(archive), true}};
    const auto want = Expected();
    for (const auto& peer : peers) {
        if (!ToolAvailable(peer.tool)) continue;
        SCOPED_TRACE(peer.tool);
        const std::string folder = install.Root() + "/by-" + peer.tool;
        fs::create_directories(folder);
        std::string out;
        // The exit status is not checked; a failure shows up as a missing name below, with the
        // tool's output attached.
        RunShell("cd " + Quote(folder) + " && " + peer.command, &out);
        const auto got = Snapshot(folder + "/src");
        for (const char* name : {"bin/run.sh", ".ssh/id_key", "back\\slash.txt", "we:ird.txt", "link-file",
                                 "link-folder", "dangling", "docs/sub/a.txt", "empty", "caf\xE9.txt"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(got.count(name)) << out;
            EXPECT_EQ(got.at(name).mode, want.at(name).mode);
            EXPECT_EQ(got.at(name).data, want.at(name).data);
        }
        if (peer.absoluteLinks) {
            EXPECT_EQ(got.at("root-link").data, "/");
        }
        // Every peer has to keep a time before the DOS range.
        EXPECT_EQ(got.at("old1975.txt").mtime, k1975);
    }
}

}  // namespace
}  // namespace vpk::test
