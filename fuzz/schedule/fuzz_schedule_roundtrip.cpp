// Write-then-read: any valid settings and target, written by the writer, read back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/schedule_line.h"

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    // Once the input is used up every further draw returns 0, so even an empty input builds
    // complete settings: inactive, day rule 0 and all times 00:00.
    std::uint8_t Next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Reduces a byte into 0..bound-1 by remainder; for example, byte 61 with bound 60 gives 1.
    int Below(int bound) { return Next() % bound; }
    vpk::ClockTime Time() { return {Below(24), Below(60)}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    vpk::ScheduleSettings s;
    // Bit 0 sets active, bit 1 picks the repeated time rule, bit 2 sets background and bit 3 sets
    // wait.
    const std::uint8_t flags = in.Next();
    s.active = flags & 1;
    s.dayRule = static_cast<vpk::DayRule>(in.Below(3));
    const std::uint8_t days = in.Next();
    // Week days only mean something for the week-days rule; the writer writes none otherwise.
    for (int d = 0; d < 7; ++d) s.weekDays[d] = s.dayRule == vpk::DayRule::WeekDays && (days >> d & 1);
    // The month item is drawn only for the monthly rule and is otherwise kept at 1.
    s.monthItem = s.dayRule == vpk::DayRule::Monthly ? 1 + in.Below(vpk::month_item::kCount) : 1;
    s.timeRule = flags & 2 ? vpk::TimeRule::Repeated : vpk::TimeRule::Once;
    // All four times are drawn whatever the rule, so the target always starts after the same
    // number of bytes.
    const vpk::ClockTime a = in.Time(), b = in.Time(), c = in.Time(), d = in.Time();
    if (s.timeRule == vpk::TimeRule::Once) {
        s.once = a;
    } else {
        s.start = b;
        s.end = c;
        s.interval = d;
    }
    s.background = flags & 4;
    s.wait = flags & 8;
    std::string target(reinterpret_cast<const char*>(in.data), in.size);
    // An empty or all-blank target becomes "1", so the round trip is only checked with a target
    // that has a non-blank character.
    if (target.find_first_not_of(' ') == std::string::npos) target = "1";

    const vpk::ParsedScheduleLine parsed = vpk::ParseScheduleLine(vpk::BuildScheduleLine(s, target));
    if (!parsed.Ok() || parsed.settings != s || parsed.target != target) std::abort();
    return 0;
}
