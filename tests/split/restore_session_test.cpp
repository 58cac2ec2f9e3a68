// The restore window's logic without the window: the search for first pieces, the restore from a fixed
// disk (no question, a missing piece named), from a removable one (a question per disk), and the offer
// to open the restored file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_system.h"
#include "split/cut_session.h"
#include "split/restore_session.h"
#include "split/split_test_support.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;
using split::RestoreSession;

// Every session a test builds through Tools() logs into the log vector, and the checks read it
// from there.
class RestoreSessionTest : public SplitTest {
  protected:
    // text and button return the key unchanged, so dialog lines and log lines are compared against
    // bare keys; programFolder is the installation's program host path with a slash added.
    split::ToolHost Tools() {
        split::ToolHost host;
        host.text = [](std::string_view key) { return std::string(key); };
        host.button = host.text;
        host.log = [this](const std::string& line) { log.push_back(line); };
        host.programFolder = installation_.ProgramHost() + "/";
        return host;
    }
    // big.bin cut into pieces of 100 KB in folder.
    void MakeSet(const std::string& folder, std::size_t size = 350'000) {
        Write("big.bin", NoiseBytes(size));
        split::CutSession cut(Tools());
        // 350,000 bytes in pieces of 100 KB make four pieces, big.001 to big.004, so big.002 and
        // big.003 exist for the later tests.
        ASSERT_TRUE(cut.Cut({Virtual("big.bin"), folder, split::SizeItem::Typed, "100", false}));
        // Drops the cut's own log lines so each test sees only what the restore logs.
        log.clear();
    }
    std::vector<std::string> log;
};

TEST_F(RestoreSessionTest, FirstPiecesAreFoundWithTheirSubfolderAndLinksAreNotFollowed) {
    Write("set/a.001", "1");
    Write("set/sub/b.001", "1");
    Write("set/sub/b.002", "2");
    Write("set/notes.txt", "x");
    // A link from inside the set back to the set itself. Following it would walk the set again
    // under sub\loop.
    fs::create_directory_symlink(Host("set"), Host("set/sub/loop"));
    // Only the .001 pieces are listed, and a piece in a subfolder is named relative to the
    // searched folder, with a backslash.
    EXPECT_EQ(split::FindFirstPieces(Virtual("set")), (std::vector<std::string>{"a.001", "sub\\b.001"}));
    Write("empty/notes.txt", "x");
    EXPECT_TRUE(split::FindFirstPieces(Virtual("empty")).empty());
    // A missing folder lists nothing, not the current folder.
    Fs().SetCurrentFolder(Virtual("set"));
    // The current folder was set to the set just before, so falling back to it would list a.001
    // here.
    EXPECT_TRUE(split::FindFirstPieces(Virtual("gone")).empty());
}

TEST_F(RestoreSessionTest, AFixedDiskAsksNothingAndAMissingPieceEndsTheRunNamingIt) {
    MakeSet(Virtual("set"));
    RestoreSession restore(Tools());
    EXPECT_TRUE(restore.Restore(Virtual("set\\big.001"), Virtual("out"), false));
    EXPECT_TRUE(dialogs_.Asked().empty());
    EXPECT_EQ(Read("out/big.bin"), NoiseBytes(350'000));
    // A complete run logs a single line: the key exactly as the text host returned it.
    EXPECT_EQ(log, std::vector<std::string>{"020047020000"});

    // The third piece is gone; a good copy stands at the target.
    fs::remove(Host("set/big.003"));
    log.clear();
    // The run fails with one message naming the missing piece, and the earlier good copy at the
    // target is left as it was.
    EXPECT_FALSE(restore.Restore(Virtual("set\\big.001"), Virtual("out"), true));
    ASSERT_EQ(dialogs_.Asked().size(), 1u) << "one message, never a loop of questions";
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(1), "020892 " + Virtual("set\\big.003"));
    EXPECT_EQ(Read("out/big.bin"), NoiseBytes(350'000));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "020892 " + Virtual("set\\big.003"));
}

TEST_F(RestoreSessionTest, ARemovableDiskIsAskedForAndACancelEndsTheRun) {
    // Drive A is registered as removable and applied, so pieces on A: are asked for disk by disk.
    installation_.AddDrive('A', "removable");
    installation_.Apply();
    MakeSet("A:\\");
    // Piece 2 is moved off the drive, so the run has to ask for the disk that holds it.
    fs::rename(installation_.DriveHost('A') + "/big.002", Host("aside.002"));
    dialogs_.QueueAnswer(2);  // Cancel
    RestoreSession restore(Tools());
    EXPECT_FALSE(restore.Restore("A:\\big.001", Virtual("out"), true));
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(0).rfind("020805", 0), 0u);
    EXPECT_FALSE(Exists("out/big.bin"));
    // Three lines are logged: the piece asked for, the line that ends the run, and the target left
    // unrestored.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "020044 ( N\xC2\xB0: 2 )");
    EXPECT_EQ(log[1], "020047020001");
    EXPECT_EQ(log[2], Virtual("out\\big.bin")) << "the file left unrestored";
}

TEST_F(RestoreSessionTest, OpeningTheFileIsOfferedAfterACompleteRestoreWithItsFullPath) {
    MakeSet(Virtual("set"));
    std::vector<std::string> opened;
    RestoreSession restore(Tools());
    restore.openFile = [&](const std::string& file) {
        opened.push_back(file);
        return true;
    };
    // Answer 1 accepts the offer, and openFile receives the full target path.
    dialogs_.QueueAnswer(1);
    EXPECT_TRUE(restore.Restore(Virtual("set\\big.001"), Virtual("out"), true));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Virtual("out\\big.bin"));
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(0), "[ " + Virtual("out\\big.bin") + " ]");
    // The last log line joins the key and the path with no space between them.
    EXPECT_EQ(log.back(), "020048" + Virtual("out\\big.bin"));
}

}  // namespace
}  // namespace vpk::test
