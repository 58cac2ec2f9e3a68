#pragma once
// The Qt set-up shared by both programs: one application object, the Qt message dialog answering the
// core's questions and the Qt event pump, installed for the session's life and removed after it.
#include <memory>

class QApplication;

namespace vpk::ui {

class QtDialogs;
class QtEventPump;

class GuiSession {
  public:
    GuiSession(int& argc, char** argv);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;
    QApplication& Application() { return *application_; }

  private:
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<QtEventPump> pump_;
};

}  // namespace vpk::ui
