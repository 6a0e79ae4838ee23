#include "Bas_GoogleEarth.h"

#include "common/Cmn_Config.h"
#include "common/Cmn_Text.h"
#include "platform/Plat_FileSystem.h"
#include "common/Cmn_Output.h"
#include "platform/Plat_LineWriter.h"


namespace {

// The quoted text between two quote positions; quotes in the wrong order give a negative
// length, which is an invalid argument.
std::string_view GoogleEarth_Mid(std::string_view text, long long start, long long length) {
    if (length < 0) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    return Cmn_Mid(text, static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

std::string GoogleEarth_Time(std::string_view t) {
    std::string out(t.substr(0, 2));
    out += ':';
    out += t.size() >= 3 ? t.substr(2, 2) : std::string_view();
    out += ':';
    out += t.size() >= 2 ? t.substr(t.size() - 2) : t;
    return out;
}

// The ranges come from the zoom text only when a placemark needs them.
double GoogleEarth_Zoom(const std::string& zoom) {
    double z = 0;
    if (!Cmn_ParseDecimal(zoom, z)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    return z;
}

// A marker's texts as its placemark writes them, kept from marker to marker so their buffers
// serve the whole file.
struct GoogleEarth_PlacemarkTexts {
    std::string time, lat, lng;                 // XML text
    std::string cdataTime, cdataLat, cdataLng;  // CDATA text
};

void GoogleEarth_WriteMarkerPlacemark(Plat_LineWriter& kml, const GoogleEarth_Marker& m, bool markEarth,
                                      const std::string& range, GoogleEarth_PlacemarkTexts& t) {
    const std::string_view Q = "\"";
    Cmn_XmlTextTo(t.lat, m.Lat);
    Cmn_XmlTextTo(t.lng, m.Lng);
    Cmn_CdataTextTo(t.cdataLat, m.Lat);
    Cmn_CdataTextTo(t.cdataLng, m.Lng);
    if (markEarth) {
        Cmn_XmlTextTo(t.time, m.Time);
        Cmn_CdataTextTo(t.cdataTime, m.Time);
    }
    kml.writeLine("  <Placemark>");
    kml.writeLine("    <name>", markEarth ? std::string_view(t.time) : std::string_view(), "</name>");
    kml.writeLine("    <LookAt>");
    kml.writeLine("      <longitude>", t.lng, "</longitude>");
    kml.writeLine("      <latitude>", t.lat, "</latitude>");
    kml.writeLine("      <range>", range, "</range>");
    kml.writeLine("      <tilt>0</tilt>");
    kml.writeLine("      <heading>0</heading>");
    kml.writeLine("    </LookAt>");
    kml.writeLine("    <Point>");
    kml.writeLine("      <coordinates>", t.lng, ",", t.lat, ",0</coordinates>");
    kml.writeLine("    </Point>");
    kml.writeLine("    <description>");
    if (markEarth)
        kml.writeLine("      <![CDATA[ <B>[Information]</B><BR>    time=", t.cdataTime, "<BR>    latitude=", t.cdataLat, "<BR>    longitude=", t.cdataLng, "]]> ");
    else
        kml.writeLine("      <![CDATA[ <B>[Information]</B><BR>    latitude=", t.cdataLat, "<BR>    longitude=", t.cdataLng, "]]> ");
    kml.writeLine("    </description>");
    kml.writeLine("    <max_url>");
    kml.writeLine("      <![CDATA[ (<a href=", Q, "javascript:jump('http://')", Q, ">read more</a>) ]]>");
    kml.writeLine("    </max_url>");
    kml.writeLine("  </Placemark>");
}

}  // namespace

std::string GoogleEarth_KmlPath(const std::string& markerPath) {
    std::size_t sep = Plat_LastSeparator(markerPath);
    std::size_t dot = markerPath.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return markerPath + ".kml";
    return markerPath.substr(0, dot + 1) + "kml";
}

std::string GoogleEarth_FolderName(const std::string& markerPath) {
    std::string_view name = Plat_FileName(markerPath);
    std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

void GoogleEarth_ParseMarkerLine(std::string_view line, GoogleEarth_Marker& marker) {
    // Each search starts one past the last hit; a miss answers 0, so the next starts at 1 again.
    long long q[6];
    long long start = 1;
    for (long long& pos : q) {
        std::size_t hit = line.find('"', static_cast<std::size_t>(start - 1));
        pos = hit == std::string_view::npos ? 0 : static_cast<long long>(hit) + 1;
        start = pos + 1;
    }
    std::string_view time = GoogleEarth_Mid(line, q[0] + 1, q[1] - q[0] - 1);
    std::string_view lat = GoogleEarth_Mid(line, q[2] + 1, q[3] - q[2] - 1);
    std::string_view lng = GoogleEarth_Mid(line, q[4] + 1, q[5] - q[4] - 1);
    // The marker file is XML: its attribute values are read back as the text they stand for.
    marker.Time = GoogleEarth_Time(Cmn_XmlUnescape(time));
    marker.Lat = Cmn_XmlUnescape(lat);
    marker.Lng = Cmn_XmlUnescape(lng);
}

namespace {

void GoogleEarth_WriteHead(Plat_LineWriter& kml, const std::string& markerPath) {
    const std::string Q = "\"";
    kml.writeLine("<?xml version=" + Q + "1.0" + Q + " encoding=" + Q + "UTF-8" + Q + "?>");
    kml.writeLine("<kml xmlns=" + Q + "http://earth.google.com/kml/2.0" + Q + ">");
    kml.writeLine("<Folder>");
    kml.writeLine("  <name>" + Cmn_XmlText(GoogleEarth_FolderName(markerPath)) + "</name>");
    kml.writeLine("  <description>Tool Create By Pelliford(<a href=" + Q + Cmn_MakerHomePage + Q + ">Click!</a>)</description>");
    kml.writeLine("  <Style id=" + Q + "yellow" + Q + ">");
    kml.writeLine("    <LabelStyle id=" + Q + "yellow_label" + Q + ">");
    kml.writeLine("      <color>ff00ffff</color>");
    kml.writeLine("    </LabelStyle>");
    kml.writeLine("    <LineStyle id=" + Q + "yellow_line" + Q + ">");
    kml.writeLine("      <width>2</width>");
    kml.writeLine("      <color>ff00ffff</color>");
    kml.writeLine("    </LineStyle>");
    kml.writeLine("  </Style>");
}

void GoogleEarth_WriteLineStart(Plat_LineWriter& kml, const std::string& lastLat, const std::string& lastLng,
                                const std::string& zoom) {
    kml.writeLine("  <Placemark>");
    kml.writeLine("    <name>LineString</name>");
    kml.writeLine("    <LookAt>");
    kml.writeLine("      <longitude>" + Cmn_XmlText(lastLng) + "</longitude>");
    kml.writeLine("      <latitude>" + Cmn_XmlText(lastLat) + "</latitude>");
    kml.writeLine("      <range>" + Cmn_PlainNumber((GoogleEarth_Zoom(zoom) * 10000) * 1.5) + "</range>");
    kml.writeLine("      <tilt>0</tilt>");
    kml.writeLine("      <heading>0</heading>");
    kml.writeLine("    </LookAt>");
    kml.writeLine("    <styleUrl>#yellow</styleUrl>");
    kml.writeLine("    <LineString>");
    kml.writeLine("      <coordinates>");
}

void GoogleEarth_WriteLineEnd(Plat_LineWriter& kml) {
    kml.writeLine("");
    kml.writeLine("      </coordinates>");
    kml.writeLine("    </LineString>");
    kml.writeLine("  </Placemark>");
}

}  // namespace

bool GoogleEarth_Convert(Cmn_Env& env, const std::string& markerPath, bool markEarth, bool showMarks,
                         bool showLine, const std::string& zoom, std::string* kmlPathOut) {
    const std::string kmlPath = GoogleEarth_KmlPath(markerPath);
    if (kmlPathOut) *kmlPathOut = kmlPath;
    return Cmn_WriteOutput(env, {{kmlPath}, {}, Plat_ProgressStep::Kml}, [&](Cmn_Step& s) {
        Plat_LineWriter& kml = s.out();
        GoogleEarth_WriteHead(kml, markerPath);
        // First pass: every marker line is parsed (a bad one fails the conversion even when no
        // marks are wanted) and gets its placemark.
        const unsigned passes = showLine ? 2 : 1;
        GoogleEarth_Marker marker;
        GoogleEarth_PlacemarkTexts texts;
        std::string lastLat;
        std::string lastLng;
        std::string markRange;
        std::string_view line;
        Cmn_Input& marks = s.openInput(markerPath, 0, passes);
        while (marks.next(line)) {
            if (line.find("time") == std::string_view::npos) continue;
            GoogleEarth_ParseMarkerLine(line, marker);
            lastLat = marker.Lat;
            lastLng = marker.Lng;
            if (!showMarks) continue;
            if (markRange.empty()) markRange = Cmn_PlainNumber(GoogleEarth_Zoom(zoom) * 1000);
            GoogleEarth_WriteMarkerPlacemark(kml, marker, markEarth, markRange, texts);
        }
        if (showLine) {
            GoogleEarth_WriteLineStart(kml, lastLat, lastLng, zoom);
            // Second pass over the marker file, so the line's coordinates are never held in memory.
            Cmn_Input& points = s.openInput(markerPath, 1, passes);
            while (points.next(line)) {
                if (line.find("time") == std::string_view::npos) continue;
                GoogleEarth_ParseMarkerLine(line, marker);
                Cmn_XmlTextTo(texts.lng, marker.Lng);
                Cmn_XmlTextTo(texts.lat, marker.Lat);
                kml.writeLine("      ", texts.lng, ",", texts.lat, ",0");
            }
            GoogleEarth_WriteLineEnd(kml);
        }
        kml.writeLine("</Folder>");
        kml.writeLine("</kml>");
    });
}
