// Stored schedule lines of any shape: the parser reads only inside the text, a refused line keeps the
// reset values and always has a reason, and an accepted one is written back to a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/schedule_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const vpk::ParsedScheduleLine parsed = vpk::ParseScheduleLine(line);
    if (!parsed.Ok()) {
        if (parsed.settings != vpk::ResetSchedule() || parsed.position == 0 ||
            vpk::DescribeError(parsed).empty()) {
            std::abort();
        }
        return 0;
    }
    (void)vpk::FindScheduleProblem(parsed.settings);
    (void)vpk::DescribeSchedule(parsed.settings);
    const std::string written = vpk::BuildScheduleLine(parsed.settings, parsed.target);
    const vpk::ParsedScheduleLine again = vpk::ParseScheduleLine(written);
    if (!again.Ok() || again.settings != parsed.settings || again.target != parsed.target) std::abort();
    if (vpk::BuildScheduleLine(again.settings, again.target) != written) std::abort();
    return 0;
}
