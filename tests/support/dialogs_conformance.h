#pragma once
// The one conformance test of the Dialogs implementations: the Qt dialogs, the console and the script
// give the same answers to the same user. Each implementation's test supplies a DialogsUser that plays
// the user in its own way (clicks, typed lines, a script) and runs ExpectDialogsConformance.
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace vpk::test {

class DialogsUser {
  public:
    virtual ~DialogsUser() = default;
    virtual Dialogs& Under() = 0;
    // The next question is answered by pressing this button (1 = leftmost); 0 closes it without one.
    virtual void WillPress(int button) = 0;
    // The next new-password request gets each pair typed in its two fields and confirmed in turn;
    // then, with cancel, the request is cancelled.
    virtual void WillType(std::vector<std::pair<std::string, std::string>> attempts, bool cancel) = 0;
    // How many times, since the last WillType, the user was told the entries differ and asked again.
    virtual int Mismatches() const = 0;
};

void ExpectDialogsConformance(DialogsUser& user);

}  // namespace vpk::test
