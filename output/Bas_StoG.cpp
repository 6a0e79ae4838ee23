#include "Bas_StoG.h"

#include "Bas_Leaflet.h"
#include "common/Cmn_Config.h"
#include "common/Cmn_Text.h"
#include "common/Cmn_Texts.h"
#include "platform/Plat_FileSystem.h"
#include "common/Cmn_Output.h"

#include <charconv>
#include <cmath>
#include <utility>

StoG_Paths StoG_MakePaths(const std::string& importPath, const Plat_DateTime& now, const std::string& outputDir) {
    StoG_Paths p;
    std::string_view path = importPath;
    p.InputFileName = std::string(Plat_FileName(path));
    std::string base = p.InputFileName;
    std::size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    p.PagePath = Plat_OutputDirPart(path, outputDir) + now.date + now.time + "_" + base + ".htm";
    p.MarkerPath = p.PagePath.substr(0, p.PagePath.size() - 3) + "xml";
    p.MarkerFileName = std::string(Plat_FileName(p.MarkerPath));
    return p;
}

namespace {

// Digits only, at most 6 of them (so the sums below stay far inside 64 bits), as a whole number.
bool StoG_SmallDigits(std::string_view text, std::uint64_t& n) {
    if (text.empty() || text.size() > 6) return false;
    n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// The quick way of the usual D.MM.SS.ss, in whole numbers: D + MM / 60 + SS.ss / 3600 is
// N / (3600 x 10^k) for seconds of k decimals, so its millionths are N x 10^6 / (3600 x 10^k).
// For k <= 2 that fraction has the denominator 9 (over ten thousand, one hundred or ten), so it
// is never a half: it lies at least 1/18 of a millionth from one, far more than the doubles of
// the general way can err (about 10^-9 on values below 10^6). Both ways round to the same
// millionth, and Cmn_AppendPictureDeg6 would write it the same. Declines (false) any other
// form, which then goes the general way with all its checks and failures.
bool StoG_QuickDegrees(std::string& out, bool negative, std::string_view d, std::string_view m, std::string_view s) {
    std::uint64_t degrees = 0, minutes = 0, whole = 0, fraction = 0;
    std::size_t decimals = 0;
    const std::size_t dot = Cmn_FindShort(s, '.');
    if (dot != std::string_view::npos) {
        decimals = s.size() - dot - 1;
        if (decimals > 2 || (decimals > 0 && !StoG_SmallDigits(s.substr(dot + 1), fraction))) return false;
        s = s.substr(0, dot);
    }
    if (!StoG_SmallDigits(d, degrees) || !StoG_SmallDigits(m, minutes) || !StoG_SmallDigits(s, whole)) return false;
    const std::uint64_t seconds = degrees * 3600 + minutes * 60 + whole;
    // N x 10^6 / (3600 x 10^k) reduced to N x 2500 / 9, N x 250 / 9, N x 25 / 9, rounded (no half
    // to break): a division by a constant, which is a multiplication.
    std::uint64_t millionths = 0;
    switch (decimals) {
    case 0: millionths = (seconds * 2500 * 2 + 9) / 18; break;
    case 1: millionths = ((seconds * 10 + fraction) * 250 * 2 + 9) / 18; break;
    default: millionths = ((seconds * 100 + fraction) * 25 * 2 + 9) / 18; break;
    }
    char buf[32];
    char* const end = buf + sizeof buf;
    char* p = end;
    std::uint64_t rest = millionths % 1000000;
    for (int i = 0; i < 6; ++i, rest /= 10) *--p = static_cast<char>('0' + rest % 10);
    *--p = '.';
    for (std::uint64_t w = millionths / 1000000; w != 0; w /= 10) *--p = static_cast<char>('0' + w % 10);
    // A value that is not zero rounds to at least 3 millionths here, so zero alone has no sign.
    if (negative && millionths != 0) *--p = '-';
    out.append(p, end);
    return true;
}

}  // namespace

void StoG_AppendDegrees(std::string& out, std::string_view text) {
    // A leading "-" is the sign of the whole coordinate (a position south or west): the minutes
    // and seconds belong to the same side of zero as the degrees.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    }
    std::size_t dot1 = Cmn_FindShort(text, '.');
    if (dot1 == std::string_view::npos) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    std::string_view d = text.substr(0, dot1);
    std::string_view rest = text.substr(dot1 + 1);
    std::size_t dot2 = Cmn_FindShort(rest, '.');
    if (dot2 == std::string_view::npos) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    std::string_view m = rest.substr(0, dot2);
    std::string_view s = rest.substr(dot2 + 1);  // keeps its own decimal point
    if (StoG_QuickDegrees(out, negative, d, m, s)) return;
    double dv = 0, mv = 0, sv = 0;
    if (!Cmn_ParseDecimal(d, dv) || !Cmn_ParseDecimal(m, mv) || !Cmn_ParseDecimal(s, sv))
        throw Cmn_Fault{Cmn_ErrTypeMismatch};
    double minutes = mv / 60;
    double seconds = sv / 60 / 60;
    minutes = minutes + seconds;
    // Parts that are numbers each can still sum beyond any number: no such value is written.
    double v = dv + minutes;
    if (!std::isfinite(v)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    if (negative && v != 0) v = -v;  // no "-" before a value of zero
    Cmn_AppendPictureDeg6(out, v);
}

std::string StoG_DmsToDegrees(std::string_view text) {
    std::string out;
    StoG_AppendDegrees(out, text);
    return out;
}

StoG_LineKind StoG_ParseLine(std::string_view line, TrackPoint& point) {
    line = Cmn_TrimSpaces(line);
    if (line.empty()) return StoG_LineKind::Skip;
    if (line.size() < 6 || line[2] != ':' || line[5] != ':') return StoG_LineKind::BadLine;
    // One scan finds the commas of the five fields; the fields are still taken one by one, so a
    // bad latitude fails before a missing fourth field.
    constexpr std::size_t kFields = 5;
    std::size_t comma[kFields];  // comma[i]: the end of field i + 1
    std::size_t commas = 0;
    for (std::size_t i = 0; i < line.size() && commas < kFields; ++i)
        if (line[i] == ',') comma[commas++] = i;
    auto field = [&](std::size_t n) -> std::string_view {
        if (n > commas + 1) throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
        const std::size_t start = n == 1 ? 0 : comma[n - 2] + 1;
        const std::size_t end = n <= commas ? comma[n - 1] : line.size();
        return line.substr(start, end - start);
    };
    std::string_view time = field(1);
    point.TimeDigits.assign(Cmn_Mid(time, 1, 2));
    point.TimeDigits.append(Cmn_Mid(time, 4, 2));
    point.TimeDigits.append(Cmn_Mid(time, 7, 2));
    // The point's texts keep their buffers from line to line.
    point.Lat.clear();
    StoG_AppendDegrees(point.Lat, field(2));
    point.Lng.clear();
    StoG_AppendDegrees(point.Lng, field(3));
    point.Code.assign(field(4));
    point.Mark.assign(field(5));
    return StoG_LineKind::Point;
}

namespace {

// The marker file's line of a point, its time as XML text.
template <typename Out>
void StoG_MarkerLineTo(Out& out, const TrackPoint& point, std::string_view time) {
    out.line("  <marker time=\"", time, "\" lat=\"", point.Lat, "\" lng=\"", point.Lng, "\"/>");
}

// The time as XML text: as it is when nothing in it needs escaping, else escaped into scratch.
std::string_view StoG_TimeText(const TrackPoint& point, std::string& scratch) {
    if (Cmn_PlainText(point.TimeDigits)) return point.TimeDigits;
    Cmn_XmlTextTo(scratch, point.TimeDigits);
    return scratch;
}

}  // namespace

void StoG_WriteMarkerLine(Plat_LineWriter& out, const TrackPoint& point, StoG_LineTexts& t) {
    const std::string_view time = StoG_TimeText(point, t.time);
    Cmn_WriteLines(out, t.spare, [&](auto& lines) { StoG_MarkerLineTo(lines, point, time); });
}

std::string StoG_MarkerLine(const TrackPoint& point) {
    std::string scratch;
    const std::string_view time = StoG_TimeText(point, scratch);
    Cmn_LineCount count;
    StoG_MarkerLineTo(count, point, time);
    std::string line(count.size, '\0');
    Cmn_LinePut put{line.data()};
    StoG_MarkerLineTo(put, point, time);
    line.resize(count.size - 2);  // without its line end
    return line;
}

bool StoG_ReadMarkerLine(std::string_view line, TrackPoint& point) {
    constexpr std::string_view kHead = "  <marker time=\"";
    if (line.substr(0, kHead.size()) != kHead) return false;
    std::string_view rest = line.substr(kHead.size());
    // Takes the text up to the next quote and the fixed piece after it.
    auto value = [&](std::string_view after) {
        const std::size_t quote = rest.find('"');
        if (quote == std::string_view::npos || rest.substr(quote + 1, after.size()) != after)
            throw Cmn_Fault{Cmn_ErrTypeMismatch};
        std::string_view v = rest.substr(0, quote);
        rest = rest.substr(quote + 1 + after.size());
        return v;
    };
    const std::string_view time = value(" lat=\"");
    const std::string_view lat = value(" lng=\"");
    const std::string_view lng = value("/>");
    double ignored = 0;
    if (!rest.empty() || !Cmn_ParseDecimal(lat, ignored) || !Cmn_ParseDecimal(lng, ignored))
        throw Cmn_Fault{Cmn_ErrTypeMismatch};
    point.TimeDigits = Cmn_XmlUnescape(time);
    point.Lat.assign(lat);
    point.Lng.assign(lng);
    return true;
}

std::string StoG_ClockText(std::string_view t) {
    if (t.size() != 6 || !Cmn_AllDigits(t)) return std::string(t);
    std::string out;
    out.reserve(8);
    out.append(t.substr(0, 2)).append(":").append(t.substr(2, 2)).append(":").append(t.substr(4, 2));
    return out;
}

bool StoG_KeepsPoint(std::uint64_t index, std::uint64_t pointCount, std::uint64_t divisor) {
    return index == 0 || index + 1 == pointCount || (divisor != 0 && index % divisor == 0);
}

std::uint64_t StoG_Divisor(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

void StoG_WritePage(Plat_LineWriter& page, const StoG_PageOptions& o, const StoG_TrackSummary& t,
                    const std::string& inputFileName, const std::string& markerFileName) {
    const std::string Q = "\"";
    page.writeLine("<!DOCTYPE html PUBLIC " + Q + "-//W3C//DTD XHTML 1.0 Strict//EN" + Q);
    page.writeLine("  " + Q + "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd" + Q + ">");
    page.writeLine("<html xmlns=" + Q + "http://www.w3.org/1999/xhtml" + Q + ">");
    page.writeLine("  <head>");
    page.writeLine("    <meta http-equiv=" + Q + "content-type" + Q + " content=" + Q + "text/html; charset=utf-8" + Q + "/>");
    page.writeLine("    <title>Wayquill By Ostrevan [FileName=" + Cmn_XmlText(inputFileName) + "]</title>");
    page.writeLine("    <script src=" + Q + Cmn_MapsApiLoaderAddress + Cmn_XmlText(o.Key) + Q);
    page.writeLine("      type=" + Q + "text/javascript" + Q + "></script>");
    page.writeLine("    <script type=" + Q + "text/javascript" + Q + ">");
    page.writeLine("    //<![CDATA[");
    page.writeLine("    function load() {");
    page.writeLine("      if (GBrowserIsCompatible()) {");
    page.writeLine("        var map = new GMap2(document.getElementById(" + Q + "map" + Q + "));");
    page.writeLine("        map.setCenter(new GLatLng(" + t.FirstLat + ", " + t.FirstLng + "), " + o.Zoom + ");");
    if (o.Ani == "1")
        page.writeLine("        window.setTimeout(function() {map.panTo(new GLatLng(" + t.LastLat + ", " + t.LastLng + "))}, 1000);");
    page.writeLine("        map.addControl(new GSmallMapControl());");
    page.writeLine("        map.addControl(new GMapTypeControl());");
    page.writeLine("        GEvent.addListener(map, " + Q + "moveend" + Q + ", function() {");
    page.writeLine("          var center = map.getCenter();");
    page.writeLine("          document.getElementById(" + Q + "message" + Q + ").innerHTML = center.toString();");
    page.writeLine("        });");
    page.writeLine("        map.openInfoWindow(map.getCenter(), document.createTextNode(" + Q + "START" + Q + "));");
    if (o.ShowMarks) StoG_WriteMarkerScript(page, o.Iti, o.ThinDivisor, t.PointCount, markerFileName);
    if (o.ShowLine) StoG_WriteLineScript(page, o.ThinDivisor, t.PointCount, markerFileName);
    page.writeLine("      }");
    page.writeLine("    }");
    page.writeLine("    //]]>");
    page.writeLine("    </script>");
    page.writeLine("  </head>");
    page.writeLine("  <body onload=" + Q + "load()" + Q + " onunload=" + Q + "GUnload()" + Q + ">");
    page.writeLine("    <div id=" + Q + "map" + Q + " style=" + Q + "width: " + o.Width + "px; height: " + o.Height + "px" + Q + "></div>");
    // The moveend listener writes the centre here; without this element every move is a script error.
    page.writeLine("    <div id=" + Q + "message" + Q + "></div>");
    page.writeLine(" </body>");
    page.writeLine("</html>");
}

namespace {

// The lines that put a plain marker on point `index` (a script expression): `pad` stands before
// the first and the last line, `cont` before the continuation of the first.
void StoG_WriteMarkerAt(Plat_LineWriter& page, std::string_view pad, std::string_view cont, std::string_view index) {
    const std::string_view Q = "\"";
    page.writeLine(pad, "var point = new GLatLng(parseFloat(markers[", index, "].getAttribute(", Q, "lat", Q, ")),");
    page.writeLine(cont, "parseFloat(markers[", index, "].getAttribute(", Q, "lng", Q, ")));");
    page.writeLine(pad, "map.addOverlay(new GMarker(point));");
}

// The same for a clickable marker that shows the point's time and position.
void StoG_WriteInfoMarkerAt(Plat_LineWriter& page, std::string_view pad, std::string_view cont, std::string_view index) {
    const std::string_view Q = "\"";
    page.writeLine(pad, "point1 = new GLatLng(parseFloat(markers[", index, "].getAttribute(", Q, "lat", Q, ")),");
    page.writeLine(cont, "parseFloat(markers[", index, "].getAttribute(", Q, "lng", Q, ")));");
    page.writeLine(pad, "map.addOverlay(createMarker(point1, ", Q, "<BR>time=", Q, " + parseFloat(markers[", index, "].getAttribute(", Q, "time", Q, ")) + ", Q, "<BR>ido=", Q, " + parseFloat(markers[", index, "].getAttribute(", Q, "lat", Q, ")) + ", Q, "<BR>keido=", Q, " + parseFloat(markers[", index, "].getAttribute(", Q, "lng", Q, "))));");
}

}  // namespace

void StoG_WriteMarkerScript(Plat_LineWriter& page, const std::string& iti, const std::string& thinDivisor,
                            std::uint64_t pointCount, const std::string& markerFileName) {
    const std::string Q = "\"";
    const bool info = iti == "1";
    const std::string count = std::to_string(pointCount);
    const std::string last = pointCount > 0 ? std::to_string(pointCount - 1) : "-1";
    page.writeLine("        function createMarker(point, number) {");
    page.writeLine("          var marker = new GMarker(point);");
    page.writeLine("          GEvent.addListener(marker, " + Q + "click" + Q + ", function() {marker.openInfoWindowHtml(" + Q + "[Infomation]<b>" + Q + " + number + " + Q + "</b>" + Q + ") });");
    page.writeLine("          return marker;");
    page.writeLine("        }");
    page.writeLine("        GDownloadUrl(" + Q + Cmn_ScriptUrlText(markerFileName) + Q + ", function(data, responseCode) {");
    page.writeLine("          var xml = GXml.parse(data);");
    page.writeLine("          var markers = xml.documentElement.getElementsByTagName(" + Q + "marker" + Q + ");");
    StoG_WriteMarkerAt(page, "          ", "                                  ", "0");
    if (info) StoG_WriteInfoMarkerAt(page, "          ", "                               ", "0");
    if (pointCount >= 3) {
        // Every point between the first and the last is a candidate, thinned by the divisor.
        page.writeLine("          for (var i = 1; i < " + count + " - 1; i++) {");
        page.writeLine("            if (i % " + thinDivisor + " == 0){");
        StoG_WriteMarkerAt(page, "              ", "                                      ", "i");
        if (info) StoG_WriteInfoMarkerAt(page, "              ", "                              ", "i");
        page.writeLine("            }");
        page.writeLine("          }");
    }
    if (pointCount >= 2) {
        StoG_WriteMarkerAt(page, "          ", "                                  ", last);
        if (info) StoG_WriteInfoMarkerAt(page, "              ", "                              ", last);
    }
    page.writeLine("        });");
}

void StoG_WriteLineScript(Plat_LineWriter& page, const std::string& thinDivisor, std::uint64_t pointCount,
                          const std::string& markerFileName) {
    const std::string Q = "\"";
    const std::string count = std::to_string(pointCount);
    const std::string last = pointCount > 0 ? std::to_string(pointCount - 1) : "-1";
    page.writeLine("        GDownloadUrl(" + Q + Cmn_ScriptUrlText(markerFileName) + Q + ", function(data, responseCode) {");
    page.writeLine("          var xml = GXml.parse(data);");
    page.writeLine("          var markers = xml.documentElement.getElementsByTagName(" + Q + "marker" + Q + ");");
    page.writeLine("          var points = [];");
    if (pointCount >= 2) {
        page.writeLine("          for (var i = 0; i < " + count + " ; i++) {");
        // The last point always ends the line, whatever the divisor.
        page.writeLine("            if (i % " + thinDivisor + " == 0 || i == " + last + "){");
        page.writeLine("                points.push(new GLatLng(parseFloat(markers[i].getAttribute(" + Q + "lat" + Q + ")),parseFloat(markers[i].getAttribute(" + Q + "lng" + Q + "))));");
        page.writeLine("            }");
        page.writeLine("          }");
        page.writeLine("          map.addOverlay(new GPolyline(points));");
    }
    page.writeLine("        });");
}

namespace {

// The first point, the last point and the count: all the page takes from the track.
void StoG_AddToSummary(StoG_TrackSummary& track, const TrackPoint& point) {
    if (++track.PointCount == 1) {
        track.FirstLat = point.Lat;
        track.FirstLng = point.Lng;
    }
    track.LastLat.assign(point.Lat);
    track.LastLng.assign(point.Lng);
}

// A whole number as the dispatch derives it from a list text: digits, a "-" before them allowed.
bool StoG_IsWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return Cmn_AllDigits(text);
}

}  // namespace

StoG_PageOptions StoG_MakePageOptions(std::string key, std::string width, std::string height, std::string zoom,
                                      std::string ani, bool showMarks, bool showLine, std::string iti,
                                      std::string thinDivisor, StoG_PageStyle style) {
    // These stand in the page's markup and script as they are: only numbers may. A list without
    // a selection leaves an empty size.
    const bool sizesFit = (width.empty() || Cmn_AllDigits(width)) && (height.empty() || Cmn_AllDigits(height));
    if (!sizesFit || !StoG_IsWholeNumber(zoom) || !StoG_IsWholeNumber(thinDivisor))
        throw Cmn_MakeFailure(Cmn_ErrInvalidArgument, {}, 0);
    StoG_PageOptions o;
    o.Key = std::move(key);
    o.Width = std::move(width);
    o.Height = std::move(height);
    o.Zoom = std::move(zoom);
    o.Ani = std::move(ani);
    o.ShowMarks = showMarks;
    o.ShowLine = showLine;
    o.Iti = std::move(iti);
    o.ThinDivisor = std::move(thinDivisor);
    o.Style = style;
    return o;
}

bool StoG_Convert(Cmn_Env& env, const std::string& importPath, const StoG_PageOptions& options,
                  std::string& markerPath, std::string* pagePath, const std::string& readFrom,
                  StoG_PointListener* listener) {
    const StoG_Paths paths = StoG_MakePaths(importPath, env.clock.now(), env.outputDir);
    markerPath = paths.MarkerPath;
    if (pagePath) *pagePath = paths.PagePath;
    if (listener) listener->begin(paths.MarkerPath);
    auto abandonAlongside = [listener] {
        if (listener) listener->abandon();
    };

    // Marker step: every accepted point goes to the marker file at once; the page needs only
    // the first point, the last point and the count. The old page goes first.
    StoG_TrackSummary track;
    const bool marked = Cmn_WriteOutput(env, {{paths.MarkerPath}, {paths.PagePath}, Plat_ProgressStep::MarkerFile},
                                        [&](Cmn_Step& s) {
        TrackPoint point;
        StoG_LineTexts texts;
        std::string_view line;
        s.out().writeLine("<markers>");
        Cmn_Input& in = readFrom.empty() ? s.openInput(importPath) : s.openInput(readFrom, 0, 1, importPath);
        while (in.next(line)) {
            const StoG_LineKind kind = StoG_ParseLine(line, point);
            if (kind == StoG_LineKind::Skip) continue;
            if (kind == StoG_LineKind::BadLine) throw Cmn_Fault{Cmn_ErrRejectedInput};
            StoG_WriteMarkerLine(s.out(), point, texts);
            StoG_AddToSummary(track, point);
            if (listener) listener->point(point);
        }
        s.out().writeLine("</markers>");
    }, abandonAlongside);
    if (!marked) return false;
    if (track.PointCount == 0) {
        // The marker file stays, holding only its two lines.
        abandonAlongside();
        Cmn_ShowMessage(env, Cmn_MsgNoData, Plat_BoxExclamation);
        return false;
    }
    // Page step: a failure here loses the page only; the complete marker file stays. The Leaflet
    // page reads its points back from that file.
    return Cmn_WriteOutput(env, {{paths.PagePath}, {}, Plat_ProgressStep::Page}, [&](Cmn_Step& s) {
        if (options.Style == StoG_PageStyle::Leaflet)
            Leaflet_WritePage(s.out(), options, track, paths.InputFileName, s.openInput(paths.MarkerPath));
        else
            StoG_WritePage(s.out(), options, track, paths.InputFileName, paths.MarkerFileName);
    }, abandonAlongside);
}
