/*
 * Tests the administrator settings kept in an ini profile: a password stored as digest text under
 * the admini section's passw key, and one key per switch letter. Each test seeds the file with
 * unrelated sections and opens an AdminSession, which must accept the current password before
 * Apply writes anything. It then applies an AdminChange and reads the result back in one of three
 * ways: straight from the file, through AdminLock as the start-up check does, or through
 * ReadAdminSettings. Besides the values, the tests check that a refused change leaves the file
 * unchanged byte for byte, that any write while a digest is set keeps the file at mode 0600, and
 * that keys another writer adds in between survive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>

#include "platform/platform_error.h"
#include "platform/profile_file.h"
#include "store/admin_settings.h"
#include "support/test_support.h"

namespace vpk {
namespace {

// The passw text expected after setting the password "abc": five groups of eight uppercase hex
// digits, each separated by one space, which is the form IsDigestText accepts in the last test.
constexpr std::string_view kDigestOfAbc = "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D";
// Other sections of a real file, and an "admini" key of a later version, survive every change.
constexpr std::string_view kOtherLines =
    "[general]\r\nlang=English\r\n[admini]\r\nfuture=kept\r\n[1]\r\ndata=C:\\DATA\\\r\n";

// Keeps only the permission bits. A failed stat gives 01000, which no mode masked with 0777 can
// equal, so a missing file fails any mode check.
unsigned ModeOf(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
}

class AdminSettingsTest : public ::testing::Test {
  protected:
    // Every test starts from kOtherLines with its CRLF line ends, so the exact-file comparisons
    // show those lines kept in place.
    void SetUp() override { test::WriteHostFile(ini_, std::string(kOtherLines)); }
    std::string Stored() const { return profile::ReadString(ini_, "admini", "passw"); }
    // Opens with the given current password, empty by default, and fails the test if the session
    // refuses it.
    AdminSession Opened(std::string_view current = {}) {
        AdminSession session(ini_);
        EXPECT_TRUE(session.Open(current));
        return session;
    }
    static AdminChange PasswordChange(AdminChange::Password kind, std::string password = {}) {
        AdminChange change;
        change.password = kind;
        change.newPassword = std::move(password);
        return change;
    }

    test::TempDir dir_;
    std::string ini_ = dir_ / "vortipak.ini";
};

TEST_F(AdminSettingsTest, SettingAPasswordWritesItsDigestTextAndKeepsTheFilePrivate) {
    ::chmod(ini_.c_str(), 0644);
    // The file starts at 0644, so the 0600 check below shows that the write narrowed the mode.
    Opened().Apply(PasswordChange(AdminChange::Password::Set, "abc"));
    EXPECT_EQ(Stored(), kDigestOfAbc);
    EXPECT_EQ(ModeOf(ini_), 0600u);
    // passw is added after the existing future key inside admini, while the other sections and the
    // CRLF line ends stay as they were.
    EXPECT_EQ(test::ReadHostFile(ini_), "[general]\r\nlang=English\r\n[admini]\r\nfuture=kept\r\npassw=" +
                                            std::string(kDigestOfAbc) + "\r\n[1]\r\ndata=C:\\DATA\\\r\n");

    // The start-up check now asks and accepts exactly this password.
    AdminLock lock(ini_);
    EXPECT_TRUE(lock.PasswordSet());
    EXPECT_FALSE(lock.Check(""));
    EXPECT_TRUE(lock.Check("abc"));
}

TEST_F(AdminSettingsTest, ClearingWritesTheNoPasswordTextSoAnEmptyAnswerNeverUnlocks) {
    Opened().Apply(PasswordChange(AdminChange::Password::Set, "abc"));
    // Clearing works only through a session opened with the current password.
    Opened("abc").Apply(PasswordChange(AdminChange::Password::Clear));
    // The key is rewritten with the no-password text rather than removed; AdminLock then reports
    // no password and still refuses an empty answer.
    EXPECT_EQ(Stored(), kNoAdminPasswordDigest);
    AdminLock lock(ini_);
    EXPECT_FALSE(lock.PasswordSet());
    EXPECT_FALSE(lock.Check(""));
    EXPECT_EQ(ReadAdminSettings(ini_).password, AdminPassword::None);
}

TEST_F(AdminSettingsTest, WrongCurrentPasswordChangesNothing) {
    Opened().Apply(PasswordChange(AdminChange::Password::Set, "abc"));
    const std::string before = test::ReadHostFile(ini_);
    // A wrong case, a trailing space and a prefix each count as a wrong password.
    for (std::string_view wrong : {"", "ABC", "abc ", "ab"}) {
        SCOPED_TRACE(wrong);
        AdminSession session(ini_);
        EXPECT_TRUE(session.PasswordSet());
        // A refused Open leaves the session unopened, so the following Apply throws even though
        // the change also carries a switch, and the file stays as it was.
        EXPECT_FALSE(session.Open(wrong));
        AdminChange change = PasswordChange(AdminChange::Password::Clear);
        change.SetAllowed('f', false);
        EXPECT_THROW(session.Apply(change), AdminError);
        EXPECT_EQ(test::ReadHostFile(ini_), before);
    }
}

TEST_F(AdminSettingsTest, EachSwitchWrittenReadsBack) {
    // Each switch is written false, then true, in list order, so every switch ends allowed before
    // the next one is tested.
    for (const auto& info : AdminSwitchList()) {
        for (bool allowed : {false, true}) {
            SCOPED_TRACE(std::string(1, info.key) + (allowed ? "=1" : "=0"));
            AdminChange change;
            change.SetAllowed(info.key, allowed);
            Opened().Apply(change);
            // A switch is stored under its own letter as "1" or "0".
            EXPECT_EQ(profile::ReadString(ini_, "admini", std::string(1, info.key)), allowed ? "1" : "0");
            EXPECT_EQ(AdminLock(ini_).Allows(info.key), allowed);
            const AdminSettings read = ReadAdminSettings(ini_);
            for (std::size_t i = 0; i < kAdminSwitchCount; ++i) {
                // Only the switch written moves; the others were left allowed by the earlier rounds.
                EXPECT_EQ(read.allowed[i], kAdminSwitches[i] == info.key ? allowed : true)
                    << kAdminSwitches[i];
            }
        }
    }
    EXPECT_TRUE(Stored().empty());  // switches alone never write a password
}

TEST_F(AdminSettingsTest, RefusalsWriteNothing) {
    const std::string before = test::ReadHostFile(ini_);
    AdminSession session = Opened();
    // An empty new password refuses the whole change, so the switch that rides with it is not
    // written either.
    AdminChange empty = PasswordChange(AdminChange::Password::Set, "");
    empty.SetAllowed('c', false);
    EXPECT_THROW(session.Apply(empty), AdminError);
    // Letters outside the switch list, and the null character, are refused while the change is
    // built, before any session is involved.
    EXPECT_THROW(AdminChange().SetAllowed('x', false), AdminError);
    EXPECT_THROW(AdminChange().SetAllowed('\0', false), AdminError);
    EXPECT_THROW(AdminSession(ini_).Apply(AdminChange()), AdminError);  // never opened
    EXPECT_EQ(test::ReadHostFile(ini_), before);

    // A read-only file refuses the write as a whole.
    ::chmod(ini_.c_str(), 0444);
    AdminChange both = PasswordChange(AdminChange::Password::Set, "abc");
    both.SetAllowed('c', false);
    // A read-only file gives PlatformError rather than AdminError, and neither the password nor
    // the switch reaches it.
    EXPECT_THROW(session.Apply(both), PlatformError);
    EXPECT_EQ(test::ReadHostFile(ini_), before);
    ::chmod(ini_.c_str(), 0644);
}

TEST_F(AdminSettingsTest, APasswordChangedSinceTheSessionOpenedIsNotOverwritten) {
    // This session opens while no password is set. Another session then sets one, and this
    // session's Apply refuses rather than write over it.
    AdminSession first = Opened();
    Opened().Apply(PasswordChange(AdminChange::Password::Set, "theirs"));
    const std::string before = test::ReadHostFile(ini_);
    AdminChange change;
    change.SetAllowed('o', false);
    EXPECT_THROW(first.Apply(change), AdminError);
    EXPECT_EQ(test::ReadHostFile(ini_), before);
}

TEST_F(AdminSettingsTest, ChangesAndAnotherWritersKeysBothSurvive) {
    constexpr int kRounds = 60;
    // A second thread rewrites general/timeoutsec sixty times while the session applies sixty
    // switch changes to the same file.
    std::thread other([this] {
        for (int i = 1; i <= kRounds; ++i) profile::WriteInteger(ini_, "general", "timeoutsec", i);
    });
    AdminSession session = Opened();
    for (int i = 1; i <= kRounds; ++i) {
        AdminChange change;
        change.SetAllowed(kAdminSwitches[i % kAdminSwitchCount], i % 2 == 0);
        session.Apply(change);
    }
    other.join();
    // The final value 60 survives, so no session write put back an older copy of the general
    // section.
    EXPECT_EQ(profile::ReadInteger(ini_, "general", "timeoutsec", 0), kRounds);
    const AdminSettings read = ReadAdminSettings(ini_);
    // Only the last kAdminSwitchCount rounds decide the switches. Round i sets switch i mod the
    // count, allowed when i is even; round 60, for example, leaves its switch allowed.
    for (int i = kRounds - static_cast<int>(kAdminSwitchCount) + 1; i <= kRounds; ++i) {
        EXPECT_EQ(read.allowed[i % kAdminSwitchCount], i % 2 == 0) << kAdminSwitches[i % kAdminSwitchCount];
    }
}

TEST_F(AdminSettingsTest, AnyWriteWhileADigestIsSetKeepsTheFilePrivate) {
    Opened().Apply(PasswordChange(AdminChange::Password::Set, "abc"));
    ::chmod(ini_.c_str(), 0664);  // widened by hand or by an editor's save
    AdminChange change;
    change.SetAllowed('r', false);
    // A write that changes only a switch still narrows the widened mode back to 0600, because a
    // digest is set.
    Opened("abc").Apply(change);
    EXPECT_EQ(ModeOf(ini_), 0600u);

    // A missing file is created private, never first readable by others.
    const std::string fresh = dir_ / "new.ini";
    AdminSession session(fresh);
    // The file does not exist yet, so no password is set and the empty answer opens the session.
    ASSERT_TRUE(session.Open(""));
    session.Apply(PasswordChange(AdminChange::Password::Set, "abc"));
    EXPECT_EQ(ModeOf(fresh), 0600u);
    EXPECT_EQ(profile::ReadString(fresh, "admini", "passw"), kDigestOfAbc);
}

TEST_F(AdminSettingsTest, StoredValueThatIsNoDigestOpensForNoPassword) {
    const std::pair<std::string_view, bool> digests[] = {
        {kDigestOfAbc, true},
        {kNoAdminPasswordDigest, true},
        {"a9993e36 4706816a ba3e2571 7850c26c 9cd0d89d", false},
        {"A9993E36 4706816A BA3E2571 7850C26C 9CD0D89", false},
        {"A9993E36  4706816A BA3E2571 7850C26C 9CD0D89", false},
        {"A9993E36-4706816A-BA3E2571-7850C26C-9CD0D89D", false},
        {"abc", false},
        {"", false},
    };
    for (const auto& [text, digest] : digests) EXPECT_EQ(IsDigestText(text), digest) << text;

    // A passw value that is not digest text reads as Unusable; the session still reports a
    // password set and opens for neither "abc" nor an empty answer.
    profile::WriteString(ini_, "admini", "passw", "abc");
    EXPECT_EQ(ReadAdminSettings(ini_).password, AdminPassword::Unusable);
    AdminSession session(ini_);
    EXPECT_TRUE(session.PasswordSet());
    EXPECT_FALSE(session.Open("abc"));
    EXPECT_FALSE(session.Open(""));
}

}  // namespace
}  // namespace vpk
