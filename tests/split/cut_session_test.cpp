// The split window's logic without the window: piece sizes and the estimate against what the writer
// makes, the free-size box, the blank-disk check and the disk changes on a simulated floppy, the copy
// of the restore program, and the run-log lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "split/cut_session.h"
#include "split/piece_name.h"
#include "split/split_test_support.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;
using split::CutRequest;
using split::CutSession;
using split::SizeItem;

// Plays the user at a disk drive: every question that asks for a disk is answered OK after the disk
// in the drive was swapped for a blank one (the old one kept aside as disk-N), until the request
// numbered refuseAt, which is cancelled.
class DiskSwappingDialogs : public ScriptedDialogs {
  public:
    explicit DiskSwappingDialogs(std::string driveRoot) : root_(std::move(driveRoot)) {}
    int Ask(const DialogRequest& request) override {
        const bool diskRequest = !request.lines.empty() && (request.lines[0].rfind("020800", 0) == 0 ||
                                                            request.lines[0].rfind("020805", 0) == 0 ||
                                                            request.lines[0] == "Msg_InsertFormatDsk");
        if (!diskRequest) return ScriptedDialogs::Ask(request);
        ++requests;
        QueueAnswer(requests == refuseAt ? 2 : 1);
        const int answer = ScriptedDialogs::Ask(request);
        if (answer == 1) {
            ++swaps;
            fs::rename(root_, root_ + ".disk" + std::to_string(swaps));
            fs::create_directories(root_);
        }
        return answer;
    }
    std::string Disk(int n) const { return root_ + ".disk" + std::to_string(n); }
    int refuseAt = 0;
    int requests = 0;
    int swaps = 0;

  private:
    std::string root_;
};

class CutSessionTest : public SplitTest {
  protected:
    CutSessionTest() {
        installation_.AddDrive('A', "removable", 1457664);
        installation_.Apply();
    }
    split::ToolHost Tools() {
        split::ToolHost host;
        host.text = [](std::string_view key) { return std::string(key); };
        host.button = [](std::string_view key) { return std::string(key); };
        host.log = [this](const std::string& line) { log.push_back(line); };
        host.programFolder = installation_.ProgramHost() + "/";
        return host;
    }
    // A stand-in for the restore program, small enough to share a floppy with a piece.
    void InstallSetup(std::size_t size = 40000) {
        WriteHostFile(installation_.ProgramHost() + "/SETUP.EXE", std::string(size, 's'));
    }
    static std::uintmax_t Size(const std::string& host) { return fs::file_size(host); }
    std::vector<std::string> log;
};

TEST_F(CutSessionTest, ThreeMegabytesOnTheFloppySizeGiveTheThreePiecesTheEstimateAnnounced) {
    InstallSetup();
    Write("big.zip", NoiseBytes(3'000'000));
    CutSession cut(Tools());
    const CutRequest request{Virtual("big.zip"), Virtual("out"), SizeItem::Floppy, "", true};
    EXPECT_EQ(cut.EstimateText(request), "[ big.zip ] 020815 3 020816");

    ASSERT_TRUE(cut.Cut(request));
    EXPECT_TRUE(dialogs_.Asked().empty()) << "a fixed destination never asks for a disk";
    EXPECT_LE(Size(Host("out/big.001")), std::uintmax_t{split::kFloppyFirstPieceWithSetup});
    EXPECT_LE(Size(Host("out/big.002")), std::uintmax_t{split::kFloppyPieceSize});
    EXPECT_LE(Size(Host("out/big.003")), std::uintmax_t{split::kFloppyPieceSize});
    EXPECT_FALSE(Exists("out/big.004"));
    EXPECT_EQ(Read("out/SETUP.EXE"), std::string(40000, 's'));
    EXPECT_EQ(log, std::vector<std::string>{"020045020000020046" + std::string("3")});
}

TEST_F(CutSessionTest, TheEstimateCountsWhatTheWriterMakes) {
    InstallSetup();
    struct Case {
        std::uint64_t size;
        SizeItem item;
        const char* typed;
        bool setup;
    };
    // Around the bounds of the first and later pieces, with and without the restore program; the
    // 2,800,000-byte file without it is the case a fixed 1400000-byte estimate called three pieces.
    const Case cases[] = {
        {2'800'000, SizeItem::Floppy, "", false}, {2'800'000, SizeItem::Floppy, "", true},
        {1'441'000, SizeItem::Floppy, "", true},  {4'300'000, SizeItem::Floppy, "", false},
        {200'000, SizeItem::Typed, "32", false},  {1'000'000, SizeItem::Typed, "99999", true},
        {700'000, SizeItem::Typed, "100", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string folder = "out" + std::to_string(++n);
        Write("f.bin", NoiseBytes(c.size, n));
        CutSession cut(Tools());
        const CutRequest request{Virtual("f.bin"), Virtual(folder), c.item, c.typed, c.setup};
        const std::string estimate = cut.EstimateText(request);
        const bool cutDone = cut.Cut(request);
        if (!cutDone) {
            // Only a file smaller than one piece is refused here.
            EXPECT_EQ(dialogs_.Asked().back().lines.at(1), "020850");
            continue;
        }
        int pieces = 0;
        while (HostExists(Host(folder + "/f." + split::PieceDigits(pieces + 1)))) ++pieces;
        EXPECT_EQ(estimate, "[ f.bin ] 020815 " + std::to_string(pieces) + " 020816");
    }
}

TEST_F(CutSessionTest, AFreeSizeThatCannotBeUsedIsRefusedWithAMessage) {
    Write("big.zip", NoiseBytes(300'000));
    // Empty, zero, the size that divided by zero, letters, a pasted value with letters, too large.
    for (const char* typed : {"", "0", "16", "31", "abc", "72O", "100000", " 7 2"}) {
        SCOPED_TRACE(typed);
        log.clear();
        CutSession cut(Tools());
        const CutRequest request{Virtual("big.zip"), Virtual("out"), SizeItem::Typed, typed, false};
        EXPECT_NE(cut.EstimateText(request).find(" XX "), std::string::npos);
        const auto asked = dialogs_.Asked().size();
        EXPECT_FALSE(cut.Cut(request));
        ASSERT_EQ(dialogs_.Asked().size(), asked + 1);
        EXPECT_EQ(dialogs_.Asked().back().lines.at(1), "020890");
        EXPECT_FALSE(Exists("out/big.001"));
    }
    EXPECT_EQ(split::TypedPieceBytes("   720"), 720 * 1024);
    EXPECT_EQ(split::TypedPieceBytes("32"), 32 * 1024);
}

TEST_F(CutSessionTest, AFullFloppyIsAskedForBeforeEachPieceAndEveryDiskHoldsOnePiece) {
    InstallSetup();
    // The disk in the drive is full: the cut asks for a blank one before the first piece.
    WriteHostFile(installation_.DriveHost('A') + "/old.bin", std::string(1'400'000, 'o'));
    DiskSwappingDialogs disks(installation_.DriveHost('A'));
    Dialogs::Install(&disks);
    Write("big.zip", NoiseBytes(3'000'000));
    CutSession cut(Tools());
    const bool done = cut.Cut({Virtual("big.zip"), "A:\\", SizeItem::Floppy, "", true});
    Dialogs::Install(&dialogs_);
    ASSERT_TRUE(done);

    // Prompts: before piece 1, 2 and 3; the third disk is still in the drive.
    ASSERT_EQ(disks.swaps, 3);
    EXPECT_TRUE(HostExists(disks.Disk(1) + "/old.bin"));
    EXPECT_TRUE(HostExists(disks.Disk(2) + "/big.001"));
    EXPECT_TRUE(HostExists(disks.Disk(2) + "/SETUP.EXE"));
    EXPECT_TRUE(HostExists(disks.Disk(3) + "/big.002"));
    EXPECT_TRUE(HostExists(installation_.DriveHost('A') + "/big.003"));
    EXPECT_EQ(cut.LastPiece(), 3);
    EXPECT_EQ(log.back(), "020045020000020046" + std::string("3"));
}

TEST_F(CutSessionTest, ACancelledDiskRequestEndsTheCutAsAFailure) {
    DiskSwappingDialogs disks(installation_.DriveHost('A'));
    disks.refuseAt = 2;  // the second disk change is refused
    Dialogs::Install(&disks);
    Write("big.zip", NoiseBytes(4'000'000));
    CutSession cut(Tools());
    EXPECT_FALSE(cut.Cut({Virtual("big.zip"), "A:\\", SizeItem::Floppy, "", false}));
    Dialogs::Install(&dialogs_);
    EXPECT_EQ(disks.swaps, 1);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].rfind("020044", 0), 0u) << log[log.size() - 2];
    EXPECT_EQ(log.back(), "020045020001" + std::string("3"));
}

TEST_F(CutSessionTest, TheEraseIsNeverOfferedForTheDiskThatHoldsTheFileBeingCut) {
    // The file to cut lies on the floppy, which is too full for a piece: erasing it would destroy it.
    WriteHostFile(installation_.DriveHost('A') + "/big.zip", NoiseBytes(1'450'000));
    dialogs_.QueueAnswer(1);  // "insert a blank disk": OK without changing it
    dialogs_.QueueAnswer(2);  // then Cancel
    CutSession cut(Tools());
    EXPECT_FALSE(cut.Cut({"A:\\big.zip", "A:\\parts", SizeItem::Typed, "100", false}));
    for (const auto& asked : dialogs_.Asked()) {
        for (const auto& line : asked.lines) EXPECT_NE(line, "020820");
    }
    EXPECT_EQ(fs::file_size(installation_.DriveHost('A') + "/big.zip"), 1'450'000u);
}

TEST_F(CutSessionTest, AMissingRestoreProgramIsLoggedAndShownNeverSilent) {
    Write("big.zip", NoiseBytes(2'000'000));
    CutSession cut(Tools());
    EXPECT_TRUE(cut.Cut({Virtual("big.zip"), Virtual("out"), SizeItem::Floppy, "", true}));
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Asked().front().lines.at(1).rfind("020891", 0), 0u);
    EXPECT_EQ(log.front().rfind("020891", 0), 0u);
    EXPECT_FALSE(Exists("out/SETUP.EXE"));
}

TEST_F(CutSessionTest, ARestoreProgramTooBigForTheFloppyIsAskedAboutBeforeAnythingIsWritten) {
    InstallSetup(1'500'000);
    Write("big.zip", NoiseBytes(2'000'000));
    CutSession cut(Tools());
    dialogs_.QueueAnswer(2);  // do not split without it
    EXPECT_FALSE(cut.Cut({Virtual("big.zip"), "A:\\", SizeItem::Floppy, "", true}));
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(1), "020896");
    EXPECT_FALSE(HostExists(installation_.DriveHost('A') + "/big.001"));
    EXPECT_TRUE(log.empty());
}

TEST_F(CutSessionTest, AReadOnlyDestinationFailsTheCutAndSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    Write("big.zip", NoiseBytes(2'000'000));
    fs::create_directories(Host("locked"));
    fs::permissions(Host("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    CutSession cut(Tools());
    EXPECT_FALSE(cut.Cut({Virtual("big.zip"), Virtual("locked"), SizeItem::Floppy, "", false}));
    fs::permissions(Host("locked"), fs::perms::owner_all);
    EXPECT_FALSE(dialogs_.Asked().empty()) << "the error is shown";
    EXPECT_EQ(log.front(), "020045020001" + std::string("1"));
    EXPECT_TRUE(fs::is_empty(Host("locked")));
}

TEST_F(CutSessionTest, ASourceNamedLikeAPieceIsRefusedAndKept) {
    Write("out/x.001", NoiseBytes(3'000'000));
    CutSession cut(Tools());
    EXPECT_FALSE(cut.Cut({Virtual("out/x.001"), Virtual("out"), SizeItem::Floppy, "", false}));
    EXPECT_EQ(fs::file_size(Host("out/x.001")), 3'000'000u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "020045020001" + std::string("1"));
    EXPECT_NE(log[1].find("would be overwritten"), std::string::npos) << log[1];
}

}  // namespace
}  // namespace vpk::test
