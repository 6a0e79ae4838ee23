#include "Bas_Gpx.h"

#include "common/Cmn_Text.h"
#include "platform/Plat_FileSystem.h"
#include "platform/Plat_LineReader.h"
#include "platform/Plat_LineWriter.h"

#include <optional>

namespace {

constexpr std::uint64_t kProgressEvery = 1 << 16;

// ".500000" -> "0.500000": GPX readers expect the integer digit that the marker file leaves out.
void Gpx_AppendDegrees(std::string& out, std::string_view degrees) {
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
    Cmn_DeleteFile(gpxPath);

    std::optional<Plat_LineWriter> gpx;
    std::optional<Plat_LineReader> in;
    auto fail = [&](const Cmn_Failure& failure) {
        Cmn_ReportFailure(env, failure);
        if (in) in->close();
        if (gpx) gpx->abandon();
        Cmn_DeleteFile(gpxPath);
        return false;
    };
    std::uint64_t lineNo = 0;
    try {
        const std::string Q = "\"";
        std::string_view name = Plat_FileName(gpxPath);
        name = name.substr(0, name.rfind('.'));
        const std::string title = Cmn_XmlText(name);
        gpx.emplace(gpxPath);
        gpx->writeLine("<?xml version=" + Q + "1.0" + Q + " encoding=" + Q + "UTF-8" + Q + "?>");
        gpx->writeLine("<gpx version=" + Q + "1.1" + Q + " creator=" + Q + "Brackenfold" + Q + " xmlns=" + Q + "http://www.topografix.com/GPX/1/1" + Q + ">");
        gpx->writeLine("  <metadata>");
        gpx->writeLine("    <name>" + title + "</name>");
        gpx->writeLine("  </metadata>");
        gpx->writeLine("  <trk>");
        gpx->writeLine("    <name>" + title + "</name>");
        gpx->writeLine("    <trkseg>");
        in.emplace(markerPath);
        TrackPoint point;
        std::string line, scratch;
        std::string_view text;
        while (in->next(text)) {
            lineNo = in->lineNumber();
            if (!StoG_ReadMarkerLine(text, point)) continue;
            Gpx_PointLine(point, line, scratch);
            gpx->writeLine(line);
            if ((lineNo & (kProgressEvery - 1)) == 0)
                Cmn_Progress(env, Plat_ProgressStep::Gpx, in->bytesConsumed(), in->fileSize());
        }
        const std::uint64_t total = in->fileSize();
        in->close();
        gpx->writeLine("    </trkseg>");
        gpx->writeLine("  </trk>");
        gpx->writeLine("</gpx>");
        gpx->close();
        Cmn_Progress(env, Plat_ProgressStep::Gpx, total, total);
        return true;
    } catch (const Cmn_Fault& bad) {
        return fail(Cmn_MakeFailure(bad.number, markerPath, lineNo));
    } catch (const Plat_IoError& e) {
        return fail(Cmn_FromIoError(e));
    }
}
