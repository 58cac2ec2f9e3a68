#pragma once
// Questions and messages. Core code asks through Dialogs; the Qt message dialog, the console and the
// tests each implement it, and one conformance test holds the three to the same answers. A button
// number is 1..count, numbered from the left; a dialog closed without a button (close box, no terminal,
// end of input) answers the last button, which every caller treats as cancel. Every text arrives
// translated. Calls come from the user-interface thread only.
#include <cstdio>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vpk {

// The two forms of the message dialog: the backup program's, with up to six left-aligned lines, and
// the query wizard's, with two centred lines (the first one wraps).
enum class DialogForm { Lines, TwoCentredLines };

struct DialogRequest {
    std::string caption;
    std::string icon;                  // "?" question, "!" warning, "#" forbidden, else none
    std::vector<std::string> lines;    // up to 6 (TwoCentredLines: up to 2)
    std::vector<std::string> buttons;  // 1..4 captions
    DialogForm form = DialogForm::Lines;
    int defaultButton = 1;  // the one Enter presses
};

// A new password, typed twice. When the two entries differ both are emptied, the mismatch text is
// shown and the request stays open; it ends only with two equal entries (which may both be empty)
// or a cancel.
struct PasswordRequest {
    std::string caption;
    std::string prompt;                // the first field
    std::string confirmPrompt;         // the second field
    std::string mismatch;              // shown after entries that differ
    std::vector<std::string> buttons;  // OK and Cancel captions
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual int Ask(const DialogRequest& request) = 0;  // the number of the button pressed
    // A line of text the user must type (a password, a disk label …); false when cancelled.
    virtual bool AskText(const std::string& caption, const std::string& prompt, bool secret,
                         std::string& text) = 0;
    // True with the password typed twice alike; false when cancelled (password left as it was). A fake
    // that only answers questions cancels, as a dialog nobody answers does.
    virtual bool AskNewPassword(const PasswordRequest& request, std::string& password);

    static Dialogs& Current();
    static void Install(Dialogs* dialogs);  // nullptr restores the console dialogs; caller owns it
};

// Asks on the terminal (stdin a tty); without one answers the last button / cancels. The streams can be
// given (a test plays the user on a terminal); "terminal" then says whether they count as one.
class ConsoleDialogs : public Dialogs {
  public:
    ConsoleDialogs() = default;
    ConsoleDialogs(std::istream& in, std::FILE* out, bool terminal)
        : in_(&in), out_(out), terminal_(terminal) {}
    int Ask(const DialogRequest& request) override;
    bool AskText(const std::string& caption, const std::string& prompt, bool secret,
                 std::string& text) override;
    bool AskNewPassword(const PasswordRequest& request, std::string& password) override;

  private:
    bool Terminal() const;
    bool ReadLine(bool secret, std::string& line);
    std::istream* in_ = nullptr;  // nullptr: std::cin, with echo turned off for secrets
    std::FILE* out_ = stderr;
    std::optional<bool> terminal_;
};

// Answers from a script, in order, and records every request; an exhausted script answers the last
// button / cancels. A new password takes two queued texts per attempt, as typed in the two fields.
class ScriptedDialogs : public Dialogs {
  public:
    void QueueAnswer(int button) { answers_.push_back(button); }
    void QueueText(std::string text) { texts_.push_back(std::move(text)); }  // "\x18" = cancel
    int Ask(const DialogRequest& request) override;
    bool AskText(const std::string& caption, const std::string& prompt, bool secret,
                 std::string& text) override;
    bool AskNewPassword(const PasswordRequest& request, std::string& password) override;
    // Every request, a text or password request recorded as caption, prompts and buttons.
    const std::vector<DialogRequest>& Asked() const { return asked_; }
    int MismatchesShown() const { return mismatches_; }

  private:
    bool NextText(std::string& text);
    std::deque<int> answers_;
    std::deque<std::string> texts_;
    std::vector<DialogRequest> asked_;
    int mismatches_ = 0;
};

}  // namespace vpk
