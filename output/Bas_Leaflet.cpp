/*
 * Writes an HTML page whose script draws the track on a Leaflet map. The points go into one flat
 * script array, three elements each (latitude, longitude, time), streamed from the marker file;
 * the script after it rebuilds positions and popups from that array. The C++ that writes the
 * triples and the script text that reads them must therefore change together.
 */
#include "Bas_Leaflet.h"

#include "common/Cmn_Config.h"
#include "common/Cmn_Text.h"

#include <algorithm>

namespace {

// A number for the script: only a plain decimal goes in as it is.
const std::string& Leaflet_Number(const std::string& text) {
    // The parsed value is only a check: the source text itself is returned, so its digits reach
    // the page without rounding.
    double ignored = 0;
    if (!Cmn_ParseDecimal(text, ignored)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    return text;
}

// A double-quoted script string.
std::string Leaflet_String(std::string_view text) {
    std::string quoted(1, '"');
    quoted += Cmn_ScriptText(text);
    quoted += '"';
    return quoted;
}

}  // namespace

// The comma left at the end of each line joins it to the next; a script array allows one after its
// last element too.
void Leaflet_PointLine(const TrackPoint& p, std::string& line, std::string& scratch) {
    line.clear();
    line += Leaflet_Number(p.Lat);
    line += ',';
    line += Leaflet_Number(p.Lng);
    line += ',';
    const std::string& t = p.TimeDigits;
    // Six digits are written as a number without leading zeros, since a script may read a literal
    // such as 012345 as octal. "000512" becomes 512. For "000000" the search finds nothing, and
    // the limit of 5 keeps the last zero.
    if (t.size() == 6 && Cmn_AllDigits(t)) {
        const std::size_t zeros = std::min(t.find_first_not_of('0'), std::size_t{5});
        line.append(t, zeros, std::string::npos);
    } else {
        // Any other time stays a quoted string; the popup tells the two forms apart by their type
        // and shows this one as it is.
        Cmn_ScriptTextTo(scratch, t);
        line += '"';
        line += scratch;
        line += '"';
    }
    line += ',';
}

// The summary must come from the same marker file, with at least one point: its first position
// centres the map, and its count goes into the thinning.
void Leaflet_WritePage(Plat_LineWriter& page, const StoG_PageOptions& o, const StoG_TrackSummary& t,
                       const std::string& inputFileName, Cmn_Input& marker) {
    const std::string Q = "\"";
    // The options are checked where they are made, the positions are the track reading's own.
    const std::string& zoom = o.Zoom;
    const std::string first = t.FirstLat + ", " + t.FirstLng;
    const std::string last = t.LastLat + ", " + t.LastLng;
    const bool info = o.Iti == "1";
    page.writeLine("<!DOCTYPE html>");
    page.writeLine("<html lang=" + Q + "ja" + Q + ">");
    page.writeLine("  <head>");
    page.writeLine("    <meta charset=" + Q + "utf-8" + Q + ">");
    page.writeLine("    <meta name=" + Q + "viewport" + Q + " content=" + Q + "width=device-width, initial-scale=1" + Q + ">");
    page.writeLine("    <title>" + Cmn_HtmlText(inputFileName) + " - Brackenfold</title>");
    page.writeLine("    <link rel=" + Q + "stylesheet" + Q + " href=" + Q + Cmn_LeafletCssAddress + Q);
    // The browser can check the integrity value of a file from another site only when it is
    // fetched with crossorigin; the empty value sends no credentials.
    page.writeLine("      integrity=" + Q + Cmn_LeafletCssIntegrity + Q + " crossorigin=" + Q + Q + ">");
    page.writeLine("    <script src=" + Q + Cmn_LeafletJsAddress + Q);
    page.writeLine("      integrity=" + Q + Cmn_LeafletJsIntegrity + Q + " crossorigin=" + Q + Q + "></script>");
    page.writeLine("  </head>");
    page.writeLine("  <body>");
    // The map's element comes before the script that looks it up, and has a fixed height because
    // Leaflet gives it none.
    page.writeLine("    <div id=" + Q + "map" + Q + " style=" + Q + "width: " + Cmn_HtmlText(o.Width) + "px; height: " + Cmn_HtmlText(o.Height) + "px" + Q + "></div>");
    page.writeLine("    <script>");
    page.writeLine("    // The points drawn, thinned as chosen: latitude, longitude and time (hhmmss) of each.");
    page.writeLine("    var track = [");
    {
        // One line per kept point, read back from the marker file: nothing of the track is held.
        const std::uint64_t divisor = StoG_Divisor(o.ThinDivisor);
        TrackPoint point;
        std::string line, scratch;
        std::uint64_t index = 0;
        std::string_view text;
        while (marker.next(text)) {
            if (!StoG_ReadMarkerLine(text, point)) continue;
            // The index moves on for every point read, kept or not, but not for skipped lines, so
            // it stays the point's place within PointCount.
            if (StoG_KeepsPoint(index++, t.PointCount, divisor)) {
                Leaflet_PointLine(point, line, scratch);
                page.writeLine(line);
            }
        }
    }
    page.writeLine("    ];");
    // With preferCanvas the line and marks are painted on a canvas instead of each becoming an SVG
    // element, which matters on long tracks.
    page.writeLine("    var map = L.map(" + Q + "map" + Q + ", {preferCanvas: true}).setView([" + first + "], " + zoom + ");");
    page.writeLine("    var gsi = " + Leaflet_String(Cmn_GsiAttribution) + ";");
    page.writeLine("    var layers = {");
    page.writeLine("      " + Q + "地理院地図 標準" + Q + ": L.tileLayer(" + Leaflet_String(Cmn_GsiStandardTiles) + ", {attribution: gsi, maxZoom: 18}),");
    page.writeLine("      " + Q + "淡色地図" + Q + ": L.tileLayer(" + Leaflet_String(Cmn_GsiPaleTiles) + ", {attribution: gsi, maxZoom: 18}),");
    page.writeLine("      " + Q + "写真" + Q + ": L.tileLayer(" + Leaflet_String(Cmn_GsiPhotoTiles) + ", {attribution: gsi, maxZoom: 18}),");
    page.writeLine("      " + Q + "OpenStreetMap" + Q + ": L.tileLayer(" + Leaflet_String(Cmn_OsmTiles) + ", {attribution: " + Leaflet_String(Cmn_OsmAttribution) + ", maxZoom: 19})");
    page.writeLine("    };");
    // This key must match the first layer's name above letter for letter, or the lookup gives
    // undefined and the script stops.
    page.writeLine("    layers[" + Q + "地理院地図 標準" + Q + "].addTo(map);");
    page.writeLine("    L.control.layers(layers).addTo(map);");
    page.writeLine("    L.control.scale({imperial: false}).addTo(map);");
    page.writeLine("    var points = [];");
    // Steps by three over the triples, so points[i] belongs to track[3 * i]; six elements give two
    // points.
    page.writeLine("    for (var i = 0; i < track.length; i += 3) points.push(L.latLng(track[i], track[i + 1]));");
    if (o.ShowLine && t.PointCount >= 2)
        page.writeLine("    L.polyline(points, {color: " + Q + "#0033cc" + Q + ", weight: 3, opacity: 0.8}).addTo(map);");
    if (o.ShowMarks) {
        page.writeLine("    var marks = L.featureGroup().addTo(map);");
        page.writeLine("    for (var i = 0; i < points.length; i++) {");
        // The extra option "point" carries the mark's index to the popup, which needs it to find
        // the time.
        page.writeLine("      L.circleMarker(points[i], {radius: 5, color: " + Q + "#b00000" + Q + ", weight: 2, fillColor: " + Q + "#ff4040" + Q + ", fillOpacity: 0.8, point: i}).addTo(marks);");
        page.writeLine("    }");
        if (info) {
            // Time and position as text nodes: nothing of the input is ever read as HTML.
            page.writeLine("    marks.bindPopup(function (marker) {");
            // Point 2 has k = 6, so its time is track[8].
            page.writeLine("      var k = 3 * marker.options.point, time = track[k + 2], box = document.createElement(" + Q + "div" + Q + ");");
            page.writeLine("      if (typeof time === " + Q + "number" + Q + ") {");
            // Puts back the zeros dropped when the number was written: 512 gives 1000512, and
            // without its first digit "000512", shown as 00:05:12.
            page.writeLine("        time = String(1000000 + time).slice(1);");
            page.writeLine("        time = time.slice(0, 2) + " + Q + ":" + Q + " + time.slice(2, 4) + " + Q + ":" + Q + " + time.slice(4);");
            page.writeLine("      }");
            // toFixed works because the coordinates were written as bare numbers; it also restores
            // trailing zeros. The row number n puts a line break before every row but the first.
            page.writeLine("      [[" + Q + "時刻" + Q + ", time], [" + Q + "緯度" + Q + ", track[k].toFixed(6)], [" + Q + "経度" + Q + ", track[k + 1].toFixed(6)]].forEach(function (row, n) {");
            page.writeLine("        if (n) box.appendChild(document.createElement(" + Q + "br" + Q + "));");
            page.writeLine("        box.appendChild(document.createTextNode(row[0] + " + Q + " " + Q + " + row[1]));");
            page.writeLine("      });");
            page.writeLine("      return box;");
            page.writeLine("    });");
        }
    }
    page.writeLine("    L.tooltip({permanent: true, direction: " + Q + "top" + Q + ", offset: [0, -6]}).setLatLng(points[0]).setContent(" + Q + "START" + Q + ").addTo(map);");
    // The page opens at the first position and moves to the last a second later; both come from
    // the summary, so thinning does not shift them.
    if (o.Ani == "1")
        page.writeLine("    window.setTimeout(function () { map.panTo([" + last + "]); }, 1000);");
    page.writeLine("    </script>");
    page.writeLine("  </body>");
    page.writeLine("</html>");
}
