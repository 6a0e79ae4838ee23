// brackenfold-bench-gen: writes test inputs of a chosen size for the benchmark.
//
//   brackenfold-bench-gen log|import|export SIZE OUT
//
// All three kinds describe the same track: a vehicle at about 10 m/s driving slow loops around
// Kyoto, one fix a second from 2009-07-15 03:00:00 UTC on.
//   log     Sony GPS-CS1K NMEA log: the "@Sonygps/ver1.0/wgs-84" header, then a $GPGGA and a
//           $GPRMC sentence per second, CR LF. Input of modes 0 and 1.
//   import  Mapple import text of that track, exactly what mode 0 makes of the log. Input of mode 2.
//   export  Mapple export data of that track (Shift_JIS header, thousandths of a second of arc).
//           Input of mode 3.
// SIZE is the size of the log in bytes, with an optional K, M or G suffix (powers of 1024): the
// log ends with the last fix that fits, so it is at most SIZE bytes long. The import and export
// files hold the same fixes as the log of that size, so every mode converts the same track.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kLogHeader = "@Sonygps/ver1.0/wgs-84";
// "経度[世界測地系],緯度[世界測地系]" in Shift_JIS, as the map program exports it.
constexpr std::string_view kExportHeader =
    "\x8C\x6F\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E],\x88\xDC\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E]";

constexpr double kPi = 3.14159265358979323846;

// One fix: the position in ten-thousandths of a minute of arc, so the NMEA text, the import text
// and the export data all stand for exactly the same point.
struct Bench_Fix {
    std::int64_t lat;  // north
    std::int64_t lng;  // east
    std::int64_t second;  // seconds since the start of the track
    int speedTenthsKnot;
    int courseTenthsDeg;
};

class Bench_Track {
public:
    Bench_Fix next() {
        Bench_Fix f{};
        f.second = t_;
        f.lat = std::llround(lat_ * 600000.0);
        f.lng = std::llround(lng_ * 600000.0);
        // Heading turns slowly, faster and slower in turn, so the loops drift about.
        double turn = 0.1 + 0.08 * std::sin(static_cast<double>(t_) / 900.0);
        heading_ = std::fmod(heading_ + turn, 360.0);
        double rad = heading_ * kPi / 180.0;
        constexpr double kMetresPerDegree = 111320.0;
        lat_ += kSpeed * std::cos(rad) / kMetresPerDegree;
        lng_ += kSpeed * std::sin(rad) / (kMetresPerDegree * std::cos(lat_ * kPi / 180.0));
        f.speedTenthsKnot = static_cast<int>(kSpeed * 1.943844 * 10.0 + 0.5);
        f.courseTenthsDeg = static_cast<int>(heading_ * 10.0);
        ++t_;
        return f;
    }

private:
    static constexpr double kSpeed = 10.0;  // metres a second
    double lat_ = 35.011600;
    double lng_ = 135.768100;
    double heading_ = 45.0;
    std::int64_t t_ = 0;
};

// Appends a whole number padded with zeros to `width` digits.
void Bench_Digits(std::string& out, std::int64_t value, int width) {
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    for (auto n = p - buf; n < width; ++n) out += '0';
    out.append(buf, p);
}

// ddmm.mmmm (or dddmm.mmmm) from ten-thousandths of a minute.
void Bench_NmeaAngle(std::string& out, std::int64_t v, int degreeDigits) {
    Bench_Digits(out, v / 600000, degreeDigits);
    Bench_Digits(out, (v / 10000) % 60, 2);
    out += '.';
    Bench_Digits(out, v % 10000, 4);
}

// D.MM.SS.ss as mode 0 writes it: the fraction of a minute times 60, in hundredths of a second.
// The hundredths are (ten-thousandths of a minute) * 0.6, never an exact half.
void Bench_DmsAngle(std::string& out, std::int64_t v, int degreeDigits) {
    Bench_Digits(out, v / 600000, degreeDigits);
    out += '.';
    Bench_Digits(out, (v / 10000) % 60, 2);
    out += '.';
    std::int64_t hundredths = ((v % 10000) * 6 + 5) / 10;
    Bench_Digits(out, hundredths / 100, 2);
    out += '.';
    Bench_Digits(out, hundredths % 100, 2);
}

struct Bench_Clock {
    int hour, minute, second, day, month, year;
};

// UTC of a fix: the track starts on 2009-07-15 at 03:00:00.
Bench_Clock Bench_UtcOf(std::int64_t second) {
    std::int64_t s = second + 3 * 3600;
    std::int64_t days = s / 86400 + 14440;  // 2009-07-15 is day 14440 since 1970-01-01
    s %= 86400;
    // Civil date from a day number (Howard Hinnant's algorithm).
    days += 719468;
    std::int64_t era = days / 146097;
    std::int64_t doe = days - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60), day, month, year};
}

// Closes an NMEA sentence: "*" and the XOR of the characters between "$" and "*".
void Bench_Checksum(std::string& sentence) {
    unsigned sum = 0;
    for (std::size_t i = 1; i < sentence.size(); ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    static constexpr char kHex[] = "0123456789ABCDEF";
    sentence += '*';
    sentence += kHex[(sum >> 4) & 15];
    sentence += kHex[sum & 15];
    sentence += "\r\n";
}

// hhmmss, `afterTime`, the latitude, ",N,", the longitude, ",E,": the start of both sentences.
void Bench_TimeAndPosition(std::string& s, const Bench_Clock& c, const Bench_Fix& f, const char* afterTime) {
    Bench_Digits(s, c.hour, 2);
    Bench_Digits(s, c.minute, 2);
    Bench_Digits(s, c.second, 2);
    s += afterTime;
    Bench_NmeaAngle(s, f.lat, 2);
    s += ",N,";
    Bench_NmeaAngle(s, f.lng, 3);
    s += ",E,";
}

void Bench_LogRecord(std::string& out, const Bench_Fix& f) {
    Bench_Clock c = Bench_UtcOf(f.second);
    std::string s = "$GPGGA,";
    Bench_TimeAndPosition(s, c, f, ",");
    s += "1,07,1.2,";
    Bench_Digits(s, 40 + f.second % 17, 1);
    s += ".0,M,36.7,M,,0000";
    Bench_Checksum(s);
    out += s;
    s = "$GPRMC,";
    Bench_TimeAndPosition(s, c, f, ",A,");
    Bench_Digits(s, f.speedTenthsKnot / 10, 1);
    s += '.';
    Bench_Digits(s, f.speedTenthsKnot % 10, 1);
    s += ',';
    Bench_Digits(s, f.courseTenthsDeg / 10, 1);
    s += '.';
    Bench_Digits(s, f.courseTenthsDeg % 10, 1);
    s += ',';
    Bench_Digits(s, c.day, 2);
    Bench_Digits(s, c.month, 2);
    Bench_Digits(s, c.year % 100, 2);
    s += ",,,A";
    Bench_Checksum(s);
    out += s;
}

void Bench_ImportRecord(std::string& out, const Bench_Fix& f) {
    Bench_Clock c = Bench_UtcOf(f.second);
    Bench_Digits(out, (c.hour + 9) % 24, 2);  // Japan time, as mode 0 writes it
    out += ':';
    Bench_Digits(out, c.minute, 2);
    out += ':';
    Bench_Digits(out, c.second, 2);
    out += ',';
    Bench_DmsAngle(out, f.lat, 2);
    out += ',';
    Bench_DmsAngle(out, f.lng, 3);
    out += ",17,/\r\n";
}

void Bench_ExportRecord(std::string& out, const Bench_Fix& f) {
    // One ten-thousandth of a minute is 6 thousandths of a second of arc.
    Bench_Digits(out, f.lng * 6, 1);
    out += ',';
    Bench_Digits(out, f.lat * 6, 1);
    out += "\r\n";
}

bool Bench_ParseSize(std::string_view text, std::uint64_t& size) {
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K': case 'k': unit = 1ull << 10; break;
        case 'M': case 'm': unit = 1ull << 20; break;
        case 'G': case 'g': unit = 1ull << 30; break;
        default: break;
        }
        if (unit != 1) text.remove_suffix(1);
    }
    std::uint64_t n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return false;
    size = n * unit;
    return true;
}

int Bench_Usage() {
    std::fputs("usage: brackenfold-bench-gen log|import|export SIZE[K|M|G] OUT\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Bench_Usage();
    const std::string_view kind = argv[1];
    std::uint64_t size = 0;
    if (!Bench_ParseSize(argv[2], size)) return Bench_Usage();
    void (*record)(std::string&, const Bench_Fix&) = nullptr;
    std::string_view header;
    if (kind == "log") {
        record = Bench_LogRecord;
        header = kLogHeader;
    } else if (kind == "import") {
        record = Bench_ImportRecord;
    } else if (kind == "export") {
        record = Bench_ExportRecord;
        header = kExportHeader;
    } else {
        return Bench_Usage();
    }

    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    std::string block;
    if (!header.empty()) {
        block.append(header);
        block += "\r\n";
    }
    // The log's own bytes decide how many fixes there are, whichever kind is written.
    std::uint64_t logBytes = kLogHeader.size() + 2;
    Bench_Track track;
    std::string sentences;
    while (logBytes <= size) {
        const Bench_Fix fix = track.next();
        sentences.clear();
        Bench_LogRecord(sentences, fix);
        logBytes += sentences.size();
        if (logBytes > size) break;
        record(block, fix);
        if (block.size() >= (1u << 20)) {
            if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) break;
            block.clear();
        }
    }
    if (kind == "log" && size < kLogHeader.size() + 2) block.clear();
    bool ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
