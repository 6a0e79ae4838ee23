/*
 * Judges GPS log lines one at a time and counts the ones passed over. Nmea_LogReader::read
 * recognises the header on the first line, hands other lines to Nmea_ClassifyLine, and then
 * compares the time of a usable fix with the last one taken. Classification runs from cheap to
 * detailed: blank, sentence type, checksum, field count, fix quality, then the values themselves.
 * The reader's counts finally go to Nmea_PassedOverLine, which turns them into one line of text.
 */
#include "Bas_Nmea.h"

#include "common/Cmn_Texts.h"

#include <array>
#include <optional>

namespace {

constexpr std::size_t kGgaFields = 15;

// An empty text is refused, so an empty field or a bare "." with nothing after it fails wherever
// this is asked.
bool Nmea_Digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The caller must have made sure that both characters exist and are digits; nothing is checked
// here.
int Nmea_TwoDigits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

int Nmea_HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Nmea_Blank(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

// hhmmss with an optional fraction of a second: a time of day (a leap second 60 included).
bool Nmea_TimeOk(std::string_view t) {
    const std::size_t dot = t.find('.');
    if (dot != std::string_view::npos && !Nmea_Digits(t.substr(dot + 1))) return false;
    const std::string_view hms = t.substr(0, dot);
    // Length and digits are settled before the pairs are read: "123519" gives 12, 35 and 19.
    if (hms.size() != 6 || !Nmea_Digits(hms)) return false;
    return Nmea_TwoDigits(hms, 0) <= 23 && Nmea_TwoDigits(hms, 2) <= 59 && Nmea_TwoDigits(hms, 4) <= 60;
}

// d...dmm.m...: whole degrees (at least one digit), two digits of minutes, a fraction of a
// minute; the minutes below 60 and the whole value at most maxDegrees.
bool Nmea_CoordinateOk(std::string_view c, int maxDegrees) {
    const std::size_t dot = c.find('.');
    // At least three characters before the dot leave one degree digit ahead of the two minute
    // digits, so dot - 2 below cannot wrap around.
    if (dot == std::string_view::npos || dot < 3) return false;
    const std::string_view whole = c.substr(0, dot);
    const std::string_view fraction = c.substr(dot + 1);
    if (!Nmea_Digits(whole) || !Nmea_Digits(fraction)) return false;
    // For "3540.1234" the dot is at 4, so the minutes are 40 and the degrees "35".
    const int minutes = Nmea_TwoDigits(whole, dot - 2);
    if (minutes >= 60) return false;
    std::string_view degreeText = whole.substr(0, dot - 2);
    while (degreeText.size() > 1 && degreeText.front() == '0') degreeText.remove_prefix(1);
    // With leading zeros gone, four digits are beyond either limit; stopping here also keeps the
    // sum below from overflowing.
    if (degreeText.size() > 3) return false;
    int degrees = 0;
    for (char ch : degreeText) degrees = degrees * 10 + (ch - '0');
    if (degrees > maxDegrees) return false;
    // At the limit itself nothing may follow: "9000.000" passes for 90 degrees, "9000.001" does
    // not.
    if (degrees == maxDegrees) return minutes == 0 && fraction.find_first_not_of('0') == std::string_view::npos;
    return true;
}

// The checksum after "*": nothing when it is absent or right, otherwise why the line is passed over.
std::optional<Nmea_LineKind> Nmea_ChecksumFault(std::string_view line) {
    const std::size_t star = line.find('*');
    if (star == std::string_view::npos) return std::nullopt;
    std::string_view given = line.substr(star + 1);
    while (!given.empty() && (given.back() == ' ' || given.back() == '\t')) given.remove_suffix(1);
    // A lone "*" or "*4" counts as cut short, while "*G" could never have begun a checksum and
    // counts as a mismatch.
    if (given.size() < 2) {
        // "*" or "*4" at the end of the line: the line was cut while it was written.
        if (given.empty() || Nmea_HexDigit(given[0]) >= 0) return Nmea_LineKind::CutShort;
        return Nmea_LineKind::Checksum;
    }
    const int hi = Nmea_HexDigit(given[0]);
    const int lo = Nmea_HexDigit(given[1]);
    if (given.size() != 2 || hi < 0 || lo < 0) return Nmea_LineKind::Checksum;
    unsigned sum = 0;
    // The XOR runs over the characters between "$" and "*". Nmea_IsGga has already matched the
    // first six characters, so star is at least 7 here and star - 1 cannot wrap.
    for (char c : line.substr(1, star - 1)) sum ^= static_cast<unsigned char>(c);
    if (sum == static_cast<unsigned>(hi * 16 + lo)) return std::nullopt;
    return Nmea_LineKind::Checksum;
}

}  // namespace

bool Nmea_IsGga(std::string_view line) {
    if (line.size() < 6 || line[0] != '$' || line.substr(3, 3) != "GGA") return false;
    if (line[1] < 'A' || line[1] > 'Z' || line[2] < 'A' || line[2] > 'Z') return false;
    return line.size() == 6 || line[6] == ',';
}

bool Nmea_IsCs1kHeader(std::string_view line) {
    return line.find("@Sonygps") != std::string_view::npos && line.find("wgs-84") != std::string_view::npos;
}

Nmea_LineKind Nmea_ClassifyLine(std::string_view line, Nmea_Fix& fix) {
    if (Nmea_Blank(line)) return Nmea_LineKind::Blank;
    if (!Nmea_IsGga(line)) return Nmea_LineKind::Other;
    // Judged before the fields are counted, so a line with too few fields and a wrong checksum is
    // reported as Checksum. A line without "*" goes on to the count.
    if (const std::optional<Nmea_LineKind> fault = Nmea_ChecksumFault(line)) return *fault;

    // The first 15 fields; the last of them carries the checksum, which is not needed here.
    std::array<std::string_view, kGgaFields> f{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < kGgaFields) {
        const std::size_t comma = line.find(',', start);
        f[count++] = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Fifteen fields need fourteen commas; fields beyond the fifteenth are ignored.
    if (count < kGgaFields) return Nmea_LineKind::CutShort;

    const std::string_view quality = f[6];
    // Tested before the values, because a receiver without a fix may leave them empty, which would
    // otherwise be counted as BadValue.
    if (quality.find_first_not_of('0') == std::string_view::npos) return Nmea_LineKind::NoFix;  // "" or "0"
    if (!Nmea_Digits(quality)) return Nmea_LineKind::BadValue;
    if (!Nmea_TimeOk(f[1]) || !Nmea_CoordinateOk(f[2], 90) || !Nmea_CoordinateOk(f[4], 180))
        return Nmea_LineKind::BadValue;

    // Reached only after every check has passed, so a refused line leaves fix untouched.
    fix.UtcTime = f[1];
    fix.Latitude = f[2];
    fix.Longitude = f[4];
    fix.South = f[3] == "S";
    fix.West = f[5] == "W";
    return Nmea_LineKind::Fix;
}

Nmea_LineKind Nmea_LogReader::read(std::string_view line, Nmea_Fix& fix) {
    const bool first = first_;
    first_ = false;
    if (first && Nmea_IsCs1kHeader(line)) return Nmea_LineKind::Header;
    Nmea_LineKind kind = Nmea_ClassifyLine(line, fix);
    // The times are compared as text, so "123519" and "123519.00" count as different. fix is
    // already filled at this point, so callers must go by the returned kind.
    if (kind == Nmea_LineKind::Fix && taken_ > 0 && fix.UtcTime == lastTime_) kind = Nmea_LineKind::SameTime;
    switch (kind) {
    case Nmea_LineKind::Fix:
        // Copied, since UtcTime is a view into a line that may be gone by the next call.
        lastTime_.assign(fix.UtcTime);
        ++taken_;
        break;
    case Nmea_LineKind::Blank: ++passed_.Blank; break;
    case Nmea_LineKind::Checksum: ++passed_.Checksum; break;
    case Nmea_LineKind::CutShort: ++passed_.CutShort; break;
    case Nmea_LineKind::NoFix: ++passed_.NoFix; break;
    case Nmea_LineKind::BadValue: ++passed_.BadValue; break;
    case Nmea_LineKind::SameTime: ++passed_.SameTime; break;
    case Nmea_LineKind::Other:
    case Nmea_LineKind::Header: break;
    }
    return kind;
}

std::string Nmea_PassedOverLine(const Nmea_PassedOver& p) {
    if (p.Total() == 0) return {};
    // The order here is the order shown to the user.
    const std::pair<const char*, std::uint64_t> reasons[] = {
        {Cmn_PassedNoFix, p.NoFix},         {Cmn_PassedChecksum, p.Checksum}, {Cmn_PassedCutShort, p.CutShort},
        {Cmn_PassedBadValue, p.BadValue},   {Cmn_PassedBlank, p.Blank},       {Cmn_PassedSameTime, p.SameTime},
    };
    std::string line = Cmn_MsgPassedOver;
    line += std::to_string(p.Total());
    line += Cmn_PassedOpen;
    bool firstReason = true;
    for (const auto& [label, count] : reasons) {
        if (count == 0) continue;
        if (!firstReason) line += Cmn_PassedSeparator;
        firstReason = false;
        line += label;
        line += ' ';
        line += std::to_string(count);
    }
    line += Cmn_PassedClose;
    return line;
}
