#include "Bas_MEtoG.h"

#include "common/Cmn_Text.h"

#include <cmath>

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

void MEtoG_AppendCoordinate(std::string& out, std::string_view text) {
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
