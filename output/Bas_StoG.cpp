#include "Bas_StoG.h"

#include "Bas_Leaflet.h"
#include "common/Cmn_Config.h"
#include "common/Cmn_Text.h"
#include "common/Cmn_Texts.h"
#include "platform/Plat_FileSystem.h"
#include "platform/Plat_LineReader.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr std::uint64_t kProgressEvery = 1 << 16;

// VB's Mid: `count` characters from the 1-based `start`; past the end gives what is there.
std::string_view StoG_Mid(std::string_view text, std::size_t start, std::size_t count) {
    if (start > text.size()) return {};
    return text.substr(start - 1, count);
}

std::string_view StoG_TrimSpaces(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

}  // namespace

StoG_Paths StoG_MakePaths(const std::string& importPath, const Plat_DateTime& now) {
    StoG_Paths p;
    std::string_view path = importPath;
    p.InputFileName = std::string(Plat_FileName(path));
    std::string base = p.InputFileName;
    std::size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    p.PagePath = std::string(Plat_DirPart(path)) + now.date + now.time + "_" + base + ".htm";
    p.MarkerPath = p.PagePath.substr(0, p.PagePath.size() - 3) + "xml";
    p.MarkerFileName = std::string(Plat_FileName(p.MarkerPath));
    return p;
}

void StoG_AppendDegrees(std::string& out, std::string_view text) {
    std::size_t dot1 = Cmn_FindShort(text, '.');
    if (dot1 == std::string_view::npos) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    std::string_view d = text.substr(0, dot1);
    std::string_view rest = text.substr(dot1 + 1);
    std::size_t dot2 = Cmn_FindShort(rest, '.');
    if (dot2 == std::string_view::npos) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    std::string_view m = rest.substr(0, dot2);
    std::string_view s = rest.substr(dot2 + 1);  // keeps its own decimal point
    double dv = 0, mv = 0, sv = 0;
    if (!Cmn_ParseDecimal(d, dv) || !Cmn_ParseDecimal(m, mv) || !Cmn_ParseDecimal(s, sv))
        throw Cmn_Fault{Cmn_ErrTypeMismatch};
    double minutes = mv / 60;
    double seconds = sv / 60 / 60;
    minutes = minutes + seconds;
    // Parts that are numbers each can still sum beyond any number: no such value is written.
    if (!std::isfinite(dv + minutes)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    Cmn_AppendPictureDeg6(out, dv + minutes);
}

std::string StoG_DmsToDegrees(std::string_view text) {
    std::string out;
    StoG_AppendDegrees(out, text);
    return out;
}

StoG_LineKind StoG_ParseLine(std::string_view line, TrackPoint& point) {
    line = StoG_TrimSpaces(line);
    if (line.empty()) return StoG_LineKind::Skip;
    if (line.size() < 6 || line[2] != ':' || line[5] != ':') return StoG_LineKind::BadLine;
    // Fields are taken one by one, so a bad latitude fails before a missing fourth field.
    auto field = [&](std::size_t n) -> std::string_view {
        std::size_t start = 0;
        for (std::size_t i = 1; i < n; ++i) {
            std::size_t hit = line.find(',', start);
            if (hit == std::string_view::npos) throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
            start = hit + 1;
        }
        return line.substr(start, line.find(',', start) - start);
    };
    std::string_view time = field(1);
    point.TimeDigits.assign(StoG_Mid(time, 1, 2));
    point.TimeDigits.append(StoG_Mid(time, 4, 2));
    point.TimeDigits.append(StoG_Mid(time, 7, 2));
    // The point's texts keep their buffers from line to line.
    point.Lat.clear();
    StoG_AppendDegrees(point.Lat, field(2));
    point.Lng.clear();
    StoG_AppendDegrees(point.Lng, field(3));
    point.Code.assign(field(4));
    point.Mark.assign(field(5));
    return StoG_LineKind::Point;
}

void StoG_MarkerLine(const TrackPoint& point, std::string& line, std::string& scratch) {
    Cmn_XmlTextTo(scratch, point.TimeDigits);
    line.clear();
    line += "  <marker time=\"";
    line += scratch;
    line += "\" lat=\"";
    line += point.Lat;
    line += "\" lng=\"";
    line += point.Lng;
    line += "\"/>";
}

std::string StoG_MarkerLine(const TrackPoint& point) {
    std::string line;
    std::string scratch;
    StoG_MarkerLine(point, line, scratch);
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
    page.writeLine("          var point = new GLatLng(parseFloat(markers[0].getAttribute(" + Q + "lat" + Q + ")),");
    page.writeLine("                                  parseFloat(markers[0].getAttribute(" + Q + "lng" + Q + ")));");
    page.writeLine("          map.addOverlay(new GMarker(point));");
    if (info) {
        page.writeLine("          point1 = new GLatLng(parseFloat(markers[0].getAttribute(" + Q + "lat" + Q + ")),");
        page.writeLine("                               parseFloat(markers[0].getAttribute(" + Q + "lng" + Q + ")));");
        page.writeLine("          map.addOverlay(createMarker(point1, " + Q + "<BR>time=" + Q + " + parseFloat(markers[0].getAttribute(" + Q + "time" + Q + ")) + " + Q + "<BR>ido=" + Q + " + parseFloat(markers[0].getAttribute(" + Q + "lat" + Q + ")) + " + Q + "<BR>keido=" + Q + " + parseFloat(markers[0].getAttribute(" + Q + "lng" + Q + "))));");
    }
    if (pointCount >= 3) {
        // Every point between the first and the last is a candidate, thinned by the divisor.
        page.writeLine("          for (var i = 1; i < " + count + " - 1; i++) {");
        page.writeLine("            if (i % " + thinDivisor + " == 0){");
        page.writeLine("              var point = new GLatLng(parseFloat(markers[i].getAttribute(" + Q + "lat" + Q + ")),");
        page.writeLine("                                      parseFloat(markers[i].getAttribute(" + Q + "lng" + Q + ")));");
        page.writeLine("              map.addOverlay(new GMarker(point));");
        if (info) {
            page.writeLine("              point1 = new GLatLng(parseFloat(markers[i].getAttribute(" + Q + "lat" + Q + ")),");
            page.writeLine("                              parseFloat(markers[i].getAttribute(" + Q + "lng" + Q + ")));");
            page.writeLine("              map.addOverlay(createMarker(point1, " + Q + "<BR>time=" + Q + " + parseFloat(markers[i].getAttribute(" + Q + "time" + Q + ")) + " + Q + "<BR>ido=" + Q + " + parseFloat(markers[i].getAttribute(" + Q + "lat" + Q + ")) + " + Q + "<BR>keido=" + Q + " + parseFloat(markers[i].getAttribute(" + Q + "lng" + Q + "))));");
        }
        page.writeLine("            }");
        page.writeLine("          }");
    }
    if (pointCount >= 2) {
        page.writeLine("          var point = new GLatLng(parseFloat(markers[" + last + "].getAttribute(" + Q + "lat" + Q + ")),");
        page.writeLine("                                  parseFloat(markers[" + last + "].getAttribute(" + Q + "lng" + Q + ")));");
        page.writeLine("          map.addOverlay(new GMarker(point));");
        if (info) {
            page.writeLine("              point1 = new GLatLng(parseFloat(markers[" + last + "].getAttribute(" + Q + "lat" + Q + ")),");
            page.writeLine("                              parseFloat(markers[" + last + "].getAttribute(" + Q + "lng" + Q + ")));");
            page.writeLine("              map.addOverlay(createMarker(point1, " + Q + "<BR>time=" + Q + " + parseFloat(markers[" + last + "].getAttribute(" + Q + "time" + Q + ")) + " + Q + "<BR>ido=" + Q + " + parseFloat(markers[" + last + "].getAttribute(" + Q + "lat" + Q + ")) + " + Q + "<BR>keido=" + Q + " + parseFloat(markers[" + last + "].getAttribute(" + Q + "lng" + Q + "))));");
        }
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

bool StoG_Convert(Cmn_Env& env, const std::string& importPath, const StoG_PageOptions& options,
                  std::string& markerPath, std::string* pagePath) {
    const StoG_Paths paths = StoG_MakePaths(importPath, env.clock.now());
    markerPath = paths.MarkerPath;
    if (pagePath) *pagePath = paths.PagePath;
    Cmn_DeleteFile(paths.PagePath);
    Cmn_DeleteFile(paths.MarkerPath);

    // Marker phase: every accepted point goes to the marker file at once; the page needs only
    // the first point, the last point and the count.
    StoG_TrackSummary track;
    {
        std::optional<Plat_LineWriter> marker;
        std::optional<Plat_LineReader> in;
        auto fail = [&](const Cmn_Failure& failure) {
            Cmn_ReportFailure(env, failure);
            if (in) in->close();
            if (marker) marker->abandon();
            Cmn_DeleteFile(paths.MarkerPath);
            return false;
        };
        try {
            marker.emplace(paths.MarkerPath);
            marker->writeLine("<markers>");
            in.emplace(importPath);
            TrackPoint point;
            std::string markerLine;
            std::string scratch;
            std::string_view line;
            while (in->next(line)) {
                StoG_LineKind kind;
                try {
                    kind = StoG_ParseLine(line, point);
                } catch (const Cmn_Fault& bad) {
                    return fail(Cmn_MakeFailure(bad.number, importPath, in->lineNumber()));
                }
                if (kind == StoG_LineKind::Skip) continue;
                if (kind == StoG_LineKind::BadLine) {
                    in->close();
                    marker->abandon();
                    Cmn_DeleteFile(paths.MarkerPath);
                    Cmn_ReportFailure(env, Cmn_MakeFailure(Cmn_ErrRejectedInput, importPath, in->lineNumber()));
                    return false;
                }
                StoG_MarkerLine(point, markerLine, scratch);
                marker->writeLine(markerLine);
                if (++track.PointCount == 1) {
                    track.FirstLat = point.Lat;
                    track.FirstLng = point.Lng;
                }
                track.LastLat.assign(point.Lat);
                track.LastLng.assign(point.Lng);
                if ((in->lineNumber() & (kProgressEvery - 1)) == 0)
                    Cmn_Progress(env, Plat_ProgressStep::MarkerFile, in->bytesConsumed(), in->fileSize());
            }
            Cmn_Progress(env, Plat_ProgressStep::MarkerFile, in->bytesConsumed(), in->fileSize());
            in->close();
            marker->writeLine("</markers>");
            marker->close();
        } catch (const Plat_IoError& e) {
            return fail(Cmn_FromIoError(e));
        }
    }

    if (track.PointCount == 0) {
        // The marker file stays, holding only its two lines.
        Cmn_ShowMessage(env, Cmn_MsgNoData, Plat_BoxExclamation);
        return false;
    }

    std::optional<Plat_LineWriter> page;
    try {
        page.emplace(paths.PagePath);
        if (options.Style == StoG_PageStyle::Leaflet)
            Leaflet_WritePage(*page, options, track, paths.InputFileName, paths.MarkerPath);
        else
            StoG_WritePage(*page, options, track, paths.InputFileName, paths.MarkerFileName);
        page->close();
        Cmn_Progress(env, Plat_ProgressStep::Page, 1, 1);
    } catch (const Plat_IoError& e) {
        Cmn_ReportFailure(env, Cmn_FromIoError(e));
        if (page) page->abandon();
        Cmn_DeleteFile(paths.PagePath);
        return false;
    } catch (const Cmn_Fault& bad) {
        Cmn_ReportFailure(env, Cmn_MakeFailure(bad.number, paths.MarkerPath, 0));
        if (page) page->abandon();
        Cmn_DeleteFile(paths.PagePath);
        return false;
    }
    return true;
}
