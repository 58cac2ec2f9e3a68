// `vortipak ARCHIVE` on a real X display (Xvfb): the viewer window shows the archive, and closing it
// with the close box ends the program with status 0 after the run log was saved.
#include <gtest/gtest.h>

#ifdef VPK_TEST_X11
#include <signal.h>

#include <chrono>
#include <thread>

#include "console_fixture.h"
// Last: Xlib's macros (None, Status, Bool) would rename names of our own headers.
#include <X11/Xlib.h>

namespace vpk::test {
namespace {

// A private X server for one test, ended with it.
class PrivateDisplay {
  public:
    PrivateDisplay() {
        number_ = 70 + static_cast<int>(::getpid() % 200);
        name_ = ":" + std::to_string(number_);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 100 && display_ == nullptr; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            display_ = XOpenDisplay(name_.c_str());
        }
    }
    ~PrivateDisplay() {
        if (display_ != nullptr) XCloseDisplay(display_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Display* X() const { return display_; }
    const std::string& Name() const { return name_; }

    // A top-level window whose title holds text; 0 when none shows within the time.
    Window WaitForWindow(const std::string& text, int seconds) const {
        for (int i = 0; i < seconds * 10; ++i) {
            if (Window w = Find(DefaultRootWindow(display_), text)) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }
    // What the close box sends.
    void Close(Window window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

  private:
    Window Find(Window parent, const std::string& text) const {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes{};
            char* name = nullptr;
            if (XGetWindowAttributes(display_, children[i], &attributes) &&
                attributes.map_state == IsViewable && XFetchName(display_, children[i], &name) &&
                name != nullptr) {
                if (std::string(name).find(text) != std::string::npos) found = children[i];
            }
            if (name != nullptr) XFree(name);
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    int number_ = 0;
    std::string name_;
    pid_t pid_ = -1;
    Display* display_ = nullptr;
};

class ViewerStartTest : public ConsoleFixture {};

TEST_F(ViewerStartTest, ClosingTheViewerEndsTheProgramWithTheRunLogSaved) {
    if (!ToolAvailable("Xvfb")) GTEST_SKIP() << "Xvfb not installed";
    PrivateDisplay display;
    if (display.X() == nullptr) GTEST_SKIP() << "Xvfb did not start";
    // An empty archive: the end record alone.
    WriteHostFile(C("shown.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    ASSERT_FALSE(HostExists(install_.ProgramHost() + "/VPKLogrun.txt"));
    // A desktop hands over the host path.
    const pid_t pid = Spawn({C("shown.zip")}, {{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
    const Window window = display.WaitForWindow("shown.zip", 30);
    ASSERT_NE(window, 0u) << Output();
    display.Close(window);
    int status = -1;
    for (int i = 0; i < 300; ++i) {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (status == -1) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(status, 0) << Output();
    EXPECT_NE(RunLog().find(Text("020021")), std::string::npos) << RunLog();
}

}  // namespace
}  // namespace vpk::test
#endif
