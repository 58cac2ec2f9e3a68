/*
 * Implements the Dialogs hooks and two backends. The console backend prints each request to a FILE
 * and reads answers from a terminal or from a given stream. The scripted backend replays queued
 * answers and records every request. Current returns the installed backend, or else one console
 * backend shared by the whole process, so Install must come before the calls it is meant to catch.
 */
#include "platform/dialogs.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace vpk {

namespace {

// Not owned: Install stores the caller's pointer and Current dereferences it, so the object must
// outlive its installation.
Dialogs* installed = nullptr;

// A queued text equal to this one stands for a text dialog that was cancelled.
constexpr const char* kCancelText = "\x18";

// The answer of a dialog closed without a button: the last one, the cancelling one by convention.
int LastButton(const DialogRequest& request) {
    // With no buttons the answer is still 1, so a caller never receives 0.
    return std::max<int>(1, static_cast<int>(request.buttons.size()));
}

void PrintRequest(std::FILE* out, const DialogRequest& request) {
    std::fprintf(out, "%s%s\n", request.icon.empty() ? "" : (request.icon + " ").c_str(),
                 request.caption.c_str());
    for (const auto& line : request.lines) std::fprintf(out, "  %s\n", line.c_str());
}

}  // namespace

Dialogs& Dialogs::Current() {
    static ConsoleDialogs console;
    // The console backend is built on the first call and shared afterwards.
    return installed ? *installed : console;
}

void Dialogs::Install(Dialogs* dialogs) {
    installed = dialogs;
}

// The base implementation cancels, so a backend that does not override it never changes the
// password.
bool Dialogs::AskNewPassword(const PasswordRequest&, std::string&) {
    return false;
}

bool ConsoleDialogs::Terminal() const {
    // A terminal flag given to the constructor overrides the check on whether stdin is a tty.
    return terminal_ ? *terminal_ : ::isatty(STDIN_FILENO) != 0;
}

bool ConsoleDialogs::ReadLine(bool secret, std::string& line) {
    if (in_) {
        const bool ok = static_cast<bool>(std::getline(*in_, line));
        // A given stream has no echo to turn off; the newline only stands in for the line break
        // that a hidden entry leaves.
        if (secret) std::fprintf(out_, "\n");
        return ok;
    }
    termios saved{};
    // Echo is turned off only when the terminal settings could be read; otherwise a secret is
    // typed visibly.
    const bool hide = secret && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    // Echo is restored before the newline is printed.
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(out_, "\n");
    }
    return ok;
}

int ConsoleDialogs::Ask(const DialogRequest& request) {
    PrintRequest(out_, request);
    const int last = LastButton(request);
    // Without a terminal, or with one button or none, the dialog does not wait: it prints the last
    // button as the choice.
    if (!Terminal() || request.buttons.size() <= 1) {
        if (!request.buttons.empty()) std::fprintf(out_, "  -> %s\n", request.buttons.back().c_str());
        return last;
    }
    for (;;) {
        for (std::size_t i = 0; i < request.buttons.size(); ++i) {
            std::fprintf(out_, "  [%zu] %s\n", i + 1, request.buttons[i].c_str());
        }
        std::fprintf(out_, "Choice (1-%d): ", last);
        std::string line;
        if (!ReadLine(false, line)) return last;  // end of input closes the dialog
        char* end = nullptr;
        // strtol accepts a leading number, so "2x" picks button 2. An empty or non-numeric line,
        // or a number outside 1..last, lists the buttons again.
        const long choice = std::strtol(line.c_str(), &end, 10);
        if (end != line.c_str() && choice >= 1 && choice <= last) return static_cast<int>(choice);
    }
}

bool ConsoleDialogs::AskText(const std::string& caption, const std::string& prompt, bool secret,
                             std::string& text) {
    // Having no terminal counts as cancel, and text is left unchanged.
    if (!Terminal()) return false;
    std::fprintf(out_, "%s\n%s ", caption.c_str(), prompt.c_str());
    std::string line;
    if (!ReadLine(secret, line)) return false;
    text = line;
    return true;
}

bool ConsoleDialogs::AskNewPassword(const PasswordRequest& request, std::string& password) {
    if (!Terminal()) return false;
    std::fprintf(out_, "%s\n", request.caption.c_str());
    for (;;) {
        std::string first, second;
        std::fprintf(out_, "%s ", request.prompt.c_str());
        if (!ReadLine(true, first)) return false;
        std::fprintf(out_, "%s ", request.confirmPrompt.c_str());
        if (!ReadLine(true, second)) return false;
        // Equal entries end the request, even when both are empty. Otherwise the mismatch text is
        // shown and both prompts repeat.
        if (first == second) {
            password = first;
            return true;
        }
        std::fprintf(out_, "%s\n", request.mismatch.c_str());
    }
}

int ScriptedDialogs::Ask(const DialogRequest& request) {
    asked_.push_back(request);
    const int last = LastButton(request);
    if (answers_.empty()) return last;
    const int answer = answers_.front();
    answers_.pop_front();
    // A script answering a button the dialog does not have would test nothing real.
    return std::clamp(answer, 1, last);
}

bool ScriptedDialogs::NextText(std::string& text) {
    if (texts_.empty()) return false;
    std::string answer = std::move(texts_.front());
    texts_.pop_front();
    // The cancel text uses up its slot but leaves text unchanged.
    if (answer == kCancelText) return false;
    text = std::move(answer);
    return true;
}

bool ScriptedDialogs::AskText(const std::string& caption, const std::string& prompt, bool secret,
                              std::string& text) {
    (void)secret;
    // Recorded with no icon and the prompt as its only line, so tests can check it through Asked.
    asked_.push_back(DialogRequest{caption, "", {prompt}, {}});
    return NextText(text);
}

bool ScriptedDialogs::AskNewPassword(const PasswordRequest& request, std::string& password) {
    asked_.push_back(
        DialogRequest{request.caption, "", {request.prompt, request.confirmPrompt}, request.buttons});
    for (;;) {
        std::string first, second;
        // Each attempt uses up two texts. If the script runs out, or either text is a cancel, the
        // whole request is cancelled.
        if (!NextText(first) || !NextText(second)) return false;
        if (first == second) {
            password = first;
            return true;
        }
        // Counts each attempt whose two texts differed, one for each time the mismatch text would
        // be shown.
        ++mismatches_;
    }
}

}  // namespace vpk
