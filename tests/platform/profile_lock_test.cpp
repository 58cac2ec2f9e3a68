// The settings lock: concurrent writers of one profile file lose nothing, and an Update is all or none.
#include "platform/profile_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/platform_error.h"
#include "platform/profile_file.h"
#include "support/test_support.h"

namespace vpk {
namespace {

using test::ReadHostFile;
using test::WriteHostFile;

TEST(ProfileLock, NestedLocksOfOneThreadShareTheFirst) {
    test::TempDir dir;
    const std::string ini = dir / "vortipak.ini";
    {
        const ProfileLock outer(ini);
        const ProfileLock inner(ini);
        // A profile write inside a held lock must not wait for itself.
        profile::WriteString(ini, "a", "b", "c");
    }
    EXPECT_EQ(profile::ReadString(ini, "a", "b"), "c");
    EXPECT_TRUE(test::HostExists(ProfileLock::LockFileOf(ini)));

    // Released: another process takes it at once.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        const ProfileLock lock(ini);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ProfileLock, AnotherProcessWaitsWhileTheLockIsHeld) {
    test::TempDir dir;
    const std::string ini = dir / "vortipak.ini";
    WriteHostFile(ini, "[q]\nn=1\n");
    pid_t child;
    {
        const ProfileLock lock(ini);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Increments under the lock; must see the parent's write made while it waited.
            profile::Update(ini, [](profile::Changes& changes) {
                changes.WriteInteger("q", "n", std::stoi(changes.ReadString("q", "n")) + 1);
            });
            ::_exit(0);
        }
        ::usleep(200 * 1000);
        profile::WriteInteger(ini, "q", "n", 10);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(profile::ReadInteger(ini, "q", "n", 0), 11);
}

TEST(ProfileLock, AnUpdateIsWrittenWholeOrNotAtAll) {
    test::TempDir dir;
    const std::string ini = dir / "q.vpk";
    const std::string before = "[general]\nq1=old\n[q1]\ndest=A:\\\n";
    WriteHostFile(ini, before);
    // A query: its section, its schedule key and its "general" key in one replacement.
    profile::Update(ini, [](profile::Changes& changes) {
        changes.EraseSection("q1");
        changes.WriteString("q1", "dest", "C:\\SAVE\\");
        changes.WriteString("schedule", "q1", "1 12:00");
        changes.WriteString("general", "q1", "new");
        EXPECT_EQ(changes.ReadString("general", "q1"), "new");
    });
    EXPECT_EQ(profile::ReadString(ini, "q1", "dest"), "C:\\SAVE\\");
    EXPECT_EQ(profile::ReadString(ini, "schedule", "q1"), "1 12:00");
    EXPECT_EQ(profile::ReadString(ini, "general", "q1"), "new");

    const std::string written = ReadHostFile(ini);
    struct Case {
        const char* what;
        std::function<void(profile::Changes&)> change;
    };
    const Case cases[] = {
        {"the caller raises half-way",
         [](profile::Changes& c) {
             c.WriteString("general", "q1", "half");
             throw std::runtime_error("stop");
         }},
        {"a refused value after a good one",
         [](profile::Changes& c) {
             c.WriteString("general", "q1", "half");
             c.WriteString("q1", "dest", "two\nlines");
         }},
    };
    for (const auto& c : cases) {
        EXPECT_ANY_THROW(profile::Update(ini, c.change)) << c.what;
        EXPECT_EQ(ReadHostFile(ini), written) << c.what;
    }
}

}  // namespace
}  // namespace vpk
