/*
 * Turns the command-line arguments into a StartPlan. The first argument is mapped from a host path
 * or file URL to its virtual form, then classified into a run mode. Batch modes always get a plan,
 * run in the window or the console. The other modes are refused with a message when there is no
 * display or their window is not built.
 */
#include "runner/start_plan.h"

#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

// Returns -1 for anything that is not a hex digit, which the caller tests before using the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "file:///home/ann/x%20y.zip" → "/home/ann/x y.zip"; empty when it is no local file URL.
std::string LocalFileOfUrl(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (url.size() <= kScheme.size() || !SameText(url.substr(0, kScheme.size()), kScheme)) return {};
    std::string_view rest = url.substr(kScheme.size());
    if (rest.rfind("localhost/", 0) == 0) rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return {};  // another host's file
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape is decoded only when two hex digits follow: "%20" gives 2*16+0 = 32, a space,
        // while "%zz" or a trailing "%4" is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

bool IsBatch(RunMode mode) {
    return mode == RunMode::AllQueries || mode == RunMode::NumberedQuery || mode == RunMode::QueryFile;
}

StartPlan Refuse(StartPlan plan, std::string message) {
    plan.action = StartAction::Refuse;
    plan.message = std::move(message);
    return plan;
}

}  // namespace

std::string VirtualArgument(std::string_view argument) {
    std::string host = LocalFileOfUrl(argument);
    // A file URL that LocalFileOfUrl refused is returned as typed.
    if (host.empty() && argument.size() >= 7 && SameText(argument.substr(0, 7), "file://"))
        return std::string(argument);  // another host's file: nothing here to map it to
    // The program's own switches look like host paths but never are.
    if (SameText(argument, "/min") || SameText(argument, "/ask")) return std::string(argument);
    if (host.empty()) {
        // A Windows path never holds "/"; a Linux one always does unless it is a bare name, which reads
        // the same either way (relative to the current folder, virtual or host).
        const bool windowsForm =
            argument.find('\\') != std::string_view::npos || (argument.size() >= 2 && argument[1] == ':');
        if (windowsForm || argument.find('/') == std::string_view::npos) return std::string(argument);
        host = std::string(argument);
    }
    // A relative host path is made absolute against the current folder and normalised, so
    // "a/../b.zip" becomes "<current>/b.zip"; if that fails, the argument is kept.
    if (host.front() != '/') {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(host, error);
        if (error) return std::string(argument);
        host = absolute.lexically_normal().string();
    }
    std::string virtualPath = FileSystem::Instance().ToVirtual(host);
    // When the host path has no virtual form, the argument stays as typed.
    return virtualPath.empty() ? std::string(argument) : virtualPath;
}

StartPlan PlanStart(const std::vector<std::string>& args, const StartEnvironment& environment) {
    StartPlan plan;
    plan.args = args;
    // Only the first argument is mapped; /min is looked for, in any case, in the second argument
    // only.
    if (!plan.args.empty()) plan.args.front() = VirtualArgument(plan.args.front());
    plan.mode = ClassifyFirstArgument(!plan.args.empty(), plan.args.empty() ? "" : plan.args.front());
    plan.minimized = plan.args.size() > 1 && SameText(plan.args[1], "/min");

    const char* name = RunModeName(plan.mode);
    if (plan.mode == RunMode::Unrecognised) {
        // The message quotes the argument as typed, not its mapped form.
        return Refuse(std::move(plan), "\"" + args.front() +
                                           "\" is not a query number, TOUS, a query file (.vpk), an archive "
                                           "(.zip) or _REST_A");
    }
    if (IsBatch(plan.mode)) {
        // A batch run uses the window only when there is a display and the main window is built;
        // otherwise it runs in the console.
        plan.action = environment.display && environment.mainWindow ? StartAction::WindowBatch
                                                                    : StartAction::ConsoleBatch;
        return plan;
    }
    // The interactive mode and the two windows of their own.
    if (!environment.display) {
        return Refuse(std::move(plan), std::string(name) +
                                           " needs a display, and none was found (DISPLAY and "
                                           "WAYLAND_DISPLAY are not set); batch runs work without one");
    }
    bool built = false;
    switch (plan.mode) {
        case RunMode::Interactive:
            plan.action = StartAction::Interactive;
            built = environment.mainWindow;
            break;
        case RunMode::Viewer:
            plan.action = StartAction::Viewer;
            built = environment.viewer;
            break;
        // Any other mode is planned as a restore.
        default:
            plan.action = StartAction::Restore;
            built = environment.restore;
            break;
    }
    if (!built) return Refuse(std::move(plan), std::string(name) + " is not built yet");
    return plan;
}

}  // namespace vpk
