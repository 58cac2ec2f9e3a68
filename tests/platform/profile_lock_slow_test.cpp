// The settings lock under load: concurrent writers of one profile file, in processes of their own and
// through vpkcli, lose no write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/profile_file.h"
#include "support/test_support.h"

namespace vpk {
namespace {

using test::WriteHostFile;

TEST(ProfileLock, FourProcessesWritingDifferentKeysLoseNoWrite) {
    test::TempDir dir;
    const std::string ini = dir / "vortipak.ini";
    WriteHostFile(ini, "[general]\nautomate=1\n");
    constexpr int kWriters = 4;
    constexpr int kWrites = 500;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int status = 0;
            try {
                for (int i = 0; i < kWrites; ++i)
                    profile::WriteInteger(ini, "writer" + std::to_string(w), "k" + std::to_string(i), i);
            } catch (...) {
                status = 3;
            }
            ::_exit(status);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int lost = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kWrites; ++i) {
            if (profile::ReadInteger(ini, "writer" + std::to_string(w), "k" + std::to_string(i), -1) != i)
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << kWriters * kWrites << " writes";
    EXPECT_TRUE(profile::ReadFlag(ini, "general", "automate", false));
}

TEST(ProfileLock, VpkcliSettingWritersDoNotUndoEachOther) {
    // Each writer reads its key back before its next write: a write another process undid shows up as
    // a value older than the one last written.
    test::TempDir dir;
    const std::string ini = dir / "vortipak.ini";
    WriteHostFile(ini, "[general]\npostcl1=0\npostcl2=0\ntimeoutsec=0\nlogline=0\n");
    std::string script;
    for (const char* key : {"postcl1", "postcl2", "timeoutsec", "logline"}) {
        script += "( last=0; for v in $(seq 1 60); do cur=$(" + test::InstallDir() +
                  "/vpkcli setting general " + key + " --ini " + ini +
                  "); [ \"$cur\" = \"$last\" ] || echo \"lost " + key + " $last -> $cur\"; " +
                  test::InstallDir() + "/vpkcli setting general " + key + " $v --ini " + ini +
                  " || echo failed; last=$v; done ) &\n";
    }
    script += "wait\n";
    WriteHostFile(dir / "writers.sh", script);
    std::string out;
    EXPECT_EQ(test::RunShell("sh " + dir / "writers.sh", &out), 0);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace vpk
