#include "engine/ziplib/folder_tree_scan.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/temporary_files.h"

namespace vpk::zip {

void ScanFolderTree(ScannedFolder& root, std::uint32_t attributeMask,
                    const std::function<void(ScannedFolder&)>& visit) {
    // The root alone first: a folder without sub-folders to go into needs no threads.
    ListHostFolder(root.hostPath, "*", attributeMask, root.entries);
    visit(root);
    if (root.subfolders.empty()) return;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<ScannedFolder*> waiting;
    // Reversed onto the stack so that the first sub-folder is listed next.
    const auto queueSubfolders = [&](ScannedFolder& folder) {
        for (auto it = folder.subfolders.rbegin(); it != folder.subfolders.rend(); ++it)
            waiting.push_back(it->get());
    };
    queueSubfolders(root);
    std::size_t busy = 0;  // folders being listed: each may still add more
    std::exception_ptr failure;
    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !waiting.empty() || busy == 0; });
            if (waiting.empty()) return;  // nothing queued and nobody listing: the tree is done
            ScannedFolder* folder = waiting.back();
            waiting.pop_back();
            ++busy;
            lock.unlock();
            std::exception_ptr failed;
            try {
                ListHostFolder(folder->hostPath, "*", attributeMask, folder->entries);
                visit(*folder);
            } catch (...) {
                failed = std::current_exception();
            }
            lock.lock();
            --busy;
            if (failed) {
                if (!failure) failure = failed;
                waiting.clear();
            } else if (!failure) {
                queueSubfolders(*folder);
            }
            wake.notify_all();
        }
    };
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u) - 1;
    std::vector<std::thread> threads;
    try {
        const TerminatingSignalsHeld held;  // helpers start with them held: the calling thread takes them
        for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the calling thread lists the tree anyway.
    }
    work();
    for (auto& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vpk::zip
