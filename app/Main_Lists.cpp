/*
 * Converts between list positions and their texts by arithmetic on First and Step, strictly for
 * typed values, with rounding and a fallback for stored ones.
 */
#include "Main_Lists.h"

#include "common/Cmn_Text.h"

std::string Main_ListEntry(const Main_ListRange& list, int index) {
    std::string text = std::to_string(list.First + index * list.Step);
    const auto width = static_cast<std::size_t>(list.Width);
    // Pads only short numbers: at width 2, 7 becomes "07" while 100 stays.
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

int Main_ListIndexOf(const Main_ListRange& list, std::string_view value) {
    // Entries ascend, so the last is the longest; this limit also keeps n from overflowing below.
    const std::size_t longest = Main_ListEntry(list, list.Count - 1).size();
    if (!Cmn_AllDigits(value) || value.size() > longest) return -1;
    if (value.size() > 1 && value[0] == '0' && list.Width < 2) return -1;
    int n = 0;
    for (char c : value) n = n * 10 + (c - '0');
    if (n < list.First || (n - list.First) % list.Step != 0) return -1;
    const int index = (n - list.First) / list.Step;
    // "101" passes the length test for the thin list, but its index 100 equals Count and is
    // refused.
    return index < list.Count ? index : -1;
}

int Main_StoredIndex(const std::string& value, double divisor, int count, int fallback) {
    double number = 0;
    if (!Cmn_ReadNumber(value, number)) return fallback;
    double index = Cmn_RoundHalfEven(number / divisor - 1);
    // Negated so that NaN fails too, and tested before the cast, which is undefined outside int's
    // range.
    if (!(index >= 0 && index <= count - 1)) return fallback;
    return static_cast<int>(index);
}

Main_StoredSelection Main_SelectionFromSettings(const std::string& key, const std::string& width,
                                                const std::string& height, const std::string& zoom) {
    Main_StoredSelection s;
    s.Width = Main_StoredIndex(width, 100, Main_SizeCount, Main_DefaultWidthIndex);
    s.Height = Main_StoredIndex(height, 100, Main_SizeCount, Main_DefaultHeightIndex);
    s.Zoom = Main_StoredIndex(zoom, 1, Main_ZoomCount, Main_DefaultZoomIndex);
    s.Key = key;
    return s;
}
