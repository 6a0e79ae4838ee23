#pragma once
// The Mapple import text and its first writer: a Sony GPS-CS1K NMEA log to Mapple import text.
#include "common/Bas_Cmn.h"
#include "platform/Plat_LineReader.h"
#include "platform/Plat_LineWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The two fixed fields of every import line.
inline constexpr std::string_view StoMI_Code = "17";
inline constexpr std::string_view StoMI_Mark = "/";

// One line of Mapple import text before it is written.
struct ImportRecord {
    std::string Time;       // HH:MM:SS
    std::string Latitude;   // source text: NMEA ddmm.mmmm, or thousandths of a second of arc
    std::string Longitude;  // same form as Latitude
    std::string Code{StoMI_Code};
    std::string Mark{StoMI_Mark};
};

// The first 15 fields of a "$GPGGA" sentence.
struct GgaRecord {
    std::string_view SentenceId, UtcTime, Latitude, NorthSouth, Longitude, EastWest, FixQuality,
        SatelliteCount, Hdop, Altitude, AltitudeUnit, GeoidSeparation, GeoidUnit, DgpsAge,
        StationAndChecksum;
};

// The output name of a text converter: directory + yyyymmdd + hhmmss + "_" + file name + ".txt".
std::string StoMI_OutputPath(const std::string& inputPath, const Plat_DateTime& now);

// How a GPS log is read.
struct StoMI_LogReading {
    // A log of any NMEA receiver: no header needed, every talker's GGA, lines without a usable
    // position passed over and counted, "S" and "W" as negative coordinates, and a log without
    // any usable line is no data.
    bool AnyReceiver = false;
};

// GPS-CS1K log -> Mapple import text beside it. outputPath is set before any file is touched.
// passedOver, when given, receives the line that tells how many lines were passed over (empty
// when none, and always without AnyReceiver).
bool StoMI_Convert(Cmn_Env& env, const std::string& inputPath, std::string& outputPath,
                   const StoMI_LogReading& reading = {}, std::string* passedOver = nullptr);

// The quick way of the usual "$GPGGA" line: writes its import line (without line end) into
// `line`, which has room for StoMI_QuickLineMax bytes, and gives its length; gives 0, having
// judged nothing, for any line it does not take, which then goes the general way below.
inline constexpr std::size_t StoMI_QuickLineMax = 80;
std::size_t StoMI_QuickImportLine(std::string_view text, char* line);

// Copies fields 0 to 14; fewer than 15 fields fail with number 9.
void StoMI_SplitGga(GgaRecord& gga, const std::vector<std::string_view>& fields);
// Fills the record from the GGA fields and gives the output line (without line end).
void StoMI_FormatImportLine(ImportRecord& record, const GgaRecord& gga, std::string& line);
// UTC hhmmss[.sss] -> Japan time HH:MM:SS. Throws Cmn_Failure (5 or 13) on a bad time.
std::string StoMI_JapanTime(std::string_view utcTime);
// NMEA ddmm.mmmm -> D.MM.SS.ss. Throws Cmn_Failure (5 or 13) on a bad coordinate.
std::string StoMI_Coordinate(std::string_view nmea);
// The import line of a filled record, the one form of both writers: `coordinate(line, text)`
// appends the D.MM.SS.ss of a source coordinate. Built left to right in the caller's reused
// text, so the latitude fails first when both coordinates are bad.
template <typename Coordinate>
void StoMI_BuildImportLine(std::string& line, const ImportRecord& record, Coordinate coordinate) {
    line.clear();
    line += record.Time;
    line += ',';
    coordinate(line, record.Latitude);
    line += ',';
    coordinate(line, record.Longitude);
    line += ',';
    line += record.Code;
    line += ',';
    line += record.Mark;
}
// The source text of a coordinate for the record: the NMEA text, with "-" before it south of
// the equator or west of Greenwich, which the import line then carries before its degrees
// ("-3351.9000" gives "-33.51.54.00"). A coordinate of zero gets no sign.
void StoMI_SignedSource(std::string& out, std::string_view nmea, bool negative);
// The parts of StoMI_FormatImportLine, appended to a text the caller reuses.
void StoMI_AppendJapanTime(std::string& out, std::string_view utcTime);
void StoMI_AppendCoordinate(std::string& out, std::string_view nmea);

// The frame both writers of import text share: the output is created first, line 1 must pass
// `isHeader`, the line after it is read at once (a file of the header alone reads past its end),
// and every further line goes to `convertLine(text, out)`, which writes what it makes of it and
// throws Cmn_Fault for a bad line. Every failure is reported, then both files are closed and the
// partial output deleted; a rejected header is reported after the clean-up.
template <typename IsHeader, typename ConvertLine>
bool StoMI_WriteImportText(Cmn_Env& env, const std::string& inputPath, std::string& outputPath,
                           Plat_ProgressStep step, IsHeader isHeader, ConvertLine convertLine) {
    constexpr std::uint64_t kProgressEvery = 1 << 16;
    outputPath = StoMI_OutputPath(inputPath, env.clock.now());
    Cmn_DeleteFile(outputPath);

    std::optional<Plat_LineWriter> out;
    try {
        out.emplace(outputPath);
    } catch (const Plat_IoError& e) {
        Cmn_ReportFailure(env, Cmn_FromIoError(e));
        Cmn_DeleteFile(outputPath);
        return false;
    }

    std::optional<Plat_LineReader> in;
    auto fail = [&](const Cmn_Failure& failure) {
        // The report comes first; the files stay until the user has closed it.
        Cmn_ReportFailure(env, failure);
        if (in) in->close();
        out->abandon();
        Cmn_DeleteFile(outputPath);
        return false;
    };
    try {
        in.emplace(inputPath);
        std::string_view text;
        bool first = true;
        while (!in->atEnd()) {
            in->next(text);
            if (first) {
                first = false;
                if (!isHeader(text)) {
                    in->close();
                    out->abandon();
                    Cmn_DeleteFile(outputPath);
                    Cmn_ReportFailure(env, Cmn_MakeFailure(Cmn_ErrRejectedInput, inputPath, 1));
                    return false;
                }
                if (!in->next(text)) return fail(Cmn_MakeFailure(Cmn_ErrPastEndOfFile, inputPath, 2));
            }
            // Told before the line is looked at, so lines that are passed over count too.
            if ((in->lineNumber() & (kProgressEvery - 1)) == 0)
                Cmn_Progress(env, step, in->bytesConsumed(), in->fileSize());
            try {
                convertLine(text, *out);
            } catch (const Cmn_Fault& bad) {
                return fail(Cmn_MakeFailure(bad.number, inputPath, in->lineNumber()));
            }
        }
        Cmn_Progress(env, step, in->bytesConsumed(), in->fileSize());
        in->close();
        out->close();
        return true;
    } catch (const Plat_IoError& e) {
        return fail(Cmn_FromIoError(e));
    }
}
