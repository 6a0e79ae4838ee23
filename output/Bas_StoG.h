#pragma once
// Mapple import text -> marker file and Google Maps page: names, track reading, marker file, page.
#include "common/Bas_Cmn.h"
#include "platform/Plat_LineWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

// One accepted line of Mapple import text.
struct TrackPoint {
    std::string TimeDigits;  // hhmmss
    std::string Lat;         // decimal degrees, "###.000000"
    std::string Lng;
    std::string Code;
    std::string Mark;
};

// The names one call derives from the import path and the clock.
struct StoG_Paths {
    std::string InputFileName;   // the import file's name, extension included
    std::string PagePath;        // directory + date + time + "_" + name with ".htm" for its extension
    std::string MarkerPath;      // PagePath with "xml" for "htm"
    std::string MarkerFileName;  // MarkerPath without its directory
};
// The directory is the import file's own, or outputDir when one is given.
StoG_Paths StoG_MakePaths(const std::string& importPath, const Plat_DateTime& now, const std::string& outputDir = {});

enum class StoG_LineKind { Skip, BadLine, Point };
// One line of the import file (without line end). Throws Cmn_Fault (5, 9, 13) for a line of the
// right form that cannot be converted.
StoG_LineKind StoG_ParseLine(std::string_view line, TrackPoint& point);
// "D.MM.SS.ss" -> decimal degrees as "###.000000". Throws Cmn_Fault (5 or 13).
std::string StoG_DmsToDegrees(std::string_view text);
void StoG_AppendDegrees(std::string& out, std::string_view text);
// The marker file's line for one point (without its line end).
std::string StoG_MarkerLine(const TrackPoint& point);
// The same line, built straight in the writer's buffer; `texts` serve from line to line.
struct StoG_LineTexts {
    std::string time;   // an escaped time
    std::string spare;  // a line that does not fit the buffer's rest
};
void StoG_WriteMarkerLine(Plat_LineWriter& out, const TrackPoint& point, StoG_LineTexts& texts);

// The marker file's line read back: the time, latitude and longitude as the texts they stand for.
// False for a line that is no marker line (the opening and closing element); throws Cmn_Fault
// (13) for a marker line out of form or one whose position is no decimal number.
bool StoG_ReadMarkerLine(std::string_view line, TrackPoint& point);
// "143012" -> "14:30:12"; a time that is not six digits stays as it is.
std::string StoG_ClockText(std::string_view timeDigits);

// The thinning of the page: the first point, the last point and every point whose index (from 0)
// the divisor divides. A divisor of 0 keeps the first and the last only.
bool StoG_KeepsPoint(std::uint64_t index, std::uint64_t pointCount, std::uint64_t divisor);
// The divisor as the thinning uses it: the whole number of the text, its sign dropped; 0 when
// the text is no whole number.
std::uint64_t StoG_Divisor(std::string_view thinDivisor);

// Which page the page phase writes: the Google Maps API version 2 page, or the Leaflet page with
// the track inside it. Both share the track reading and the thinning.
enum class StoG_PageStyle { V2, Leaflet };

// The options of the page, as the dispatch passes them. Built by StoG_MakePageOptions only, which
// checks them, so the page writer can write them as they are.
struct StoG_PageOptions {
    std::string Key;
    std::string Width;
    std::string Height;
    std::string Zoom;
    std::string Ani;  // "1": pan to the last point after a second
    bool ShowMarks = true;
    bool ShowLine = true;
    std::string Iti;  // "1": clickable information markers
    std::string ThinDivisor;
    StoG_PageStyle Style = StoG_PageStyle::V2;

private:
    StoG_PageOptions() = default;
    friend StoG_PageOptions StoG_MakePageOptions(std::string, std::string, std::string, std::string, std::string,
                                                 bool, bool, std::string, std::string, StoG_PageStyle);
};

// The page options of one drop. Width and height are digits or empty (a list without a
// selection), zoom and divisor whole numbers; anything else throws Cmn_Failure (5), since it
// would stand in the page's markup and script as it is.
StoG_PageOptions StoG_MakePageOptions(std::string key, std::string width, std::string height, std::string zoom,
                                      std::string ani, bool showMarks, bool showLine, std::string iti,
                                      std::string thinDivisor, StoG_PageStyle style = StoG_PageStyle::V2);

// What the page takes from the track.
struct StoG_TrackSummary {
    std::string FirstLat, FirstLng, LastLat, LastLng;
    std::uint64_t PointCount = 0;
};

// Told every point as its line is written to the marker file, so that another file can be
// written in the same pass (the KML).
class StoG_PointListener {
public:
    virtual ~StoG_PointListener() = default;
    // The marker file's path, once it is named and before any file is touched.
    virtual void begin(const std::string& markerPath) = 0;
    virtual void point(const TrackPoint& point) = 0;
    // The marker file or the page failed, or there is no point: what was written alongside goes
    // now, before the box.
    virtual void abandon() = 0;
};

// Import text -> marker file and page beside it; markerPath is set before any file is touched.
// `readFrom`, when given, is the file to read: an import text not yet under importPath, whose
// name still gives the outputs theirs.
bool StoG_Convert(Cmn_Env& env, const std::string& importPath, const StoG_PageOptions& options,
                  std::string& markerPath, std::string* pagePath = nullptr, const std::string& readFrom = {},
                  StoG_PointListener* listener = nullptr);

// The page, line by line, to an open file. Throws Plat_IoError when a line cannot be written.
void StoG_WritePage(Plat_LineWriter& page, const StoG_PageOptions& options, const StoG_TrackSummary& track,
                    const std::string& inputFileName, const std::string& markerFileName);
void StoG_WriteMarkerScript(Plat_LineWriter& page, const std::string& iti, const std::string& thinDivisor,
                            std::uint64_t pointCount, const std::string& markerFileName);
void StoG_WriteLineScript(Plat_LineWriter& page, const std::string& thinDivisor, std::uint64_t pointCount,
                          const std::string& markerFileName);
