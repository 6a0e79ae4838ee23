#pragma once
// The Leaflet page: the sibling of the Google Maps page, drawn with Leaflet on 地理院地図 and
// OpenStreetMap tiles. The kept points stand inside the page, so it draws its track when opened
// straight from disk; it fetches nothing but Leaflet and the tiles.
#include "common/Cmn_Output.h"
#include "output/Bas_StoG.h"

#include <string>

// One line of the page's track array: "lat,lng,time," with the time as a number (hhmmss without
// its leading zeros, so it cannot read as octal) when it is six digits, else as a script string.
// Throws Cmn_Fault (13) for a position that is no decimal number.
void Leaflet_PointLine(const TrackPoint& point, std::string& line, std::string& scratch);

// The page, line by line, to an open file. The points are read back from the complete marker
// file (the step's input) and thinned as the Google Maps page thins them. Throws Plat_IoError
// when a line cannot be written or the marker file read, Cmn_Fault (13) for a marker line out of
// form.
void Leaflet_WritePage(Plat_LineWriter& page, const StoG_PageOptions& options, const StoG_TrackSummary& track,
                       const std::string& inputFileName, Cmn_Input& marker);
