// The archive viewer on a large archive, timed: from the program's start to the grid filled and
// painted, one sort by size (header click) with its repaint, and the memory the archive added
// (peak resident size after the fill minus before the open), per entry.
//
//     viewer_bench ARCHIVE   (host path; runs offscreen)
#include <sys/resource.h>

#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "lang/language.h"
#include "platform/file_system.h"
#include "platform/program_paths.h"
#include "viewer/archive_grid.h"
#include "viewer/qt/viewer_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_bench ARCHIVE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vpk::LoadProgramDriveTable();
    QApplication app(argc, argv);
    const std::string settings =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/viewer_bench.ini";
    vpk::TForm4 form(settings, vpk::LanguageFileName(vpk::ProgramFolderVirtual(), "English"));
    form.resize(900, 600);
    form.show();
    app.processEvents();
    const long before = ResidentKb();
    form.OpenArchive(vpk::Fs().ToVirtual(argv[1]));
    form.GridView()->viewport()->repaint();
    app.processEvents();
    const double filled = Seconds(start);
    const long after = ResidentKb();
    const std::size_t entries = form.Engine().Entries().size();

    const auto sortStart = Clock::now();
    form.ClickSort(vpk::viewer::kSize);
    form.GridView()->viewport()->repaint();
    app.processEvents();
    const double sorted = Seconds(sortStart);

    std::printf("entries %zu\nfilled_s %.3f\nsort_s %.3f\nbytes_per_entry %.0f\n", entries, filled, sorted,
                entries ? (after - before) * 1024.0 / double(entries) : 0.0);
    return 0;
}
