// Temporary files are removed when a program is ended by SIGINT, SIGTERM or SIGHUP.
#include "platform/temporary_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "support/test_support.h"

namespace vpk {
namespace {

TEST(TemporaryFiles, ATerminatingSignalRemovesThemAndEndsTheProcessByThatSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        test::TempDir dir;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InstallTemporaryFileCleanup();
            const std::string kept = Fs().TempFileName(dir.Path(), "vpk");  // renamed: no longer temporary
            Fs().RenameFile(kept, dir / "kept.zip");
            Fs().TempFileName(dir.Path(), "vpk");
            Fs().TempFileName(dir.Path(), "zip");
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        std::string listing;
        test::RunShell("ls -A " + dir.Path(), &listing);
        EXPECT_EQ(listing, "kept.zip\n") << signal;
    }
}

TEST(TemporaryFiles, AKilledVpkcliAddLeavesNoTemporaryArchive) {
    const std::string vpkcli = test::InstallDir() + "/vpkcli";
    if (!test::HostExists(test::InstallDir() + "/libvpkzip.so"))
        GTEST_SKIP() << "the zip library is not built";
    test::TempDir dir;
    ASSERT_EQ(test::RunShell("head -c 150000000 /dev/urandom > " + dir / "big.bin"), 0);
    for (const char* signal : {"INT", "TERM", "HUP"}) {
        // Signalled once the archive being built is there beside its target. A shell starts a background
        // program with SIGINT ignored; a terminal's Ctrl-C finds it at its default, as here.
        const std::string script =
            "cd " + dir.Path() +
            " && { python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); "
            "os.execv(sys.argv[1], sys.argv[1:])' " +
            vpkcli +
            " add t.zip big.bin </dev/null >/dev/null 2>&1 & pid=$!; "
            "for i in $(seq 1 1000); do ls | grep -q '^vpk.*\\.tmp$' && break; sleep 0.01; done; "
            "kill -" +
            std::string(signal) + " $pid; wait $pid; echo status=$?; }";
        std::string out;
        test::RunShell(script, &out);
        EXPECT_NE(out.find("status=1"), std::string::npos) << signal << ": " << out;  // 128 + the signal
        std::string listing;
        test::RunShell("ls -A " + dir.Path(), &listing);
        EXPECT_EQ(listing, "big.bin\n") << signal;
        std::remove((dir / "t.zip").c_str());
    }
}

}  // namespace
}  // namespace vpk
