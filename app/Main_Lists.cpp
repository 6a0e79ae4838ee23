#include "Main_Lists.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {

std::string Main_TwoDigits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// A decimal number with optional blanks around it, an optional sign, a fraction and an exponent.
bool Main_ReadNumber(const std::string& text, double& value) {
    std::string_view s(text);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars also reads "inf" and "nan"; a stored size starts with a digit or a point.
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
    if (negative) value = -value;
    return true;
}

double Main_RoundHalfEven(double x) {
    double down = std::floor(x);
    double rest = x - down;
    if (rest > 0.5) return down + 1;
    if (rest < 0.5) return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

}  // namespace

std::string Main_SizeEntry(int index) { return std::to_string((index + 1) * 100); }
std::string Main_ZoomEntry(int index) { return Main_TwoDigits(index + 1); }
std::string Main_ThinEntry(int index) { return Main_TwoDigits(index + 1); }

int Main_StoredIndex(const std::string& value, double divisor, int count, int fallback) {
    double number = 0;
    if (!Main_ReadNumber(value, number)) return fallback;
    double index = Main_RoundHalfEven(number / divisor - 1);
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
