#include "Bas_StoMI.h"

#include "common/Cmn_Text.h"
#include "platform/Plat_FileSystem.h"
#include "platform/Plat_LineReader.h"
#include "platform/Plat_LineWriter.h"

#include <optional>

namespace {

constexpr std::uint64_t kProgressEvery = 1 << 16;

// True when the first field of the line is exactly "$GPGGA".
bool StoMI_IsGga(std::string_view line) {
    constexpr std::string_view kId = "$GPGGA";
    return line.substr(0, kId.size()) == kId && (line.size() == kId.size() || line[kId.size()] == ',');
}

}  // namespace

std::string StoMI_OutputPath(const std::string& inputPath, const Plat_DateTime& now) {
    std::string_view path = inputPath;
    std::string out(Plat_DirPart(path));
    out += now.date;
    out += now.time;
    out += '_';
    out += Plat_FileName(path);
    out += ".txt";
    return out;
}

void StoMI_SplitGga(GgaRecord& gga, const std::vector<std::string_view>& fields) {
    if (fields.size() < 15) throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
    std::string_view* slots[] = {&gga.SentenceId, &gga.UtcTime, &gga.Latitude, &gga.NorthSouth,
                                 &gga.Longitude, &gga.EastWest, &gga.FixQuality, &gga.SatelliteCount,
                                 &gga.Hdop, &gga.Altitude, &gga.AltitudeUnit, &gga.GeoidSeparation,
                                 &gga.GeoidUnit, &gga.DgpsAge, &gga.StationAndChecksum};
    for (std::size_t i = 0; i < 15; ++i) *slots[i] = fields[i];
}

void StoMI_AppendJapanTime(std::string& out, std::string_view utcTime) {
    // Fractions of a second (hhmmss.sss) are allowed by NMEA; the time is what stands before them.
    std::string_view t = utcTime.substr(0, Cmn_FindShort(utcTime, '.'));
    if (t.size() < 4) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    std::string_view hourText = t.substr(0, t.size() - 4);
    if (!Cmn_AllDigits(hourText)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    // Only the last two digits of an hour ever stand, so longer digit runs cannot overflow: the
    // last four digits decide them, and 10000 more keeps a longer hour from looking below 15.
    std::string_view tail = hourText.size() > 4 ? hourText.substr(hourText.size() - 4) : hourText;
    std::string_view head = hourText.substr(0, hourText.size() - tail.size());
    int hour = 0;
    for (char c : tail) hour = hour * 10 + (c - '0');
    if (head.find_first_not_of('0') != std::string_view::npos) hour += 10000;
    hour += 9;  // Japan Standard Time, no daylight saving
    if (hour >= 24) hour -= 24;
    // Two digits, the last two of a longer number.
    out += static_cast<char>('0' + hour / 10 % 10);
    out += static_cast<char>('0' + hour % 10);
    out += ':';
    out += t.substr(t.size() - 4, 2);
    out += ':';
    out += t.substr(t.size() - 2);
}

std::string StoMI_JapanTime(std::string_view utcTime) {
    std::string out;
    StoMI_AppendJapanTime(out, utcTime);
    return out;
}

void StoMI_AppendCoordinate(std::string& out, std::string_view c) {
    std::size_t dot = Cmn_FindShort(c, '.');
    // Without a "." the whole text stands where the fraction of a minute would.
    if (dot == std::string_view::npos) throw Cmn_Fault{Cmn_AllDigits(c) ? Cmn_ErrInvalidArgument : Cmn_ErrTypeMismatch};
    // N x 60 / 10^k, with N the k digits of the fraction: ".2345" reads as 0.2345, and anything
    // but digits after the "." is no number.
    double f = 0;
    if (!Cmn_ParseDecimal(c.substr(dot), f)) throw Cmn_Fault{Cmn_ErrTypeMismatch};
    if (dot < 2) throw Cmn_Fault{Cmn_ErrInvalidArgument};
    out += c.substr(0, dot - 2);
    out += '.';
    out += c.substr(dot - 2, 2);
    out += '.';
    Cmn_AppendPicture00_00(out, f * 60.0);
}

std::string StoMI_Coordinate(std::string_view c) {
    std::string out;
    StoMI_AppendCoordinate(out, c);
    return out;
}

void StoMI_FormatImportLine(ImportRecord& record, const GgaRecord& gga, std::string& line) {
    record.Time.clear();
    StoMI_AppendJapanTime(record.Time, gga.UtcTime);
    record.Latitude.assign(gga.Latitude);
    record.Longitude.assign(gga.Longitude);
    StoMI_BuildImportLine(line, record, StoMI_AppendCoordinate);
}

bool StoMI_Convert(Cmn_Env& env, const std::string& inputPath, std::string& outputPath) {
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
        std::vector<std::string_view> fields;
        GgaRecord gga;
        ImportRecord record;
        std::string line;
        std::string_view text;
        bool first = true;
        while (!in->atEnd()) {
            in->next(text);
            if (first) {
                first = false;
                if (text.find("wgs-84") == std::string_view::npos || text.find("@Sonygps") == std::string_view::npos) {
                    in->close();
                    out->abandon();
                    Cmn_DeleteFile(outputPath);
                    Cmn_ReportFailure(env, Cmn_MakeFailure(Cmn_ErrRejectedInput, inputPath, in->lineNumber()));
                    return false;
                }
                // The header is followed by the first sentence at once, without an end test.
                if (!in->next(text)) return fail(Cmn_MakeFailure(Cmn_ErrPastEndOfFile, inputPath, in->lineNumber() + 1));
            }
            try {
                // Only the first field decides whether a line is used; the other sentences are
                // passed over without splitting them.
                if (text.empty()) throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
                if (!StoMI_IsGga(text)) continue;
                Cmn_Split(text, ',', fields);
                StoMI_SplitGga(gga, fields);
                StoMI_FormatImportLine(record, gga, line);
            } catch (const Cmn_Fault& bad) {
                return fail(Cmn_MakeFailure(bad.number, inputPath, in->lineNumber()));
            }
            out->writeLine(line);
            if ((in->lineNumber() & (kProgressEvery - 1)) == 0)
                Cmn_Progress(env, Plat_ProgressStep::GpsLog, in->bytesConsumed(), in->fileSize());
        }
        Cmn_Progress(env, Plat_ProgressStep::GpsLog, in->bytesConsumed(), in->fileSize());
        in->close();
        out->close();
        return true;
    } catch (const Plat_IoError& e) {
        return fail(Cmn_FromIoError(e));
    }
}
