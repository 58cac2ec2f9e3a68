// Memory per entry of the libraries: testing or changing an archive of many small entries must not hold
// a listing of its own beside the caller's (the engine and the viewer hold one already). Counted as heap
// bytes in use, through this program's operator new, so the figure does not depend on the machine's
// load. Sanitizers bring their own allocator: the test is skipped under them.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "enginelib_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define VPK_COUNTING_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VPK_COUNTING_HEAP 0
#endif
#endif
#ifndef VPK_COUNTING_HEAP
#define VPK_COUNTING_HEAP 1
#endif

#if VPK_COUNTING_HEAP
namespace {

std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};

void* Counted(void* p) {
    if (!p) throw std::bad_alloc();
    const std::int64_t live = gLive += static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Release(void* p) noexcept {
    if (!p) return;
    gLive -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    return Counted(std::malloc(size ? size : 1));
}
void* operator new[](std::size_t size) {
    return Counted(std::malloc(size ? size : 1));
}
void* operator new(std::size_t size, std::align_val_t align) {
    const auto a = static_cast<std::size_t>(align);
    return Counted(std::aligned_alloc(a, (size + a - 1) / a * a));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
#endif

namespace vpk::test {
namespace {

class EntryMemoryTest : public EngineLibTest {
  protected:
    // An archive of count stored one-byte entries, named as a script's defaults would make them.
    std::string MakeArchive(int count) {
        const std::string name = "stored-" + std::to_string(count) + ".zip";
        const std::string script =
            "import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_STORED) as z:\n"
            "  for i in range(int(sys.argv[2])): z.writestr('d%d/f%06d' % (i // 1000, i), b'x')\n";
        EXPECT_EQ(RunPython(script, Quote(C(name)) + " " + std::to_string(count)), 0);
        return "C:\\" + name;
    }

#if VPK_COUNTING_HEAP
    // Peak heap bytes above what was in use before, while run does its work.
    template <typename Run>
    static std::int64_t Peak(Run run) {
        gPeak = gLive.load();
        const std::int64_t before = gLive.load();
        run();
        return gPeak.load() - before;
    }

    struct Growth {
        double perEntry = 0;  // heap bytes the peak grows by per entry
        std::int64_t peakLarge = 0;
        std::string figures;
    };
    // How the peak that peakOf(archive, count) measures grows from a small archive to a large one.
    template <typename PeakOf>
    Growth PerEntry(PeakOf peakOf) {
        constexpr int kSmall = 10000, kLarge = 40000;
        const std::string small = MakeArchive(kSmall), large = MakeArchive(kLarge);
        peakOf(small, kSmall);  // the library's buffers, once made, are kept alike for both counts
        const std::int64_t peakSmall = peakOf(small, kSmall);
        Growth growth;
        growth.peakLarge = peakOf(large, kLarge);
        growth.perEntry = static_cast<double>(growth.peakLarge - peakSmall) / (kLarge - kSmall);
        growth.figures = std::to_string(peakSmall) + " bytes at " + std::to_string(kSmall) + " entries, " +
                         std::to_string(growth.peakLarge) + " at " + std::to_string(kLarge);
        return growth;
    }

    // While the library tests every entry.
    std::int64_t TestPeak(const std::string& archive, int count) {
        UnzipRequest request;
        request.archive = archive;
        request.test = true;
        lib.keepEvents = false;
        return Peak([&] { EXPECT_EQ(lib.Unzip(request), count); });
    }

    // While the library deletes one entry of a copy of archive, copying every other one.
    std::int64_t DeletePeak(const std::string& archive, int count) {
        const std::string copy = "C:\\copy.zip";
        EXPECT_TRUE(Fs().CopyFile(archive, copy, false));
        ZipRequest request;
        request.archive = copy;
        request.specs = {"d0\\f000000"};
        request.deleteEntries = true;
        lib.keepEvents = false;
        const std::int64_t peak = Peak([&] { EXPECT_EQ(lib.Zip(request), 1); });
        UnzipRequest test;
        test.archive = copy;
        test.test = true;
        EXPECT_EQ(lib.Unzip(test), count - 1);
        return peak;
    }
#endif
};

TEST_F(EntryMemoryTest, TestingHoldsNoListingOfItsOwn) {
#if !VPK_COUNTING_HEAP
    GTEST_SKIP() << "the heap is counted through operator new, which the sanitizer owns";
#else
    const Growth growth =
        PerEntry([&](const std::string& archive, int count) { return TestPeak(archive, count); });
    // A directory entry as listed is over 100 bytes: holding every one again would pass this bound.
    EXPECT_LT(growth.perEntry, 64.0) << growth.figures;
    EXPECT_GT(growth.peakLarge, 0) << "the library's allocations are counted";
#endif
}

TEST_F(EntryMemoryTest, ChangingAnArchiveHoldsNoListingOfTheOldOne) {
#if !VPK_COUNTING_HEAP
    GTEST_SKIP() << "the heap is counted through operator new, which the sanitizer owns";
#else
    // A delete, like an update, copies every other entry: it needs each one's name for the plan and its
    // central header in the new directory, not a listing of the old archive.
    const Growth growth =
        PerEntry([&](const std::string& archive, int count) { return DeletePeak(archive, count); });
    // The name and facts (about 60 bytes) and the new central header (about 60 bytes) of each entry:
    // a listing of the old archive, or the new directory held as records, would pass this bound.
    EXPECT_LT(growth.perEntry, 200.0) << growth.figures;
#endif
}

}  // namespace
}  // namespace vpk::test
