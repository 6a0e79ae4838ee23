#pragma once
// The entries of the window's drop-down lists, their start-up selections, and the selections
// that the four stored settings give. Free of any toolkit: the window and the command line
// both start from here.
#include <string>

inline constexpr int Main_SizeCount = 20;   // "100" to "2000" by 100
inline constexpr int Main_ZoomCount = 18;   // "01" to "18"
inline constexpr int Main_ThinCount = 100;  // "01" to "99", "100"

inline constexpr int Main_DefaultWidthIndex = 11;  // "1200"
inline constexpr int Main_DefaultHeightIndex = 8;  // "900"
inline constexpr int Main_DefaultZoomIndex = 6;    // "07"
inline constexpr int Main_DefaultThinIndex = 0;    // "01"

std::string Main_SizeEntry(int index);
std::string Main_ZoomEntry(int index);
std::string Main_ThinEntry(int index);

// The index nearest to value / divisor - 1, an exact half going to the even index (1250 / 100 - 1
// = 11.5 gives 12). A value that is not a number, or an index outside 0 .. count - 1, gives
// fallback, so a damaged settings file can never leave a list without a selection.
int Main_StoredIndex(const std::string& value, double divisor, int count, int fallback);

struct Main_StoredSelection {
    int Width = Main_DefaultWidthIndex;
    int Height = Main_DefaultHeightIndex;
    int Zoom = Main_DefaultZoomIndex;
    std::string Key;
};

// The selections for the values Cmn_ReadSettings gave back.
Main_StoredSelection Main_SelectionFromSettings(const std::string& key, const std::string& width,
                                                const std::string& height, const std::string& zoom);
