// The tray menu over a real schedule: each line with its next run or why it cannot run, "Run now"
// starting the run (and disabled while it runs), offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>

#include "platform/clock.h"
#include "platform/profile_file.h"
#include "scheduler/qt/scheduler_tray.h"
#include "scheduler/scheduler.h"
#include "tests/scheduler/scheduler_fixture.h"
#include "tests/support/test_support.h"

namespace vpk::test {
namespace {

// Stands in for a real process: Start always succeeds and records its argv, and Poll always
// returns nullopt, so a started run never ends and query 1 stays running for the second
// FillSchedulerMenu below.
class RecordingLauncher : public RunLauncher {
  public:
    bool Start(const std::vector<std::string>& argv, std::string&) override {
        starts.push_back(argv);
        return true;
    }
    std::optional<int> Poll() override { return std::nullopt; }
    std::vector<std::vector<std::string>> starts;
};

// Returns the submenu of the first action that has one and whose text equals title exactly,
// including the em dash, or nullptr, which the ASSERT_NE calls turn into a failure.
QMenu* SubMenu(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->menu() && action->text() == title) return action->menu();
    }
    return nullptr;
}

// Collects only the top-level action texts; entries inside the submenus are not included.
QStringList Texts(QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) texts << action->text();
    return texts;
}

TEST(SchedulerTray, MenuListsTheNextRunsAndRunsNow) {
    ZoneScope zone("Europe/Paris");
    // The fixed time is 10:30 on 17 March 2026, Paris time, so the daily 20:30 line of query 1 is
    // next due that same evening.
    FixedClock clock({2026, 3, 17, 10, 30, 0, 0, 3});
    Clock::Install(&clock);
    TestInstallation install;
    const SchedulerPaths paths = SchedulerPaths::ForProgramFolder(install.ProgramHost());
    profile::WriteString(paths.settingsFile, "1", "data", "C:\\data\\");
    profile::WriteString(paths.settingsFile, "RunService", "1", "A T J= LMMJVSD P 20:30             RN 1");
    profile::WriteString(paths.settingsFile, "9", "data", "C:\\data\\");
    // Monthly item 45 is outside 01..44; it starts at character 8 of the line (A, blank, M, blank,
    // J, =, blank, then 4), the position the menu reports.
    profile::WriteString(paths.settingsFile, "RunService", "9", "A M J= 45 mois P 20:30             RN 9");
    RecordingLauncher launcher;
    RecordingNotifier notifier;
    Scheduler scheduler(paths, launcher, notifier);
    scheduler.Reload();
    // At 10:30 nothing is due, so this Tick starts no run before the menu is built.
    scheduler.Tick();

    QMenu menu;
    FillSchedulerMenu(menu, scheduler);
    const QStringList texts = Texts(menu);
    ASSERT_TRUE(texts.contains("query 1 — next 2026-03-17 20:30")) << texts.join("|").toStdString();
    ASSERT_TRUE(texts.contains("query 9 — cannot run: the monthly item is outside 01..44 at position 8"))
        << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Close the scheduler"));
    QDir().mkpath(QString::fromStdString(InstallDir() + "/../screenshots"));
    menu.grab().save(QString::fromStdString(InstallDir() + "/../screenshots/scheduler_tray_menu.png"));

    QMenu* query1 = SubMenu(menu, "query 1 — next 2026-03-17 20:30");
    ASSERT_NE(query1, nullptr);
    // Triggering the first action of query 1's submenu makes the scheduler start that query
    // through the launcher.
    query1->actions().front()->trigger();
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0], (std::vector<std::string>{paths.vortipak, "1", "/min"}));

    // Refilling the same menu after the start must replace the old entries, so query 1's label
    // becomes "running" because Poll never reports an end.
    FillSchedulerMenu(menu, scheduler);
    QMenu* running = SubMenu(menu, "query 1 — running");
    ASSERT_NE(running, nullptr) << Texts(menu).join("|").toStdString();
    EXPECT_FALSE(running->actions().front()->isEnabled());
    // Clears the installed pointer before the local FixedClock goes out of scope, so the clock is
    // not left pointing at a destroyed object.
    Clock::Install(nullptr);
}

}  // namespace
}  // namespace vpk::test

int main(int argc, char** argv) {
    // Chooses the offscreen platform only when none is set, so the menu can be built and grabbed
    // without a display while an explicit choice still wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
