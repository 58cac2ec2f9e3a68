/*
 * Shows the scheduler as a tray icon and drives it from the Qt event loop. The scheduler's signal
 * and watch descriptors become socket notifiers, a one-second timer applies pending reloads and
 * calls Tick, and the menu is rebuilt from Scheduler::Rows each time it opens. When the loop ends,
 * the state is saved.
 */
#include "scheduler/qt/scheduler_tray.h"

#include <QApplication>
#include <QMenu>
#include <QSocketNotifier>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "scheduler/scheduler.h"
#include "scheduler/scheduler_events.h"

namespace vpk {

namespace {

// The checks go from the strongest state down: a line that cannot run shows its problem, then come
// running, queued and inactive. Only otherwise is the next run shown, with " (overdue)" added when
// the row is overdue.
QString RowText(const Scheduler::Row& row) {
    const ScheduledLine& line = *row.line;
    QString text = QString::fromStdString(TargetLabel(line.target)) + " — ";
    if (line.status == LineStatus::NotRunnable)
        return text + "cannot run: " + QString::fromStdString(line.problem);
    if (row.running) return text + "running";
    if (row.queued) return text + "queued";
    if (line.status == LineStatus::Inactive) return text + "inactive";
    text +=
        row.next ? "next " + QString::fromStdString(FormatLocalMinute(*row.next)) : QString("no next run");
    if (row.overdue) text += " (overdue)";
    return text;
}

}  // namespace

void FillSchedulerMenu(QMenu& menu, Scheduler& scheduler) {
    menu.clear();
    if (!scheduler.Table().automate) menu.addAction("Automation is off: nothing runs")->setEnabled(false);
    for (const auto& row : scheduler.Rows()) {
        const ScheduledLine& line = *row.line;
        if (line.status == LineStatus::NotRunnable) {
            menu.addAction(RowText(row))->setEnabled(false);
            continue;
        }
        QMenu* sub = menu.addMenu(RowText(row));
        QAction* runNow = sub->addAction("Run now");
        runNow->setEnabled(!row.running && !row.queued);
        // The target is copied into the lambda because the next refill or a reload may replace the
        // row's line. With the menu as context object, the connection ends with the menu.
        const std::string target = line.target;
        QObject::connect(runNow, &QAction::triggered, &menu,
                         [&scheduler, target] { scheduler.RunNow(target); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction("Close the scheduler"), &QAction::triggered, qApp, &QApplication::quit);
}

int RunSchedulerTray(int argc, char** argv, Scheduler& scheduler, SchedulerEvents& events) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // This is checked before QApplication is built, so the -1 fallback to headless happens before
    // Qt reaches for the platform.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return -1;
    QApplication app(argc, argv);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return -1;
    // Only a tray icon and menus exist, so closing a window must not end the scheduler.
    app.setQuitOnLastWindowClosed(false);

    QSystemTrayIcon tray(app.style()->standardIcon(QStyle::SP_DriveHDIcon));
    QMenu menu;
    tray.setContextMenu(&menu);
    tray.setToolTip("vpk_run: backup schedule");
    FillSchedulerMenu(menu, scheduler);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] { FillSchedulerMenu(menu, scheduler); });
    tray.show();

    QSocketNotifier requests(events.SignalFd(), QSocketNotifier::Read);
    QSocketNotifier watch(events.WatchFd(), QSocketNotifier::Read);
    QObject::connect(&requests, &QSocketNotifier::activated, &app, [&] {
        events.ReadSignals();
        if (events.QuitRequested()) app.quit();
    });
    QObject::connect(&watch, &QSocketNotifier::activated, &app, [&] { events.ReadWatch(); });
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, &app, [&] {
        if (events.TakeReload()) {
            scheduler.Reload();
            // With automation and the tray both off, the scheduler has nothing left to do, and the
            // process ends.
            if (!scheduler.Table().automate && !scheduler.Table().tray) {
                app.quit();
                return;
            }
        }
        scheduler.Tick();
    });
    beat.start(1000);
    // The first tick comes right away rather than a second later.
    scheduler.Tick();
    const int status = app.exec();
    scheduler.SaveState();
    // A non-zero status from the loop wins; otherwise the status is 1 when any run failed.
    return status != 0 ? status : (scheduler.AnyFailed() ? 1 : 0);
}

}  // namespace vpk
