/*
 * Turns the argument list into a Cli_Options: a conversion request plus the files and run settings
 * that main works from. Defaults come first, either the built-in ones or those overlaid with the
 * settings file, and the arguments are then applied over them from left to right. Values picked
 * from a list pass through the same list lookup, so the request holds the list's own spelling of
 * them. Rules that join several options are checked only after the last argument, since the order
 * of options is free. Failures come back as false with a one-line text; nothing is printed here.
 */
#include "Cli_Options.h"

#include "app/Main_Lists.h"
#include "common/Cmn_Text.h"
#include "common/Cmn_Texts.h"

#include <sys/stat.h>
#include <unistd.h>

// The ranges and defaults below are plain text, not built from the lists or from
// ConversionRequest, so a change there has to be repeated here by hand.
const char* const Cli_UsageText =
    "使い方: brackenfold-cli [OPTIONS] FILE...\n"
    "Usage: brackenfold-cli [OPTIONS] FILE...\n"
    "\n"
    "Converts each FILE as one drop of that file on the window; the outputs go beside it, or\n"
    "into the folder of --output-dir.\n"
    "\n"
    "  --mode 0|1|2|3     0: GPS-CS1K log -> Mapple import text (default)\n"
    "                     1: GPS-CS1K log -> Google Maps page, marker file, KML\n"
    "                     2: Mapple import text -> page, marker file, KML\n"
    "                     3: Mapple export data -> page, marker file, KML\n"
    "  --width W          page width in px, 100 to 2000 by 100 (default 1200)\n"
    "  --height H         page height in px, 100 to 2000 by 100 (default 900)\n"
    "  --zoom Z           zoom level 1 to 18, written 7 or 07 (default 07)\n"
    "  --key TEXT         Google Maps API key (default empty)\n"
    "  --thin N           keep every N-th point on the page, 1 to 100 (default 01)\n"
    "  --marks-only       markers without the line\n"
    "  --line-only        the line without markers\n"
    "  --pan              pan to the last point one second after loading\n"
    "  --info             clickable markers with time and position (not with --line-only)\n"
    "  --earth-times      KML marks carry their time (modes 1 and 2)\n"
    "  --page v2|leaflet  the page: Google Maps API v2 (default), or Leaflet with\n"
    "                     地理院地図 and OpenStreetMap, which draws when opened from disk\n"
    "  --gpx              a GPX 1.1 file of every point beside the KML (modes 1 to 3)\n"
    "  --any-nmea         a log of any NMEA receiver (modes 0 and 1): every talker's GGA ($GNGGA...),\n"
    "                     lines without a fix, cut short or with a wrong checksum passed over and\n"
    "                     counted on stderr; south and west count as negative\n"
    "  -j, --jobs N       convert up to N files at once (default 1; 0: one per core; at\n"
    "                     most 64); each file's messages still come whole, in the order\n"
    "                     of the FILEs\n"
    "  --output-dir DIR   write every output (and the intermediate import text) into DIR\n"
    "                     instead of beside its FILE; DIR must exist and be writable\n"
    "  -q, --quiet        on success print nothing but the files written\n"
    "  -h, --help         show this help\n"
    "  -V, --version      show the version\n"
    "\n"
    "Width, height, zoom and key saved by the window's save button are the defaults once saved;\n"
    "the page style and GPX are chosen here only (default: the v2 page, no GPX).\n"
    "Every message line on stderr begins with \"brackenfold-cli: FILE: \", FILE as given.\n"
    "Exit status: 0 every file converted, 1 any file failed, 2 usage error.\n";

ConversionRequest Cli_DefaultRequest() { return ConversionRequest{}; }

// Without a settings file the built-in request comes back untouched. With one, the four stored
// texts first become list selections and then the entries at those positions, so width, height and
// zoom are taken from the lists rather than copied raw from the file; the key is passed on as
// text.
ConversionRequest Cli_DefaultRequest(const std::string& settingsPath) {
    ConversionRequest r;
    if (!Cmn_FileExists(settingsPath)) return r;
    std::string key, width, height, zoom;
    Cmn_ReadSettings(settingsPath, key, width, height, zoom);
    Main_StoredSelection s = Main_SelectionFromSettings(key, width, height, zoom);
    r.Width = Main_SizeEntry(s.Width);
    r.Height = Main_SizeEntry(s.Height);
    r.ZoomText = Main_ZoomEntry(s.Zoom);
    r.Key = s.Key;
    return r;
}

namespace {

// A negative index means the value is not in the list. It becomes an empty string, which
// Cli_Parse's entry helper reads as a rejection, so no list used here may hold an empty entry.
std::string Cli_ListEntry(const Main_ListRange& list, const std::string& value) {
    const int index = Main_ListIndexOf(list, value);
    return index < 0 ? std::string() : Main_ListEntry(list, index);
}

}  // namespace

std::string Cli_SizeEntry(const std::string& value) { return Cli_ListEntry(Main_SizeList, value); }
std::string Cli_ZoomEntry(const std::string& value) { return Cli_ListEntry(Main_ZoomList, value); }
std::string Cli_ThinEntry(const std::string& value) { return Cli_ListEntry(Main_ThinList, value); }

// The result is cleared before the defaults are copied in, so defaults must not refer to the
// request inside o. On false, o may be partly filled and only error is meaningful.
bool Cli_Parse(const std::vector<std::string>& args, const ConversionRequest& defaults, Cli_Options& o,
               std::string& error) {
    o = Cli_Options{};
    o.Request = defaults;
    bool marksOnly = false;
    bool lineOnly = false;
    bool info = false;
    bool earthTimes = false;
    bool leafletPage = false;
    bool gpx = false;
    bool filesOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument count as file names, as does everything after "--";
        // that is how a file whose name begins with a dash can be given.
        if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
            o.Files.push_back(a);
            continue;
        }
        if (a == "--") {
            filesOnly = true;
            continue;
        }
        std::string name = a;
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, and only after a double dash: "--key=a=b" gives the name
        // "--key" and the value "a=b".
        if (std::size_t eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        } else if (a.size() > 2 && a.rfind("-j", 0) == 0) {  // -j4
            name = "-j";
            value = a.substr(2);
            hasValue = true;
        }
        // An attached value wins, even an empty one as in "--key=". Otherwise the next argument is
        // consumed whatever it looks like, so "--key --pan" makes "--pan" the key; advancing i
        // keeps the loop from reading it again as an option.
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size()) {
                error = name + " には値が必要です (" + name + " needs a value)";
                return false;
            }
            value = args[++i];
            return true;
        };
        // The slot is written only for a value found in the list, so a rejected one never reaches
        // the request. Callers run takeValue first, and the short-circuit || keeps the lookup from
        // seeing a value that was not given.
        auto entry = [&](std::string normalised, std::string& slot) -> bool {
            if (normalised.empty()) {
                error = name + " の値が一覧にありません: " + value + " (not an entry of its list)";
                return false;
            }
            slot = normalised;
            return true;
        };
        if (name == "--help" || name == "-h") {
            o.Help = true;
        } else if (name == "--version" || name == "-V") {
            o.Version = true;
        } else if (name == "--mode") {
            if (!takeValue()) return false;
            if (value.size() != 1 || value[0] < '0' || value[0] > '3') {
                error = "--mode は 0, 1, 2, 3 のどれかです: " + value + " (--mode takes 0, 1, 2 or 3)";
                return false;
            }
            // The digit itself becomes the enumerator, '2' - '0' = 2, so the numbering of
            // ConversionMode has to agree with the modes in the help text.
            o.Request.Mode = static_cast<ConversionMode>(value[0] - '0');
        } else if (name == "--width") {
            if (!takeValue() || !entry(Cli_SizeEntry(value), o.Request.Width)) return false;
        } else if (name == "--height") {
            if (!takeValue() || !entry(Cli_SizeEntry(value), o.Request.Height)) return false;
        } else if (name == "--zoom") {
            if (!takeValue() || !entry(Cli_ZoomEntry(value), o.Request.ZoomText)) return false;
        } else if (name == "--thin") {
            if (!takeValue() || !entry(Cli_ThinEntry(value), o.Request.ThinText)) return false;
        } else if (name == "--key") {
            if (!takeValue()) return false;
            o.Request.Key = value;
        } else if (name == "--jobs" || name == "-j") {
            if (!takeValue()) return false;
            // At most four digits keep the number to 9999, so stoul cannot go out of range. Zero
            // is let through: main replaces it with the core count, and caps larger numbers.
            if (!Cmn_AllDigits(value) || value.size() > 4) {
                error = name + Cmn_MsgJobsNotWhole + value + Cmn_MsgJobsNotWholeReason;
                return false;
            }
            o.Jobs = static_cast<unsigned>(std::stoul(value));
        } else if (name == "--output-dir") {
            if (!takeValue()) return false;
            // An empty OutputDir means "beside the input" further on, so an empty value has to be
            // refused here or it would pass for the option not being given.
            if (value.empty()) {
                error = std::string(Cmn_MsgOutputDirEmpty);
                return false;
            }
            o.OutputDir = value;
        } else if ((name == "--quiet" || name == "-q") && !hasValue) {
            o.Quiet = true;
        } else if (name == "--marks-only" && !hasValue) {
            marksOnly = true;
        } else if (name == "--line-only" && !hasValue) {
            lineOnly = true;
        } else if (name == "--pan" && !hasValue) {
            o.Request.Ani = "1";
        } else if (name == "--info" && !hasValue) {
            info = true;
        } else if (name == "--earth-times" && !hasValue) {
            earthTimes = true;
        } else if (name == "--page") {
            if (!takeValue()) return false;
            if (value == "v2") {
                o.Request.PageStyle = StoG_PageStyle::V2;
            } else if (value == "leaflet") {
                o.Request.PageStyle = StoG_PageStyle::Leaflet;
                leafletPage = true;
            } else {
                error = "--page は v2 か leaflet です: " + value + " (--page takes v2 or leaflet)";
                return false;
            }
        } else if (name == "--gpx" && !hasValue) {
            o.Request.WriteGpx = true;
            gpx = true;
        } else if (name == "--any-nmea" && !hasValue) {
            o.Request.AnyNmea = true;
        } else {
            error = "不明なオプションです: " + a + " (unknown option)";
            return false;
        }
    }
    // Help and version need no FILE and skip the combination checks, but a bad option anywhere on
    // the line has already failed in the loop.
    if (o.Help || o.Version) return true;
    if (marksOnly && lineOnly) {
        error = "--marks-only と --line-only は同時に指定できません (not both at once)";
        return false;
    }
    if (info && lineOnly) {
        error = "--info は --line-only と同時に指定できません (the line has no markers to click)";
        return false;
    }
    // Tested after the loop because --mode may come later: "--earth-times --mode 1" is accepted,
    // while the same option with mode 0 or 3 is refused.
    if (earthTimes && (o.Request.Mode == ConversionMode::GpsToImport || o.Request.Mode == ConversionMode::ExportToPage)) {
        error = "--earth-times はモード 1 と 2 だけで使えます (only in modes 1 and 2)";
        return false;
    }
    if ((leafletPage || gpx) && o.Request.Mode == ConversionMode::GpsToImport) {
        error = std::string(leafletPage ? "--page leaflet" : "--gpx") +
                " はモード 1, 2, 3 だけで使えます (only in modes 1 to 3)";
        return false;
    }
    if (o.Request.AnyNmea && (o.Request.Mode == ConversionMode::ImportToPage || o.Request.Mode == ConversionMode::ExportToPage)) {
        error = "--any-nmea はモード 0 と 1 だけで使えます (only in modes 0 and 1)";
        return false;
    }
    if (o.Files.empty()) {
        error = "ファイルが指定されていません (no FILE given)";
        return false;
    }
    // Each switch turns off the other half: with neither given, both markers and line are shown.
    // These four fields are set on every normal parse, so whatever the defaults held for them is
    // replaced.
    o.Request.ShowMarks = !lineOnly;
    o.Request.ShowLine = !marksOnly;
    o.Request.Iti = info ? "1" : "0";
    o.Request.MarkEarth = earthTimes;
    return true;
}

bool Cli_CheckOutputDir(const std::string& dir, std::string& error) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder passes the folder test below. Any failure
    // of stat is reported as a missing folder.
    if (::stat(dir.c_str(), &st) != 0) {
        error = dir + ": " + Cmn_MsgOutputDirMissing;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = dir + ": " + Cmn_MsgOutputDirNotAFolder;
        return false;
    }
    // New files are made in the folder: it must let this user write and enter it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = dir + ": " + Cmn_MsgOutputDirNotWritable;
        return false;
    }
    return true;
}
