/*
 * Streams a marker file into a GPX track: the path and title are settled first, then the fixed
 * head is written, each marker read becomes one point line, and the closing tags follow. One point
 * and two text buffers serve the whole run.
 */
#include "Bas_Gpx.h"

#include "common/Cmn_Output.h"
#include "common/Cmn_Text.h"
#include "platform/Plat_FileSystem.h"

namespace {

// ".500000" -> "0.500000": GPX readers expect the integer digit that the marker file leaves out.
void Gpx_AppendDegrees(std::string& out, std::string_view degrees) {
    // The sign comes off first so that the zero lands behind it: "-.5" becomes "-0.5", while
    // "12.5" passes unchanged.
    if (!degrees.empty() && degrees.front() == '-') {
        out += '-';
        degrees.remove_prefix(1);
    }
    if (!degrees.empty() && degrees.front() == '.') out += '0';
    out += degrees;
}

}  // namespace

std::string Gpx_Path(const std::string& markerPath) {
    const std::size_t sep = Plat_LastSeparator(markerPath);
    const std::size_t dot = markerPath.rfind('.');
    // A dot before the last separator belongs to a directory, so "a.b/track" becomes
    // "a.b/track.gpx" and is not cut after "a.".
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return markerPath + ".gpx";
    return markerPath.substr(0, dot + 1) + "gpx";
}

void Gpx_PointLine(const TrackPoint& p, std::string& line, std::string& scratch) {
    line.assign("      <trkpt lat=\"");
    Gpx_AppendDegrees(line, p.Lat);
    line += "\" lon=\"";
    Gpx_AppendDegrees(line, p.Lng);
    line += "\"><name>";
    Cmn_XmlTextTo(scratch, StoG_ClockText(p.TimeDigits));
    line += scratch;
    line += "</name></trkpt>";
}

bool Gpx_Convert(Cmn_Env& env, const std::string& markerPath, std::string* gpxPathOut) {
    const std::string gpxPath = Gpx_Path(markerPath);
    if (gpxPathOut) *gpxPathOut = gpxPath;
    std::string_view name = Plat_FileName(gpxPath);
    // Gpx_Path ends its result in ".gpx" in both cases, so rfind finds a dot here and the title is
    // the name without that ending.
    const std::string title = Cmn_XmlText(name.substr(0, name.rfind('.')));
    const std::string Q = "\"";
    return Cmn_WriteOutput(env, {{gpxPath}, {}, Plat_ProgressStep::Gpx}, [&](Cmn_Step& s) {
        Plat_LineWriter& gpx = s.out();
        gpx.writeLine("<?xml version=" + Q + "1.0" + Q + " encoding=" + Q + "UTF-8" + Q + "?>");
        gpx.writeLine("<gpx version=" + Q + "1.1" + Q + " creator=" + Q + "Brackenfold" + Q + " xmlns=" + Q + "http://www.topografix.com/GPX/1/1" + Q + ">");
        gpx.writeLine("  <metadata>");
        gpx.writeLine("    <name>" + title + "</name>");
        gpx.writeLine("  </metadata>");
        gpx.writeLine("  <trk>");
        gpx.writeLine("    <name>" + title + "</name>");
        gpx.writeLine("    <trkseg>");
        // Every point of the marker file, one line each, as it is read: nothing is held.
        Cmn_Input& in = s.openInput(markerPath);
        TrackPoint point;
        std::string line, scratch;
        std::string_view text;
        while (in.next(text)) {
            // Lines that give no marker are skipped; a file without one still gets its closing
            // tags, around an empty segment.
            if (!StoG_ReadMarkerLine(text, point)) continue;
            Gpx_PointLine(point, line, scratch);
            gpx.writeLine(line);
        }
        gpx.writeLine("    </trkseg>");
        gpx.writeLine("  </trk>");
        gpx.writeLine("</gpx>");
    });
}
