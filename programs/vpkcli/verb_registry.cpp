/*
 * Keeps the verb table in a function-local static, built on first use, so registrations from
 * static initialisers in any file find it ready, and turns command-line paths into virtual paths.
 */
#include "programs/vpkcli/verb_registry.h"

#include <cctype>
#include <filesystem>

#include "platform/file_system.h"

namespace vpk::cli {

std::vector<Verb>& Verbs() {
    static std::vector<Verb> verbs;
    return verbs;
}

std::string ArgumentPath(const std::string& arg) {
    // A drive letter and colon mark a path already in virtual form.
    if (arg.size() >= 2 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':') return arg;
    std::error_code ec;
    auto absolute = std::filesystem::absolute(arg, ec);
    return Fs().ToVirtual(ec ? arg : absolute.lexically_normal().string());
}

}  // namespace vpk::cli
