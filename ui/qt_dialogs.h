#pragma once
// The Qt answer to the core's questions: the message dialog for choices (both forms), an input box for
// texts, the two-field request for a new password.
#include "platform/dialogs.h"
#include "ui/message_dialog.h"

namespace vpk::ui {

// A core question as the message dialog shows it: in the six-line form one text goes on line 2 with
// line 1 empty, two or more fill the lines from the top; in the two-line form the texts are lines 1
// and 2. The button count is the number of captions.
Dlg2BtnTexts TextsOf(const DialogRequest& request);

class QtDialogs : public Dialogs {
  public:
    int Ask(const DialogRequest& request) override;
    bool AskText(const std::string& caption, const std::string& prompt, bool secret,
                 std::string& text) override;
    bool AskNewPassword(const PasswordRequest& request, std::string& password) override;
};

}  // namespace vpk::ui
