#include "Bas_GoogleEarth.h"

#include "common/Cmn_Config.h"
#include "common/Cmn_Text.h"
#include "platform/Plat_FileSystem.h"
#include "common/Cmn_Output.h"
#include "platform/Plat_LineWriter.h"
#include "platform/Plat_ScratchFile.h"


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
// serve the whole file. A text that no escaping changes is written as it is, without a copy.
struct GoogleEarth_PlacemarkTexts {
    std::string time, lat, lng;                 // XML text
    std::string cdataTime, cdataLat, cdataLng;  // CDATA text
    std::string spare;                          // a placemark that does not fit the buffer's rest
};

struct GoogleEarth_PlacemarkValues {
    std::string_view time, lat, lng;             // XML text
    std::string_view cdataTime, cdataLat, cdataLng;
};

// The texts of one marker; `plain` tells whether both coordinates are plain text (they always
// are in the marker files written here), asked once for the placemark and the line.
GoogleEarth_PlacemarkValues GoogleEarth_Values(std::string_view time, std::string_view lat, std::string_view lng,
                                               bool plain, bool markEarth, GoogleEarth_PlacemarkTexts& t) {
    GoogleEarth_PlacemarkValues v{{}, lat, lng, {}, lat, lng};
    if (!plain && !Cmn_PlainText(lat)) {
        Cmn_XmlTextTo(t.lat, lat);
        Cmn_CdataTextTo(t.cdataLat, lat);
        v.lat = t.lat;
        v.cdataLat = t.cdataLat;
    }
    if (!plain && !Cmn_PlainText(lng)) {
        Cmn_XmlTextTo(t.lng, lng);
        Cmn_CdataTextTo(t.cdataLng, lng);
        v.lng = t.lng;
        v.cdataLng = t.cdataLng;
    }
    if (markEarth) {
        v.time = v.cdataTime = time;
        if (!Cmn_PlainText(time)) {
            Cmn_XmlTextTo(t.time, time);
            Cmn_CdataTextTo(t.cdataTime, time);
            v.time = t.time;
            v.cdataTime = t.cdataTime;
        }
    }
    return v;
}

template <typename Out>
void GoogleEarth_PlacemarkLines(Out& kml, const GoogleEarth_PlacemarkValues& v, bool markEarth, std::string_view range) {
    const std::string_view Q = "\"";
    kml.line("  <Placemark>");
    kml.line("    <name>", v.time, "</name>");
    kml.line("    <LookAt>");
    kml.line("      <longitude>", v.lng, "</longitude>");
    kml.line("      <latitude>", v.lat, "</latitude>");
    kml.line("      <range>", range, "</range>");
    kml.line("      <tilt>0</tilt>");
    kml.line("      <heading>0</heading>");
    kml.line("    </LookAt>");
    kml.line("    <Point>");
    kml.line("      <coordinates>", v.lng, ",", v.lat, ",0</coordinates>");
    kml.line("    </Point>");
    kml.line("    <description>");
    if (markEarth)
        kml.line("      <![CDATA[ <B>[Information]</B><BR>    time=", v.cdataTime, "<BR>    latitude=", v.cdataLat, "<BR>    longitude=", v.cdataLng, "]]> ");
    else
        kml.line("      <![CDATA[ <B>[Information]</B><BR>    latitude=", v.cdataLat, "<BR>    longitude=", v.cdataLng, "]]> ");
    kml.line("    </description>");
    kml.line("    <max_url>");
    kml.line("      <![CDATA[ (<a href=", Q, "javascript:jump('http://')", Q, ">read more</a>) ]]>");
    kml.line("    </max_url>");
    kml.line("  </Placemark>");
}

// A marker's placemark: time (hh:mm:ss), latitude and longitude as the marker file's values.
void GoogleEarth_WriteMarkerPlacemark(Plat_LineWriter& kml, std::string_view time, std::string_view lat,
                                      std::string_view lng, bool plain, bool markEarth, std::string_view range,
                                      GoogleEarth_PlacemarkTexts& t) {
    const GoogleEarth_PlacemarkValues v = GoogleEarth_Values(time, lat, lng, plain, markEarth, t);
    Cmn_WriteLines(kml, t.spare, [&](auto& lines) { GoogleEarth_PlacemarkLines(lines, v, markEarth, range); });
}

// A point of the line: longitude, latitude and height.
template <typename Writer>
void GoogleEarth_WriteLinePoint(Writer& out, std::string_view lat, std::string_view lng, bool plain,
                                GoogleEarth_PlacemarkTexts& t) {
    if (!plain && !Cmn_PlainText(lng)) {
        Cmn_XmlTextTo(t.lng, lng);
        lng = t.lng;
    }
    if (!plain && !Cmn_PlainText(lat)) {
        Cmn_XmlTextTo(t.lat, lat);
        lat = t.lat;
    }
    Cmn_WriteLines(out, t.spare, [&](auto& lines) { lines.line("      ", lng, ",", lat, ",0"); });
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
            GoogleEarth_WriteMarkerPlacemark(kml, marker.Time, marker.Lat, marker.Lng, false, markEarth, markRange, texts);
        }
        if (showLine) {
            GoogleEarth_WriteLineStart(kml, lastLat, lastLng, zoom);
            // Second pass over the marker file, so the line's coordinates are never held in memory.
            Cmn_Input& points = s.openInput(markerPath, 1, passes);
            while (points.next(line)) {
                if (line.find("time") == std::string_view::npos) continue;
                GoogleEarth_ParseMarkerLine(line, marker);
                GoogleEarth_WriteLinePoint(kml, marker.Lat, marker.Lng, false, texts);
            }
            GoogleEarth_WriteLineEnd(kml);
        }
        kml.writeLine("</Folder>");
        kml.writeLine("</kml>");
    });
}

bool GoogleEarth_FitsOnePass(const std::string& zoom) {
    double z = 0;
    return Cmn_ParseDecimal(zoom, z);
}

struct GoogleEarth_OnePass::Texts : GoogleEarth_PlacemarkTexts {
    std::string markerTime;  // hh:mm:ss of the time the marker file gives back
};

GoogleEarth_OnePass::GoogleEarth_OnePass(const std::string& markerPath, bool markEarth, bool showMarks, bool showLine,
                                         const std::string& zoom)
    : kml_(GoogleEarth_KmlPath(markerPath)), markEarth_(markEarth), showMarks_(showMarks), showLine_(showLine),
      zoom_(zoom), texts_(std::make_unique<Texts>()) {
    if (showMarks_ && GoogleEarth_FitsOnePass(zoom_)) markRange_ = Cmn_PlainNumber(GoogleEarth_Zoom(zoom_) * 1000);
    kml_.write([&](Plat_LineWriter& kml) { GoogleEarth_WriteHead(kml, markerPath); });
    if (!showLine_ || kml_.failed()) return;
    try {
        line_.emplace(kml_.path());
    } catch (...) {
        kml_.keep();
    }
}

GoogleEarth_OnePass::~GoogleEarth_OnePass() = default;

void GoogleEarth_OnePass::add(std::string_view timeDigits, std::string_view lat, std::string_view lng) {
    if (kml_.failed()) return;
    // The KML takes what the marker file gives back: its values cleaned for XML and unescaped.
    // The coordinates are always plain; a time may not be.
    lastLat_.assign(lat);
    lastLng_.assign(lng);
    const bool plain = Cmn_PlainText(lat) && Cmn_PlainText(lng);
    if (showMarks_) {
        std::string_view time;
        if (markEarth_) {
            texts_->markerTime = GoogleEarth_Time(Cmn_PlainText(timeDigits) ? std::string(timeDigits) : Cmn_Utf8Clean(timeDigits));
            time = texts_->markerTime;
        }
        kml_.write([&](Plat_LineWriter& kml) {
            GoogleEarth_WriteMarkerPlacemark(kml, time, lat, lng, plain, markEarth_, markRange_, *texts_);
        });
    }
    if (showLine_ && !kml_.failed()) {
        try {
            GoogleEarth_WriteLinePoint(*line_, lat, lng, plain, *texts_);
        } catch (...) {
            kml_.keep();
        }
    }
}

bool GoogleEarth_OnePass::finish(Cmn_Env& env, std::string* kmlPath) {
    if (kmlPath) *kmlPath = kml_.path();
    return Cmn_WriteOutput(env, {{}, {}, Plat_ProgressStep::Kml}, [&](Cmn_Step&) {
        Plat_LineWriter& kml = kml_.lines();  // a failure kept on the way is this step's
        if (showLine_) {
            GoogleEarth_WriteLineStart(kml, lastLat_, lastLng_, zoom_);
            line_->readBack([&](std::string_view piece) { kml.write(piece); });
            GoogleEarth_WriteLineEnd(kml);
        }
        kml.writeLine("</Folder>");
        kml.writeLine("</kml>");
        kml_.commit();
    });
}
