#pragma once
// The spine of the tool: one drop, the converters of the chosen mode in order, one message.
// Free of any window toolkit, so the window, the command line and the tests share it.
#include "common/Bas_Cmn.h"
#include "output/Bas_StoG.h"

#include <string>
#include <vector>

// The conversion chosen: the index of the checked Opt_Select button.
enum class ConversionMode : int {
    GpsToImport = 0,   // GPS-CS1K log -> Mapple import text
    GpsToPage = 1,     // GPS-CS1K log -> page, marker file, KML
    ImportToPage = 2,  // Mapple import text -> page, marker file, KML
    ExportToPage = 3,  // Mapple export data -> page, marker file, KML
};

// The snapshot of one drop and of the option controls, as the window delivers them.
struct ConversionRequest {
    std::vector<std::string> DroppedFiles;
    ConversionMode Mode = ConversionMode::GpsToImport;
    std::string Width = "1200";   // list text, "100" to "2000"; empty without a selection
    std::string Height = "900";
    std::string ZoomText = "07";  // list text, "01" to "18"; empty without a selection
    std::string Key;              // as typed: not trimmed, line breaks kept
    std::string ThinText = "01";  // list text, "01" to "100"
    bool MarkEarth = false;
    bool ShowMarks = true;
    bool ShowLine = true;
    std::string Ani = "0";  // "1" when Chk_Ani is checked
    std::string Iti = "0";  // "1" when Chk_Iti is checked
    StoG_PageStyle PageStyle = StoG_PageStyle::V2;  // Cbo_PageStyle
    bool WriteGpx = false;                          // Chk_Gpx: a GPX file beside the KML
    // Chk_AnyNmea (modes 0 and 1): read the log of any NMEA receiver, passing over the lines
    // without a position instead of failing, with the hemispheres counted.
    bool AnyNmea = false;
};

// What the caller learns besides the boxes: whether the completion message was shown, and the
// files the conversion left (the window ignores them; the command line prints them).
struct DispatchOutcome {
    bool Completed = false;
    std::vector<std::string> WrittenFiles;
};

DispatchOutcome Main_DispatchDrop(Cmn_Env& env, const ConversionRequest& request);

// "07" -> "7": a list text as a whole number without leading zeros. Throws Cmn_Failure (13).
std::string Main_WholeNumberText(const std::string& listText);
