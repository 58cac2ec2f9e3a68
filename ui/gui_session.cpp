#include "ui/gui_session.h"

#include <QApplication>

#include "ui/guarded_application.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_event_pump.h"

namespace vpk::ui {

GuiSession::GuiSession(int& argc, char** argv)
    : application_(std::make_unique<GuardedApplication>(argc, argv)),
      dialogs_(std::make_unique<QtDialogs>()),
      pump_(std::make_unique<QtEventPump>()) {
    // Windows are shown by the run modes when they need to; closing the last one must not end a run.
    QApplication::setQuitOnLastWindowClosed(false);
    Dialogs::Install(dialogs_.get());
    EventPump::Install(pump_.get());
}

GuiSession::~GuiSession() {
    Dialogs::Install(nullptr);
    EventPump::Install(nullptr);
}

}  // namespace vpk::ui
