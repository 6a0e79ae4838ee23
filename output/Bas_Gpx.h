#pragma once
// Marker file -> GPX 1.1 file beside it: one track of one segment through every point, for the
// GPS programs that read GPX.
#include "common/Bas_Cmn.h"
#include "output/Bas_StoG.h"

#include <string>

// The marker path with "gpx" after its last ".", as the KML file takes "kml".
std::string Gpx_Path(const std::string& markerPath);

// One track point line for a point read back from the marker file: latitude and longitude in
// decimal degrees (with a leading zero, "0.500000"), the time as hh:mm:ss in its name.
void Gpx_PointLine(const TrackPoint& point, std::string& line, std::string& scratch);

// Reads the marker file line by line and writes the GPX file; on a failure the failure is
// reported and no GPX file is left. The marker file is never changed.
bool Gpx_Convert(Cmn_Env& env, const std::string& markerPath, std::string* gpxPath = nullptr);
