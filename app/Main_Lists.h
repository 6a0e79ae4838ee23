#pragma once
// The entries of the window's drop-down lists, their start-up selections, and the selections
// that the four stored settings give. Free of any toolkit: the window and the command line
// both start from this one table.
#include <string>
#include <string_view>

// One list: Count entries First, First + Step, ..., each written with at least Width digits.
struct Main_ListRange {
    int First;
    int Step;
    int Count;
    int Width;
};

inline constexpr Main_ListRange Main_SizeList{100, 100, 20, 0};  // "100" to "2000" by 100
inline constexpr Main_ListRange Main_ZoomList{1, 1, 18, 2};      // "01" to "18"
inline constexpr Main_ListRange Main_ThinList{1, 1, 100, 2};     // "01" to "99", "100"

inline constexpr int Main_SizeCount = Main_SizeList.Count;
inline constexpr int Main_ZoomCount = Main_ZoomList.Count;
inline constexpr int Main_ThinCount = Main_ThinList.Count;

inline constexpr int Main_DefaultWidthIndex = 11;  // "1200"
inline constexpr int Main_DefaultHeightIndex = 8;  // "900"
inline constexpr int Main_DefaultZoomIndex = 6;    // "07"
inline constexpr int Main_DefaultThinIndex = 0;    // "01"

// The text of entry `index` (0 .. Count - 1) of a list.
std::string Main_ListEntry(const Main_ListRange& list, int index);
// The index of the entry a typed value names, or -1: digits only, no longer than the longest
// entry, with leading zeros only in a list whose entries carry them ("7" and "07" name zoom 7;
// "0100" names no size).
int Main_ListIndexOf(const Main_ListRange& list, std::string_view value);

inline std::string Main_SizeEntry(int index) { return Main_ListEntry(Main_SizeList, index); }
inline std::string Main_ZoomEntry(int index) { return Main_ListEntry(Main_ZoomList, index); }
inline std::string Main_ThinEntry(int index) { return Main_ListEntry(Main_ThinList, index); }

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
