#pragma once
// Time zone and wall-clock helpers for the scheduler tests: the zone is set per test (TZ), times are
// written as local wall times "2026-03-29 02:30" or as UTC "2026-03-29 01:00Z".
#include <cstdlib>
#include <ctime>
#include <string>

#include "scheduler/schedule_calendar.h"

namespace vpk::test {

class ZoneScope {
  public:
    explicit ZoneScope(const std::string& zone) {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        ::setenv("TZ", zone.c_str(), 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (hadOld_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    bool hadOld_ = false;
    std::string old_;
};

// "YYYY-MM-DD HH:MM" local (existing, unambiguous wall times only), or with a trailing "Z" in UTC.
inline std::int64_t At(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi);
    if (text.back() == 'Z') {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        return static_cast<std::int64_t>(::timegm(&tm));
    }
    return WallTimeToUnix(y, mo, d, h, mi);
}

inline std::string Utc(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    ::gmtime_r(&tt, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%MZ", &tm);
    return text;
}

}  // namespace vpk::test
