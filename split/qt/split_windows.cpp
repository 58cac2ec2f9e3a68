/*
 * Connects the split and restore windows to the backup program's Runner and opens them modally.
 * ToolHostOf forwards texts, button captions and log lines to the runner. Each opener builds its
 * window on the stack, runs exec() and reads the result after it returns.
 */
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "lang/language_keys.h"
#include "platform/file_system.h"
#include "runner/runner.h"
#include "split/qt/split_windows.h"
#include "ui/qt_component_tree.h"

namespace vpk {

split::ToolHost ToolHostOf(Runner& runner) {
    split::ToolHost host;
    // These lambdas capture the runner by reference, so it must outlive every host built from it.
    host.text = [&runner](std::string_view key) { return runner.Text(key); };
    host.button = [&runner](std::string_view key) { return runner.Button(key); };
    host.log = [&runner](const std::string& line) { runner.Log(line); };
    // A local event loop runs until the single-shot timer quits it, so the windows keep repainting
    // and taking clicks while the caller waits.
    host.wait = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    host.programFolder = runner.Paths().programFolder;
    return host;
}

void OpenSplitWindow(Runner& runner, QWidget* parent) {
    TFormCut window(runner.Language(), runner.Paths().settingsFile, ToolHostOf(runner), parent);
    window.exec();
}

void OpenRestoreWindow(Runner& runner, QWidget* parent) {
    TFormRest window(runner.Language(), runner.Paths().settingsFile, ToolHostOf(runner), parent);
    window.exec();
}

bool SplitArchiveWindow(Runner& runner, QWidget* parent, const std::string& source,
                        const std::string& archiveName, std::string& destFolder) {
    const split::StagedSource staged(source, archiveName);
    // With an empty staged path no window opens and false is returned.
    if (staged.Path().empty()) return false;
    TFormCut window(runner.Language(), runner.Paths().settingsFile, ToolHostOf(runner), parent);
    window.Preset(staged.Path(), destFolder);
    window.exec();
    // Read back even after a failed cut, so a folder the user changed is returned either way.
    destFolder = window.Destination();
    return window.Result();
}

int RunRestoreStart(Runner& runner) {
    // No main window exists in this start: the restore window is translated through its own tree.
    ui::QtComponentTree tree;
    runner.Language().SetApplication(&tree);
    runner.Language().Properties() = language_keys::PropertyList(language_keys::BackupTranslations());
    bool restored = false;
    {
        // The window's own scope destroys it before the language is detached from the tree.
        TFormRest window(runner.Language(), runner.Paths().settingsFile, ToolHostOf(runner));
        window.exec();
        restored = window.Result();
    }
    runner.Language().SetApplication(nullptr);
    runner.SaveRunLog();
    return restored ? 0 : 1;
}

}  // namespace vpk
