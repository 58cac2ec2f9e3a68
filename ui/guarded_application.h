#pragma once
// The programs' application object. Every command of a window runs inside an event the application
// delivers, so this is the one boundary every command crosses: an error a command raises (a settings
// file that refuses a write, a drive that went away) is shown to the user and the program goes on,
// instead of unwinding out of the event loop and ending the process with the session's memo, counter
// and log unsaved.
#include <QApplication>
#include <string>

namespace vpk::ui {

class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows a command's error in the message dialog (through the installed Dialogs).
void ReportCommandError(const std::string& message);

}  // namespace vpk::ui
