#pragma once
// The local date and time that name the output files.
#include <ctime>
#include <string>

struct Plat_DateTime {
    std::string date;  // yyyymmdd
    std::string time;  // hhmmss, 24-hour
};

class Plat_Clock {
public:
    virtual ~Plat_Clock() = default;
    virtual Plat_DateTime now() = 0;
};

// The system clock in the local zone. When SOURCE_DATE_EPOCH holds seconds since 1970, that
// instant (in the local zone) stands in for the present, so names can be reproduced.
class Plat_SystemClock : public Plat_Clock {
public:
    Plat_DateTime now() override;
};

// Formats an instant in the local zone.
Plat_DateTime Plat_LocalDateTime(std::time_t t);
