#pragma once
// Marker file -> Google Earth KML 2.0 file beside it.
#include "common/Bas_Cmn.h"
#include "common/Cmn_Output.h"
#include "platform/Plat_ScratchFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct GoogleEarth_Marker {
    std::string Time;  // hh:mm:ss as rewritten from the marker's six digits
    std::string Lat;
    std::string Lng;
};

// The KML path (marker path with "kml" after its last ".") and the folder name (the marker
// file's name before its last ".").
std::string GoogleEarth_KmlPath(const std::string& markerPath);
std::string GoogleEarth_FolderName(const std::string& markerPath);

// The first three quoted values of a marker line: the texts between the first and second, third
// and fourth, fifth and sixth double quotes, each search starting one past the previous hit.
// Throws Cmn_Fault (5) when the quotes give a negative length.
void GoogleEarth_ParseMarkerLine(std::string_view line, GoogleEarth_Marker& marker);

bool GoogleEarth_Convert(Cmn_Env& env, const std::string& markerPath, bool markEarth, bool showMarks,
                         bool showLine, const std::string& zoom, std::string* kmlPath = nullptr);

// The KML of a marker file, written while the marker file is: each point's placemark goes
// straight to the KML, the line's coordinates to a scratch file that the KML takes at its end,
// so the marker file is never read back. The bytes are those GoogleEarth_Convert makes of the
// marker file. Nothing of it shows before finish(): a failure on the way is kept and reported by
// finish() as the KML step's own, and when the marker file or the page fails (finish() is never
// called) no KML is left and an old file of its name is not touched.
class GoogleEarth_OnePass {
public:
    GoogleEarth_OnePass(const std::string& markerPath, bool markEarth, bool showMarks, bool showLine,
                        const std::string& zoom);
    ~GoogleEarth_OnePass();
    GoogleEarth_OnePass(const GoogleEarth_OnePass&) = delete;
    GoogleEarth_OnePass& operator=(const GoogleEarth_OnePass&) = delete;

    // One marker as it goes to the marker file: the point's time digits and its coordinates.
    void add(std::string_view timeDigits, std::string_view lat, std::string_view lng);
    // The KML step after the marker file and the page: true when the KML is complete; false when
    // its failure has been reported (and the KML removed).
    bool finish(Cmn_Env& env, std::string* kmlPath = nullptr);

private:
    struct Texts;
    Cmn_EarlyOutput kml_;
    std::optional<Plat_ScratchFile> line_;
    bool markEarth_, showMarks_, showLine_;
    std::string zoom_;
    std::string markRange_;
    std::string lastLat_, lastLng_;
    std::unique_ptr<Texts> texts_;
};

// True when the zoom reads as a number, as the one pass needs it: otherwise the KML's failure
// must name the marker file's line, which GoogleEarth_Convert does.
bool GoogleEarth_FitsOnePass(const std::string& zoom);
