#pragma once
// Marker file -> Google Earth KML 2.0 file beside it.
#include "common/Bas_Cmn.h"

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
