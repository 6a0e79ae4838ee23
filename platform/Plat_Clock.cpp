/*
 * Gives the local date and time of an instant as text, the instant coming from SOURCE_DATE_EPOCH
 * when that is usable.
 */
#include "Plat_Clock.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

Plat_DateTime Plat_LocalDateTime(std::time_t t) {
    std::tm tm {};
    localtime_r(&t, &tm);
    char date[16];
    char time[16];
    std::strftime(date, sizeof date, "%Y%m%d", &tm);
    std::strftime(time, sizeof time, "%H%M%S", &tm);
    return {date, time};
}

Plat_DateTime Plat_SystemClock::now() {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        long long secs = 0;
        const char* end = epoch + std::strlen(epoch);
        auto [p, ec] = std::from_chars(epoch, end, secs);
        // Only a whole non-negative number counts: "12x" or "-5" falls through to the real time.
        if (ec == std::errc() && p == end && secs >= 0) return Plat_LocalDateTime(static_cast<std::time_t>(secs));
    }
    return Plat_LocalDateTime(std::time(nullptr));
}
