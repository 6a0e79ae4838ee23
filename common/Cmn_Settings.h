#pragma once
// The settings file (width, height, zoom and key between runs) and the single-instance check.
#include "common/Bas_Cmn.h"
#include "platform/Plat_Instance.h"

#include <string>
#include <vector>


// The name of the settings file; Plat_SettingsPath says in which folder it lives.
inline constexpr const char* Cmn_SettingsFileName = "Wayquill.ini";

// Reads width, height, zoom and key from the settings file, each as stored (at most 254 bytes).
// A missing value, an empty one or "ERROR" gives the fallback "2000", "1200", "18" or "".
// Shows nothing and never fails; a value that cannot be read keeps what the caller put in.
void Cmn_ReadSettings(const std::string& path, std::string& key, std::string& width, std::string& height,
                      std::string& zoom);
// A setting of the window's extra frame, beyond the four: its place in the file and its text.
struct Cmn_ExtraSetting {
    const char* section;
    const char* key;
    std::string value;
};
// Chk_AnyNmea (a log of any NMEA receiver): "1" or "0"; missing reads as "0".
inline constexpr const char* Cmn_AnyNmeaSection = "NMEA";
inline constexpr const char* Cmn_AnyNmeaKey = "ANY";
// Cbo_PageStyle: "v2" or "leaflet"; missing or unknown reads as "v2".
inline constexpr const char* Cmn_PageStyleSection = "PAGE";
inline constexpr const char* Cmn_PageStyleKey = "STYLE";
inline constexpr const char* Cmn_PageStyleV2 = "v2";
inline constexpr const char* Cmn_PageStyleLeaflet = "leaflet";
// Chk_Gpx (a GPX file beside the KML): "1" or "0"; missing reads as "0".
inline constexpr const char* Cmn_GpxSection = "GPX";
inline constexpr const char* Cmn_GpxKey = "WRITE";

// Writes width, height, zoom and key, then the extra settings (new sections in this order), in one
// replacement of the file, which stays the owner's alone (Plat_WriteProfileStrings). A refused
// write shows "設定ファイル出力エラー" (flags 16) once and leaves the file as it was; success is
// silent.
void Cmn_WriteSettings(Cmn_Env& env, const std::string& path, const std::string& key, const std::string& width,
                       const std::string& height, const std::string& zoom,
                       const std::vector<Cmn_ExtraSetting>& extra = {});
// One extra setting as stored (at most 254 bytes); `fallback` when it is missing, empty or
// "ERROR". Shows nothing and never fails.
std::string Cmn_ReadExtraSetting(const std::string& path, const char* section, const char* key,
                                 const char* fallback);
// True when no other copy of the window runs; otherwise shows "既に起動されています。" (flags 16)
// and answers false once the box is closed. Ending the program is the caller's business.
bool Cmn_CheckSingleInstance(Cmn_Env& env, Plat_InstanceQuery& instances);
