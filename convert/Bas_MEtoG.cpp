#include "Bas_MEtoG.h"

#include "common/Cmn_Text.h"

#include <cmath>
#include <cstdint>

namespace {

// "経度[世界測地系],緯度[世界測地系]" in UTF-8 and in Shift_JIS (code page 932).
constexpr std::string_view kHeaderUtf8 = "経度[世界測地系],緯度[世界測地系]";
constexpr std::string_view kHeaderSjis =
    "\x8C\x6F\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E],\x88\xDC\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E]";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

bool MEtoG_IsHeader(std::string_view line) {
    if (line.substr(0, kHeaderSjis.size()) == kHeaderSjis) return true;
    if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom) line.remove_prefix(kUtf8Bom.size());
    return line.substr(0, kHeaderUtf8.size()) == kHeaderUtf8;
}

void MEtoG_FillRecord(ImportRecord& record, const std::vector<std::string_view>& fields) {
    if (fields.size() < 2) throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
    record.Time = "00:00:00";  // the export data holds no time
    record.Latitude.assign(fields[1]);
    record.Longitude.assign(fields[0]);
}

namespace {

// A whole number with at least two digits, as the picture "00" writes it.
void MEtoG_AppendTwoDigitsOrMore(std::string& out, std::uint64_t n) {
    char buf[24];
    char* const end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (end - p < 2) *--p = '0';
    out.append(p, end);
}

// The quick way of the usual coordinate, a whole number of up to 15 digits without a sign, in
// whole numbers. Below 10^15 every step of the general way is exact in doubles, or (the two
// floors) off by far less than the distance to the next whole number, so both ways find the
// same degrees, minutes and thousandths of a second. The seconds' rounding to hundredths is
// exact here unless the thousandths end in 5, the one case where the double of the general way
// decides: its picture is kept for that case. Declines (false) any other text.
bool MEtoG_QuickCoordinate(std::string& out, std::string_view text) {
    if (text.empty() || text.size() > 15) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    const std::uint64_t rest = v % 3600000;
    const std::uint64_t thousandths = rest % 60000;  // of a second
    MEtoG_AppendTwoDigitsOrMore(out, v / 3600000);
    out += '.';
    MEtoG_AppendTwoDigitsOrMore(out, rest / 60000);
    out += '.';
    if (thousandths % 10 == 5) {
        Cmn_AppendPicture00_00(out, static_cast<double>(thousandths) / 1000.0);
        return true;
    }
    const std::uint64_t hundredths = (thousandths + 5) / 10;
    MEtoG_AppendTwoDigitsOrMore(out, hundredths / 100);
    out += '.';
    out.append(Cmn_DigitPairs + 2 * (hundredths % 100), 2);
    return true;
}

}  // namespace

void MEtoG_AppendCoordinate(std::string& out, std::string_view text) {
    if (MEtoG_QuickCoordinate(out, text)) return;
    double v = 0;
    if (!Cmn_ParseDecimal(text, v)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    // A position south or west: the sign, then the degrees, minutes and seconds of the magnitude,
    // since the track reading takes a leading "-" as the sign of the whole coordinate.
    if (v < 0) {
        out += '-';
        v = -v;
    }
    double degrees = std::floor(v / 3600000.0);
    double minutes = std::floor((v - 3600000.0 * degrees) / 60000.0);
    double seconds = ((v - 3600000.0 * degrees) - 60000.0 * minutes) / 1000.0;
    Cmn_AppendPicture00(out, degrees);
    out += '.';
    Cmn_AppendPicture00(out, minutes);
    out += '.';
    Cmn_AppendPicture00_00(out, seconds);
}

std::string MEtoG_Coordinate(std::string_view text) {
    std::string out;
    MEtoG_AppendCoordinate(out, text);
    return out;
}

void MEtoG_FormatRecord(const ImportRecord& record, std::string& line) {
    StoMI_BuildImportLine(line, record, MEtoG_AppendCoordinate);
}

std::string MEtoG_FormatRecord(const ImportRecord& record) {
    std::string line;
    MEtoG_FormatRecord(record, line);
    return line;
}

bool MEtoG_Convert(Cmn_Env& env, const std::string& inputPath, std::string& outputPath, Plat_OutputFile* hold) {
    std::vector<std::string_view> fields;
    ImportRecord record;
    std::string prevLongitude;
    std::string prevLatitude;
    std::string line;
    auto convertLine = [&](std::string_view text, Plat_LineWriter& out) {
        Cmn_Split(text, ',', fields);
        MEtoG_FillRecord(record, fields);
        // Converted before the duplicate test, so a bad repeated line still fails.
        MEtoG_FormatRecord(record, line);
        if (record.Longitude != prevLongitude || record.Latitude != prevLatitude) out.writeLine(line);
        prevLongitude.swap(record.Longitude);
        prevLatitude.swap(record.Latitude);
    };
    return StoMI_WriteImportText(env, inputPath, outputPath, Plat_ProgressStep::ExportData, MEtoG_IsHeader, convertLine,
                                 hold);
}
