#pragma once
// The settings file (width, height, zoom and key between runs) and the single-instance check.
#include "common/Bas_Cmn.h"
#include "platform/Plat_Instance.h"
#include "platform/Plat_Profile.h"

#include <string>
#include <vector>


// The name of the settings file; Plat_SettingsPath says in which folder it lives.
inline constexpr const char* Cmn_SettingsFileName = "Wayquill.ini";

// Reads width, height, zoom and key from the settings file, each as stored (at most 254 bytes).
// A missing value, an empty one or "ERROR" gives the fallback "2000", "1200", "18" or "".
// Shows nothing and never fails; a value that cannot be read keeps what the caller put in.
void Cmn_ReadSettings(const std::string& path, std::string& key, std::string& width, std::string& height,
                      std::string& zoom);
// Writes width, height, zoom and key in this order, then the further settings of `more` (the
// window's extra frame). Stops at the first write refused and shows "設定ファイル出力エラー"
// (flags 16) once; success is silent.
void Cmn_WriteSettings(Cmn_Env& env, const std::string& path, const std::string& key, const std::string& width,
                       const std::string& height, const std::string& zoom,
                       const std::vector<Plat_ProfileEntry>& more = {});

// The settings of the window's extra frame, each in a section of its own after the four:
// the page style ("PAGE" / "STYLE": "v2" or "leaflet") and the GPX file ("GPX" / "WRITE": "1" or
// "0"). Read as the four are, through the same buffer; a missing or unknown value gives the v2
// page and no GPX file.
inline constexpr const char* Cmn_PageStyleV2 = "v2";
inline constexpr const char* Cmn_PageStyleLeaflet = "leaflet";
std::string Cmn_ReadPageStyle(const std::string& path);
bool Cmn_ReadWriteGpx(const std::string& path);
Plat_ProfileEntry Cmn_PageStyleSetting(bool leaflet);
Plat_ProfileEntry Cmn_WriteGpxSetting(bool write);
// True when no other copy of the window runs; otherwise shows "既に起動されています。" (flags 16)
// and answers false once the box is closed. Ending the program is the caller's business.
bool Cmn_CheckSingleInstance(Cmn_Env& env, Plat_InstanceQuery& instances);
