#pragma once
// The first writer of Mapple import text: a Sony GPS-CS1K NMEA log to Mapple import text.
#include "common/Bas_Cmn.h"
#include "convert/StoMI_ImportText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The first 15 fields of a "$GPGGA" sentence.
struct GgaRecord {
    std::string_view SentenceId, UtcTime, Latitude, NorthSouth, Longitude, EastWest, FixQuality,
        SatelliteCount, Hdop, Altitude, AltitudeUnit, GeoidSeparation, GeoidUnit, DgpsAge,
        StationAndChecksum;
};

// How a GPS log is read.
struct StoMI_LogReading {
    // A log of any NMEA receiver: no header needed, every talker's GGA, lines without a usable
    // position passed over and counted, "S" and "W" as negative coordinates, and a log without
    // any usable line is no data.
    bool AnyReceiver = false;
};

// GPS-CS1K log -> Mapple import text beside it. outputPath is set before any file is touched.
// passedOver, when given, receives the line that tells how many lines were passed over (empty
// when none, and always without AnyReceiver). With `hold`, the text is not put under outputPath
// but handed over there, hidden (the intermediate file of a longer conversion).
bool StoMI_Convert(Cmn_Env& env, const std::string& inputPath, std::string& outputPath,
                   const StoMI_LogReading& reading = {}, std::string* passedOver = nullptr,
                   Plat_OutputFile* hold = nullptr);

// The quick way of the usual "$GPGGA" line: writes its import line (without line end) into
// `line`, which has room for StoMI_QuickLineMax bytes, and gives its length; gives 0, having
// judged nothing, for any line it does not take, which then goes the general way below.
inline constexpr std::size_t StoMI_QuickLineMax = 80;
std::size_t StoMI_QuickImportLine(std::string_view text, char* line);

// The texts the general way reuses from line to line.
struct StoMI_LineScratch {
    std::vector<std::string_view> fields;
    GgaRecord gga;
    ImportRecord record;
};
// The general way of a "$GPGGA" line, which alone reports failures: splits it, takes its 15
// fields and builds the import line (without line end) in `line`. Throws Cmn_Fault (5, 9, 13).
void StoMI_GeneralImportLine(std::string_view text, StoMI_LineScratch& scratch, std::string& line);

// Copies fields 0 to 14; fewer than 15 fields fail with number 9.
void StoMI_SplitGga(GgaRecord& gga, const std::vector<std::string_view>& fields);
// Fills the record from the GGA fields and gives the output line (without line end).
void StoMI_FormatImportLine(ImportRecord& record, const GgaRecord& gga, std::string& line);
// UTC hhmmss[.sss] -> Japan time HH:MM:SS. Throws Cmn_Failure (5 or 13) on a bad time.
std::string StoMI_JapanTime(std::string_view utcTime);
// NMEA ddmm.mmmm -> D.MM.SS.ss. Throws Cmn_Failure (5 or 13) on a bad coordinate.
std::string StoMI_Coordinate(std::string_view nmea);
// The source text of a coordinate for the record: the NMEA text, with "-" before it south of
// the equator or west of Greenwich, which the import line then carries before its degrees
// ("-3351.9000" gives "-33.51.54.00"). A coordinate of zero gets no sign.
void StoMI_SignedSource(std::string& out, std::string_view nmea, bool negative);
// The parts of StoMI_FormatImportLine, appended to a text the caller reuses.
void StoMI_AppendJapanTime(std::string& out, std::string_view utcTime);
void StoMI_AppendCoordinate(std::string& out, std::string_view nmea);
