#include "Bas_StoMI.h"

#include "common/Cmn_Text.h"
#include "common/Cmn_Texts.h"
#include "convert/Bas_Nmea.h"
#include "platform/Plat_FileSystem.h"
#include "platform/Plat_LineWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// True when the first field of the line is exactly "$GPGGA".
bool StoMI_IsGga(std::string_view line) {
    constexpr std::string_view kId = "$GPGGA";
    return line.substr(0, kId.size()) == kId && (line.size() == kId.size() || line[kId.size()] == ',');
}

// The quick way. A log holds millions of "$GPGGA" lines of one form; splitting each into fields
// and records and reading its numbers as doubles cost several times more than reading and
// writing the file. StoMI_QuickImportLine converts such a line in one look at its first 64
// bytes, with whole numbers only. It takes only what it converts exactly as the general way
// does and declines all else, so every failure and its number still come from one place: the
// general way (StoMI_SplitGga, StoMI_FormatImportLine).

// Where the first 64 bytes of a line hold commas and dots: bit i stands for byte i, and bits
// past the end of a shorter line are clear.
struct StoMI_ByteMasks {
    std::uint64_t commas = 0;
    std::uint64_t dots = 0;
};

StoMI_ByteMasks StoMI_ScanBytes(std::string_view text) {
    StoMI_ByteMasks m;
#if defined(__SSE2__)
    // Sixteen bytes a step, which every x86-64 processor has; by far most GGA lines are longer
    // than 64 bytes.
    if (text.size() >= 64) {
        const __m128i comma = _mm_set1_epi8(','), dot = _mm_set1_epi8('.');
        for (int i = 0; i < 4; ++i) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + 16 * i));
            auto bits = [i](__m128i hit) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * i);
            };
            m.commas |= bits(_mm_cmpeq_epi8(x, comma));
            m.dots |= bits(_mm_cmpeq_epi8(x, dot));
        }
        return m;
    }
#endif
    const std::size_t n = std::min<std::size_t>(text.size(), 64);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        m.commas |= static_cast<std::uint64_t>(c == ',') << i;
        m.dots |= static_cast<std::uint64_t>(c == '.') << i;
    }
    return m;
}

// std::popcount without the library call it becomes where the processor's baseline has no
// such instruction (x86-64): the bits summed in pairs, fours and bytes, the bytes by one product.
constexpr int StoMI_BitCount(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The lowest n bits (n < 64): with a mask shifted down to a field's first byte, its bytes.
constexpr std::uint64_t StoMI_Low(std::size_t n) { return (std::uint64_t{1} << n) - 1; }

// Fractions of a minute with more digits than this go the general way: they are read as one
// 8-byte word, N x 6000 stays far inside 64 bits, and the whole-number rounding below provably
// equals the general way's.
constexpr std::size_t kQuickFractionMax = 8;

constexpr bool StoMI_IsDigit(char c) { return c >= '0' && c <= '9'; }

// UtcTime hhmmss[.sss] in bytes begin..end of the line, with a two-digit hour -> HH:MM:SS at p.
// Gives the end of what it wrote, or nullptr when the time is not of that form. (The pieces of
// the quick way hand their ends back rather than move a char*& along: a char written through
// it could be the pointer itself, so the compiler would reload it after every byte.)
char* StoMI_QuickTime(std::string_view text, const StoMI_ByteMasks& m, std::size_t begin, std::size_t end, char* p) {
    // Six characters before the first "." or the end, the first two of them digits.
    if (end < begin + 6 || ((m.dots >> begin) & StoMI_Low(6)) != 0) return nullptr;
    if (end > begin + 6 && ((m.dots >> (begin + 6)) & 1) == 0) return nullptr;
    const char* t = text.data() + begin;
    if (!StoMI_IsDigit(t[0]) || !StoMI_IsDigit(t[1])) return nullptr;
    int hour = (t[0] - '0') * 10 + (t[1] - '0') + 9;  // Japan Standard Time
    if (hour >= 24) hour -= 24;
    std::memcpy(p, Cmn_DigitPairs + 2 * hour, 2);
    p[2] = ':';
    std::memcpy(p + 3, t + 2, 2);  // minutes and seconds as they stand
    p[5] = ':';
    std::memcpy(p + 6, t + 4, 2);
    return p + 8;
}

// The number of the k characters (1 to 8) that end just before `end`, read as one word; false
// when any of them is no digit. The bytes before them count as zeros, then pairs, fours and
// eights of digits are joined by three multiplications instead of one step a digit.
bool StoMI_ReadDigits(const char* end, std::size_t k, std::uint64_t& n) {
    std::uint64_t w = 0;  // byte i (from the lowest) holds end[i - 8]
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, end - 8, 8);
    } else {
        for (int i = 0; i < 8; ++i) w |= std::uint64_t{static_cast<unsigned char>(end[i - 8])} << (8 * i);
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t ours = ~std::uint64_t{0} << (8 * (8 - k));  // the bytes of the k characters
    w = (w ^ (kOnes * '0')) & ours;  // "0" to "9" -> 0 to 9; any other byte is 10 or more
    // A byte of 10 or more: its low seven bits plus 118 reach the top bit, or it had the top bit.
    if ((((w & (kOnes * 0x7F)) + kOnes * 118) | w) & (kOnes * 0x80) & ours) return false;
    w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFull;
    w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFull;
    n = (w * 10000 + (w >> 32)) & 0xFFFFFFFFull;
    return true;
}

// Hundredths of a second of N / Scale minutes: round(N x 6000 / Scale). False on an exact half.
template <std::uint64_t Scale>
bool StoMI_RoundedHundredths(std::uint64_t n, std::uint64_t& hundredths) {
    const std::uint64_t scaled = n * 6000;
    const std::uint64_t rest = scaled % Scale;
    hundredths = scaled / Scale + (2 * rest > Scale ? 1 : 0);
    return 2 * rest != Scale;
}

// NMEA ddmm.mmmm in bytes begin..end of the line -> D.MM.SS.ss at p; gives the end, or nullptr.
// The general way rounds the double of N x 60 / 10^k to hundredths of a second; round(N x 6000 /
// 10^k) in whole numbers is the same wherever the exact value is no half: for the k <= 8 taken
// here it then lies at least 1/(2 x 10^8) from one, far more than the doubles can err (about
// 10^-12 on values below 6000). Exact halves (possible from 5 digits on) are declined, so they
// keep the general way's choice.
[[gnu::always_inline]] inline char* StoMI_QuickCoordinate(std::string_view text, const StoMI_ByteMasks& m, std::size_t begin, std::size_t end, char* p) {
    const std::uint64_t dots = (m.dots >> begin) & StoMI_Low(end - begin);
    if (dots == 0) return nullptr;
    const std::size_t dot = begin + static_cast<std::size_t>(std::countr_zero(dots));
    const std::size_t k = end - dot - 1;  // digits of the fraction of a minute
    if (dot < begin + 2 || k == 0 || k > kQuickFractionMax) return nullptr;
    std::uint64_t n = 0;
    if (!StoMI_ReadDigits(text.data() + end, k, n)) return nullptr;
    std::uint64_t hundredths = 0;  // 0 to 6000
    bool rounded = false;
    // One division by a constant for each length: a multiplication, where a division by a
    // variable would be the slowest step of the line.
    switch (k) {
    case 1: rounded = StoMI_RoundedHundredths<10>(n, hundredths); break;
    case 2: rounded = StoMI_RoundedHundredths<100>(n, hundredths); break;
    case 3: rounded = StoMI_RoundedHundredths<1000>(n, hundredths); break;
    case 4: rounded = StoMI_RoundedHundredths<10000>(n, hundredths); break;
    case 5: rounded = StoMI_RoundedHundredths<100000>(n, hundredths); break;
    case 6: rounded = StoMI_RoundedHundredths<1000000>(n, hundredths); break;
    case 7: rounded = StoMI_RoundedHundredths<10000000>(n, hundredths); break;
    case 8: rounded = StoMI_RoundedHundredths<100000000>(n, hundredths); break;
    default: break;
    }
    if (!rounded) return nullptr;

    // D: the degree digits as they stand. Four bytes at once cover the usual two or three; the
    // bytes past D that this writes are overwritten just below.
    const std::size_t degrees = dot - 2 - begin;
    std::memcpy(p, text.data() + begin, 4);
    for (std::size_t i = 4; i < degrees; ++i) p[i] = text[begin + i];
    p += degrees;
    p[0] = '.';
    std::memcpy(p + 1, text.data() + dot - 2, 2);  // MM
    p[3] = '.';
    std::memcpy(p + 4, Cmn_DigitPairs + 2 * (hundredths / 100), 2);  // SS.ss
    p[6] = '.';
    std::memcpy(p + 7, Cmn_DigitPairs + 2 * (hundredths % 100), 2);
    return p + 9;
}

}  // namespace

std::size_t StoMI_QuickImportLine(std::string_view text, char* line) {
    constexpr std::string_view kStart = "$GPGGA,";
    if (text.substr(0, kStart.size()) != kStart) return 0;
    const StoMI_ByteMasks m = StoMI_ScanBytes(text);

    // Fields 1 (UtcTime), 2 (Latitude) and 4 (Longitude) lie between the first five commas.
    std::size_t comma[5];
    std::uint64_t rest = m.commas;
    for (std::size_t& at : comma) {
        if (rest == 0) return 0;
        at = static_cast<std::size_t>(std::countr_zero(rest));
        rest &= rest - 1;
    }
    // 15 fields, as the general way demands: nine commas more, those past the first 64 bytes
    // counted only when needed.
    int more = 9 - StoMI_BitCount(rest);
    for (std::size_t i = 64; more > 0 && i < text.size(); ++i) more -= text[i] == ',' ? 1 : 0;
    if (more > 0) return 0;

    char* p = StoMI_QuickTime(text, m, comma[0] + 1, comma[1], line);
    if (!p) return 0;
    *p++ = ',';
    if (!(p = StoMI_QuickCoordinate(text, m, comma[1] + 1, comma[2], p))) return 0;
    *p++ = ',';
    if (!(p = StoMI_QuickCoordinate(text, m, comma[3] + 1, comma[4], p))) return 0;
    *p++ = ',';
    p = std::copy(StoMI_Code.begin(), StoMI_Code.end(), p);
    *p++ = ',';
    p = std::copy(StoMI_Mark.begin(), StoMI_Mark.end(), p);
    return static_cast<std::size_t>(p - line);
}

void StoMI_SplitGga(GgaRecord& gga, const std::vector<std::string_view>& fields) {
    if (fields.size() < 15) throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
    std::string_view* slots[] = {&gga.SentenceId, &gga.UtcTime, &gga.Latitude, &gga.NorthSouth,
                                 &gga.Longitude, &gga.EastWest, &gga.FixQuality, &gga.SatelliteCount,
                                 &gga.Hdop, &gga.Altitude, &gga.AltitudeUnit, &gga.GeoidSeparation,
                                 &gga.GeoidUnit, &gga.DgpsAge, &gga.StationAndChecksum};
    for (std::size_t i = 0; i < 15; ++i) *slots[i] = fields[i];
}

void StoMI_AppendJapanTime(std::string& out, std::string_view utcTime) {
    // Fractions of a second (hhmmss.sss) are allowed by NMEA; the time is what stands before them.
    std::string_view t = utcTime.substr(0, Cmn_FindShort(utcTime, '.'));
    if (t.size() < 4) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    std::string_view hourText = t.substr(0, t.size() - 4);
    if (!Cmn_AllDigits(hourText)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    // Only the last two digits of an hour ever stand, so longer digit runs cannot overflow: the
    // last four digits decide them, and 10000 more keeps a longer hour from looking below 15.
    std::string_view tail = hourText.size() > 4 ? hourText.substr(hourText.size() - 4) : hourText;
    std::string_view head = hourText.substr(0, hourText.size() - tail.size());
    int hour = 0;
    for (char c : tail) hour = hour * 10 + (c - '0');
    if (head.find_first_not_of('0') != std::string_view::npos) hour += 10000;
    hour += 9;  // Japan Standard Time, no daylight saving
    if (hour >= 24) hour -= 24;
    // Two digits, the last two of a longer number.
    out.append(Cmn_DigitPairs + 2 * (hour % 100), 2);
    out += ':';
    out += t.substr(t.size() - 4, 2);
    out += ':';
    out += t.substr(t.size() - 2);
}

std::string StoMI_JapanTime(std::string_view utcTime) {
    std::string out;
    StoMI_AppendJapanTime(out, utcTime);
    return out;
}

void StoMI_AppendCoordinate(std::string& out, std::string_view c) {
    std::size_t dot = Cmn_FindShort(c, '.');
    // Without a "." the whole text stands where the fraction of a minute would.
    if (dot == std::string_view::npos) throw Cmn_Fault{Cmn_AllDigits(c) ? Cmn_ErrInvalidArgument : Cmn_ErrTypeMismatch};
    // N x 60 / 10^k, with N the k digits of the fraction: ".2345" reads as 0.2345, and anything
    // but digits after the "." is no number.
    double f = 0;
    if (!Cmn_ParseDecimal(c.substr(dot), f)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    if (dot < 2) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    out += c.substr(0, dot - 2);
    out += '.';
    out += c.substr(dot - 2, 2);
    out += '.';
    Cmn_AppendPicture00_00(out, f * 60.0);
}

void StoMI_SignedSource(std::string& out, std::string_view nmea, bool negative) {
    out.clear();
    if (negative && nmea.find_first_of("123456789") != std::string_view::npos) out += '-';
    out += nmea;
}

std::string StoMI_Coordinate(std::string_view c) {
    std::string out;
    StoMI_AppendCoordinate(out, c);
    return out;
}

void StoMI_FormatImportLine(ImportRecord& record, const GgaRecord& gga, std::string& line) {
    record.Time.clear();
    StoMI_AppendJapanTime(record.Time, gga.UtcTime);
    record.Latitude.assign(gga.Latitude);
    record.Longitude.assign(gga.Longitude);
    StoMI_BuildImportLine(line, record, StoMI_AppendCoordinate);
}

void StoMI_GeneralImportLine(std::string_view text, StoMI_LineScratch& scratch, std::string& line) {
    Cmn_Split(text, ',', scratch.fields);
    StoMI_SplitGga(scratch.gga, scratch.fields);
    StoMI_FormatImportLine(scratch.record, scratch.gga, line);
}

namespace {

// A log of any NMEA receiver. Line 1 is read like every other; nothing in the log is fatal but
// the failures of the files themselves. A log without a single usable line is no data: its
// empty output is removed, and the count of what was passed over says why.
bool StoMI_ConvertAnyReceiver(Cmn_Env& env, const std::string& inputPath, std::string& outputPath,
                              std::string* passedOver, Plat_OutputFile* hold) {
    outputPath = StoMI_OutputPath(inputPath, env.clock.now(), env.outputDir);
    Nmea_LogReader reader;
    // Held until the whole log is read: a log without a single usable line is no product, and
    // its empty output must never take the name, where a product of another conversion may stand.
    Plat_OutputFile own;
    Plat_OutputFile& product = hold ? *hold : own;
    // Only a caller's hold is an intermediate file; our own is the product, published below.
    const bool written = Cmn_WriteOutput(env, {{outputPath}, {}, Plat_ProgressStep::GpsLog, &product, hold != nullptr},
                                         [&](Cmn_Step& s) {
        Cmn_Input& in = s.openInput(inputPath);
        ImportRecord record;
        std::string line;
        std::string_view text;
        Nmea_Fix fix;
        while (in.next(text)) {
            if (reader.read(text, fix) != Nmea_LineKind::Fix) continue;
            record.Time.clear();
            StoMI_AppendJapanTime(record.Time, fix.UtcTime);
            StoMI_SignedSource(record.Latitude, fix.Latitude, fix.South);
            StoMI_SignedSource(record.Longitude, fix.Longitude, fix.West);
            StoMI_BuildImportLine(line, record, StoMI_AppendCoordinate);
            s.out().writeLine(line);
        }
    });
    if (!written) return false;
    if (reader.taken() == 0) {
        product.discard();
        Cmn_ShowMessage(env, Cmn_MsgNoData, Plat_BoxExclamation, Nmea_PassedOverLine(reader.passedOver()));
        return false;
    }
    if (!hold) {
        try {
            own.publish();
        } catch (const Plat_IoError& e) {
            Cmn_ReportFailure(env, Cmn_FromIoError(e));
            return false;
        }
    }
    if (passedOver) *passedOver = Nmea_PassedOverLine(reader.passedOver());
    return true;
}

}  // namespace

bool StoMI_Convert(Cmn_Env& env, const std::string& inputPath, std::string& outputPath,
                   const StoMI_LogReading& reading, std::string* passedOver, Plat_OutputFile* hold) {
    if (passedOver) passedOver->clear();
    if (reading.AnyReceiver) return StoMI_ConvertAnyReceiver(env, inputPath, outputPath, passedOver, hold);
    StoMI_LineScratch scratch;
    std::string line;
    char quickLine[StoMI_QuickLineMax];
    auto isHeader = [](std::string_view text) {
        return text.find("wgs-84") != std::string_view::npos && text.find("@Sonygps") != std::string_view::npos;
    };
    auto convertLine = [&](std::string_view text, Plat_LineWriter& out) {
        // Only the first field decides whether a line is used; the other sentences are
        // passed over without splitting them.
        if (text.empty()) throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
        if (!StoMI_IsGga(text)) return;
        // The usual line goes the quick way, built straight in the output's buffer when
        // that has room left; every other line goes the general way.
        char* room = out.roomFor(StoMI_QuickLineMax);
        if (std::size_t n = StoMI_QuickImportLine(text, room ? room : quickLine)) {
            if (room) out.endLineAt(room + n);
            else out.writeLine(std::string_view(quickLine, n));
        } else {
            StoMI_GeneralImportLine(text, scratch, line);
            out.writeLine(line);
        }
    };
    return StoMI_WriteImportText(env, inputPath, outputPath, Plat_ProgressStep::GpsLog, isHeader, convertLine, hold);
}
