#pragma once
// Logs of any NMEA 0183 receiver: which lines give a track point, and why the others are passed
// over. Receivers write GGA lines before they have a fix, under other talkers than "GP", cut
// the last line when the power goes, and write one GGA a satellite system for the same fix; none
// of that should fail a whole log.
#include <cstdint>
#include <string>
#include <string_view>

// What becomes of one line.
enum class Nmea_LineKind {
    Fix,       // a GGA line with a usable position: taken
    Other,     // any other sentence or text: passed over without being counted, as always
    Header,    // the GPS-CS1K header on line 1: passed over without being counted
    Blank,     // empty, or blanks only
    Checksum,  // "*hh" present and not the sentence's checksum
    CutShort,  // fewer than 15 fields, or a checksum cut off after its "*"
    NoFix,     // fix quality empty or 0
    BadValue,  // time, latitude or longitude empty, not of its form, or out of range
    SameTime,  // the same time field as the line taken last
};

// The parts of a taken GGA line that the track needs; views into the line.
struct Nmea_Fix {
    std::string_view UtcTime;    // hhmmss[.s...]
    std::string_view Latitude;   // ddmm.mmmm (at least one degree digit)
    std::string_view Longitude;  // dddmm.mmmm
    bool South = false;          // "S" in the hemisphere field
    bool West = false;           // "W"
};

// True when the first field is "$" + two capital letters + "GGA".
bool Nmea_IsGga(std::string_view line);
// True for the GPS-CS1K header line ("@Sonygps" and "wgs-84", with case).
bool Nmea_IsCs1kHeader(std::string_view line);
// Judges one line by itself; it never answers Header or SameTime, which need the place of the
// line in the log. `fix` is filled only for Fix.
Nmea_LineKind Nmea_ClassifyLine(std::string_view line, Nmea_Fix& fix);

// The passed-over lines that the user is told about, by reason.
struct Nmea_PassedOver {
    std::uint64_t NoFix = 0;
    std::uint64_t Checksum = 0;
    std::uint64_t CutShort = 0;
    std::uint64_t BadValue = 0;
    std::uint64_t Blank = 0;
    std::uint64_t SameTime = 0;
    std::uint64_t Total() const { return NoFix + Checksum + CutShort + BadValue + Blank + SameTime; }
};

// A whole log, one line after the other: line 1 may be the header, and a GGA line with the time
// of the last line taken is passed over, since a track has one point a fix.
class Nmea_LogReader {
public:
    Nmea_LineKind read(std::string_view line, Nmea_Fix& fix);
    const Nmea_PassedOver& passedOver() const { return passed_; }
    std::uint64_t taken() const { return taken_; }

private:
    bool first_ = true;
    std::string lastTime_;
    std::uint64_t taken_ = 0;
    Nmea_PassedOver passed_;
};

// "読み飛ばした行: 12（測位なし 9、チェックサム不一致 2、途中で切れた行 1）": the total, then each
// reason that occurred, in a fixed order. Empty when no line was passed over.
std::string Nmea_PassedOverLine(const Nmea_PassedOver& passed);
