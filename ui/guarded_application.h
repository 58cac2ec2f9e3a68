#pragma once
// The programs' application object. Every command of a window runs inside an event the application
// delivers, so this is the one boundary every command crosses: an error a command raises (a settings
// file that refuses a write, a drive that went away) is shown to the user and the program goes on,
// instead of unwinding out of the event loop and ending the process with the session's memo, counter
// and log unsaved.
#include <QApplication>
#include <functional>
#include <string>

namespace vpk::ui {

class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows a command's error in the message dialog (through the installed Dialogs).
void ReportCommandError(const std::string& message);

// Runs a window command and reports what it raises. Qt's own frames are not built to be unwound (a
// guard object in QAction::activate leaks, and the sanitizer pass sees it), so a command connected to a
// signal catches its errors itself; the application object stays the last resort for the rest.
void RunCommand(const std::function<void()>& command);

}  // namespace vpk::ui
