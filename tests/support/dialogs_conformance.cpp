/*
 * Drives one Dialogs implementation through a fixed table of button presses and new-password
 * typings, with the DialogsUser playing the person, and expects identical answers from every
 * implementation. In each case the user is told first what it will do (WillPress or WillType),
 * then the Dialogs call is made; that order is needed because the call blocks until the user acts.
 */
#include "support/dialogs_conformance.h"

#include <gtest/gtest.h>

namespace vpk::test {

void ExpectDialogsConformance(DialogsUser& user) {
    Dialogs& dialogs = user.Under();
    const DialogRequest three{
        "Question", "?", {"The archive exists.", "Replace it?"}, {"Yes", "No", "Cancel"}};
    const DialogRequest wizard{"Confirm",
                               "?",
                               {"The query file exists.", "Replace it?"},
                               {"Yes", "No"},
                               DialogForm::TwoCentredLines};
    const DialogRequest one{"Info", "!", {"Done"}, {"OK"}};
    struct Press {
        const DialogRequest* request;
        int press;
        int answer;
    };
    // Ask returns the 1-based button; closing without one (press 0) gives the last button's
    // number, so {&three, 0, 3} yields Cancel and {&wizard, 0, 2} yields No.
    for (const Press& p : {Press{&three, 2, 2}, Press{&three, 0, 3}, Press{&three, 1, 1},
                           Press{&wizard, 1, 1}, Press{&wizard, 0, 2}, Press{&one, 1, 1}}) {
        user.WillPress(p.press);
        EXPECT_EQ(dialogs.Ask(*p.request), p.answer) << p.request->caption << " pressing " << p.press
                                                     << (p.request == &wizard ? " (two-line form)" : "");
    }

    const PasswordRequest request{"Archive password",
                                  "Password:",
                                  "Type it again:",
                                  "The two passwords differ. Please type them again.",
                                  {"OK", "Cancel"}};
    struct Typing {
        std::vector<std::pair<std::string, std::string>> attempts;
        bool cancel;
        bool given;
        std::string password;
        int mismatches;
    };
    // A cancel returns false and leaves the password untouched, an empty pair is accepted as an
    // empty password, and non-ASCII text passes through as typed.
    const Typing typings[] = {
        {{{"s3cret", "s3cret"}}, false, true, "s3cret", 0},
        // Entries that differ are asked again, never taken as a cancel or as either entry.
        {{{"s3cret", "s3cre"}, {"abc", "abd"}, {"abc", "abc"}}, false, true, "abc", 2},
        {{{"x", "y"}}, true, false, "unchanged", 1},
        {{}, true, false, "unchanged", 0},
        {{{"", ""}}, false, true, "", 0},
        {{{"pass word é", "pass word é"}}, false, true, "pass word é", 0},
    };
    for (const Typing& t : typings) {
        user.WillType(t.attempts, t.cancel);
        // Seeded with "unchanged" so a cancel can be seen leaving the caller's string as it was.
        std::string password = "unchanged";
        const std::string what =
            std::to_string(t.attempts.size()) + " attempts, cancel " + std::to_string(t.cancel);
        EXPECT_EQ(dialogs.AskNewPassword(request, password), t.given) << what;
        EXPECT_EQ(password, t.password) << what;
        EXPECT_EQ(user.Mismatches(), t.mismatches) << what;
    }
}

}  // namespace vpk::test
