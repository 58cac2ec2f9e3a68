/*
 * Checks the Dialogs implementations from the outside. A parameterised fixture runs the console
 * and scripted dialogs with no answer available. The shared conformance suite drives each
 * implementation through a DialogsUser adapter. ScriptUser queues answers and texts in a
 * ScriptedDialogs, while ConsoleUser feeds lines through a string stream and reads the console
 * output back from a temporary file. Further tests cover ScriptedDialogs' order and request log,
 * Dialogs::Install and Current, and EventPump installation.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/event_pump.h"
#include "support/dialogs_conformance.h"

namespace vpk {
namespace {

// What every Dialogs implementation does when nobody answers: a scripted one with an empty script and
// the console one without a terminal both close the dialog, which answers the last (cancelling) button.
class UnansweredDialogs : public ::testing::TestWithParam<std::string> {
  protected:
    // For the console case stdin is duplicated before it is reopened on /dev/null, so TearDown can
    // put the real descriptor back. savedStdin_ stays -1 in the scripted case, and TearDown then
    // does nothing.
    void SetUp() override {
        if (GetParam() == "console") {
            // No terminal: standard input from /dev/null.
            savedStdin_ = ::dup(STDIN_FILENO);
            std::FILE* null = std::freopen("/dev/null", "r", stdin);
            ASSERT_NE(null, nullptr);
            dialogs_ = std::make_unique<ConsoleDialogs>();
        } else {
            dialogs_ = std::make_unique<ScriptedDialogs>();
        }
    }
    void TearDown() override {
        if (savedStdin_ >= 0) {
            ::dup2(savedStdin_, STDIN_FILENO);
            ::close(savedStdin_);
        }
    }
    std::unique_ptr<Dialogs> dialogs_;
    int savedStdin_ = -1;
};

TEST_P(UnansweredDialogs, TakeTheCancellingButton) {
    const DialogRequest requests[] = {
        {"Question", "?", {"Replace the archive?"}, {"Yes", "No", "Cancel"}},
        {"Warning", "!", {"Disk full", "Insert another disk"}, {"OK", "Stop"}},
        {"Info", "", {"Done"}, {"OK"}},
        {"Broken", "", {}, {}},
    };
    // These are the last buttons, numbered from 1: 3 of three, 2 of two and 1 of one. A request
    // with no buttons still answers 1.
    const int expected[] = {3, 2, 1, 1};
    for (std::size_t i = 0; i < std::size(requests); ++i)
        EXPECT_EQ(dialogs_->Ask(requests[i]), expected[i]) << i;
    // A declined text prompt returns false and must leave the caller's string as it was.
    std::string text = "unchanged";
    EXPECT_FALSE(dialogs_->AskText("Password", "Password:", true, text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(
        dialogs_->AskNewPassword({"Password", "Password:", "Again:", "Differ", {"OK", "Cancel"}}, text));
    EXPECT_EQ(text, "unchanged");
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, UnansweredDialogs, ::testing::Values("console", "scripted"));

// The user of the scripted dialogs writes the script.
class ScriptUser : public test::DialogsUser {
  public:
    Dialogs& Under() override { return dialogs_; }
    // Button 0 stands for pressing nothing.
    void WillPress(int button) override {
        if (button) dialogs_.QueueAnswer(button);  // an empty script closes the dialog
    }
    void WillType(std::vector<std::pair<std::string, std::string>> attempts, bool cancel) override {
        for (auto& [first, second] : attempts) {
            dialogs_.QueueText(first);
            dialogs_.QueueText(second);
        }
        if (cancel) dialogs_.QueueText("\x18");
        // Mismatches counted so far become the base, so Mismatches reports only those caused by
        // the queued attempts.
        base_ = dialogs_.MismatchesShown();
    }
    int Mismatches() const override { return dialogs_.MismatchesShown() - base_; }

  private:
    ScriptedDialogs dialogs_;
    int base_ = 0;
};

// The user of the console dialogs types lines on a terminal; the end of input closes or cancels.
class ConsoleUser : public test::DialogsUser {
  public:
    // in_ and out_ are declared before dialogs_, so they are built before the console dialogs
    // receive them.
    ConsoleUser() : out_(std::tmpfile()), dialogs_(in_, out_, true) {}
    ~ConsoleUser() override { std::fclose(out_); }
    Dialogs& Under() override { return dialogs_; }
    void WillPress(int button) override { Type(button ? std::to_string(button) + "\n" : ""); }
    // The cancel flag is unused: once the typed lines run out, the end of input cancels.
    void WillType(std::vector<std::pair<std::string, std::string>> attempts, bool) override {
        std::string lines;
        for (auto& [first, second] : attempts) lines += first + "\n" + second + "\n";
        Type(lines);  // after the last line, the end of input cancels
        base_ = Printed().size();
    }
    // Counts each "differ" printed after base_. Each search resumes one character past the last
    // hit.
    int Mismatches() const override {
        const std::string printed = Printed().substr(base_);
        int count = 0;
        for (std::size_t at = printed.find("differ"); at != std::string::npos;
             at = printed.find("differ", at + 1))
            ++count;
        return count;
    }

  private:
    // clear() drops the end-of-input state left by the previous answer; otherwise the new lines
    // would not be read.
    void Type(const std::string& lines) {
        in_.str(lines);
        in_.clear();
    }
    // The temporary file is both written and read. It is flushed before rewinding, and afterwards
    // seeks back to the end so the next output is appended.
    std::string Printed() const {
        std::fflush(out_);
        std::string text;
        std::rewind(out_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out_)) > 0;) text.append(buffer, n);
        std::fseek(out_, 0, SEEK_END);
        return text;
    }
    std::istringstream in_;
    std::FILE* out_;
    ConsoleDialogs dialogs_;
    std::size_t base_ = 0;
};

TEST(DialogsConformance, ScriptedDialogs) {
    ScriptUser user;
    test::ExpectDialogsConformance(user);
}

TEST(DialogsConformance, ConsoleDialogsOnATerminal) {
    ConsoleUser user;
    test::ExpectDialogsConformance(user);
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryRequest) {
    ScriptedDialogs script;
    script.QueueAnswer(1);
    // 9 is more than the two buttons, so this answer becomes button 2.
    script.QueueAnswer(9);  // more than the dialog has: the last button
    script.QueueText("secret");
    script.QueueText("\x18");
    const DialogRequest request{"Q", "?", {"Go on?"}, {"Yes", "No"}};
    EXPECT_EQ(script.Ask(request), 1);
    EXPECT_EQ(script.Ask(request), 2);
    std::string text;
    EXPECT_TRUE(script.AskText("Disk", "Label:", false, text));
    EXPECT_EQ(text, "secret");
    EXPECT_FALSE(script.AskText("Disk", "Label:", false, text));
    // Every Ask and AskText is logged, including the cancelled one. Entry 2 is the first AskText.
    ASSERT_EQ(script.Asked().size(), 4u);
    EXPECT_EQ(script.Asked()[0].lines, std::vector<std::string>{"Go on?"});
    EXPECT_EQ(script.Asked()[2].caption, "Disk");

    Dialogs::Install(&script);
    EXPECT_EQ(&Dialogs::Current(), &script);
    // With no dialogs installed, Current falls back to console dialogs.
    Dialogs::Install(nullptr);
    EXPECT_NE(dynamic_cast<ConsoleDialogs*>(&Dialogs::Current()), nullptr);
}

TEST(EventPump, InstalledPumpReceivesTheCalls) {
    struct CountingPump : EventPump {
        int calls = 0;
        void ProcessPending() override { ++calls; }
    } pump;
    ProcessPendingEvents();  // the default pump does nothing and must not fail
    EventPump::Install(&pump);
    ProcessPendingEvents();
    ProcessPendingEvents();
    EventPump::Install(nullptr);
    ProcessPendingEvents();
    // Only the two calls made while the pump was installed reach it.
    EXPECT_EQ(pump.calls, 2);
}

}  // namespace
}  // namespace vpk
