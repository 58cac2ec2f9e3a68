/*
 * Catches what a delivered event or a wrapped command throws and shows its message in an error
 * dialog through the installed Dialogs, so the exception ends here.
 */
#include "ui/guarded_application.h"

#include <exception>

#include "platform/dialogs.h"

namespace vpk::ui {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportCommandError(error.what());
    } catch (...) {
        ReportCommandError("Unknown error");
    }
    // Reached only after a throw: the event then counts as not handled.
    return false;
}

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ReportCommandError(error.what());
    } catch (...) {
        ReportCommandError("Unknown error");
    }
}

void ReportCommandError(const std::string& message) {
    DialogRequest request;
    request.caption = "Error";
    request.icon = "#";
    request.lines = {message};
    request.buttons = {"OK"};
    Dialogs::Current().Ask(request);
}

}  // namespace vpk::ui
