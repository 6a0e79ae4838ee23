#include "Cmn_Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

bool Cmn_AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};


}  // namespace

bool Cmn_ParseDecimal(std::string_view text, double& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t digits = 0;
    std::size_t decimals = 0;
    std::size_t start = i;
    std::uint64_t whole = 0;  // all digits as one number, exact while there are at most 15
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') whole = whole * 10 + static_cast<std::uint64_t>(text[i++] - '0'), ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            whole = whole * 10 + static_cast<std::uint64_t>(text[i++] - '0'), ++digits, ++decimals;
    }
    if (digits == 0 || i != text.size()) return false;
    double v = 0;
    if (digits <= 15) {
        // Both numbers are exact doubles and the division rounds correctly, so this is the very
        // value from_chars gives, without its cost on every coordinate.
        v = static_cast<double>(whole) / kPowersOfTen[decimals];
    } else {
        auto [p, ec] = std::from_chars(text.data() + start, text.data() + text.size(), v, std::chars_format::fixed);
        if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return false;
    }
    value = negative ? -v : v;
    return true;
}

bool Cmn_ReadNumber(std::string_view s, double& value) {
    s = Cmn_TrimSpaces(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars also reads "inf" and "nan"; a number starts with a digit or a point.
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

double Cmn_RoundHalfEven(double x) {
    const double down = std::floor(x);
    const double rest = x - down;
    double whole = down;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0)) whole = down + 1;
    return whole == 0 ? std::copysign(0.0, x) : whole;  // -0.4 gives -0, as the library's rounding does
}

std::string_view Cmn_TrimSpaces(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

std::string_view Cmn_Mid(std::string_view text, std::size_t start, std::size_t count) {
    if (start > text.size()) return {};
    return text.substr(start - 1, count);
}

namespace {

// value x 10^decimals rounded to a whole number as to_chars rounds it: from the exact binary
// value, an exact half to even. False outside the range where these steps are exact.
bool Cmn_ScaledRound(double value, int decimals, std::uint64_t& n) {
    if (!(value >= 0) || std::signbit(value) || (value != 0 && value < 1e-100)) return false;
    const double scale = kPowersOfTen[decimals];
    const double hi = value * scale;
    if (!(hi < 4503599627370496.0)) return false;  // 2^52: every step below is exact
    const double whole = std::floor(hi);
    // (hi - whole) - 1/2 is exact. The rounding error of hi is at most half a unit of its last
    // place; only when the half is nearer than that does the exact product decide, hi + lo.
    double past = (hi - whole) - 0.5;
    if (std::fabs(past) <= hi * 2.3e-16) past += std::fma(value, scale, -hi);
    n = static_cast<std::uint64_t>(whole);
    if (past > 0 || (past == 0 && (n & 1) != 0)) ++n;
    return true;
}

// The digits of `value` with exactly `decimals` decimals, into buf; gives the end.
char* Cmn_FixedTo(char* buf, char* end, double value, int decimals) {
    auto [p, ec] = std::to_chars(buf, end, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        *buf = '0';
        return buf + 1;
    }
    return p;
}

// Appends a fixed text with its integer part padded to at least `width` digits, sign in front.
void Cmn_AppendPadded(std::string& out, const char* text, const char* end, std::size_t width) {
    if (text != end && *text == '-') out += *text++;
    const char* dot = std::find(text, end, '.');
    std::size_t intDigits = static_cast<std::size_t>(dot - text);
    if (intDigits < width) out.append(width - intDigits, '0');
    out.append(text, end);
}

// Appends n / 10^Decimals: at least `width` integer digits (none at all for 0 when width is 0),
// then the decimals. The quick way of the pictures, for what Cmn_ScaledRound gave.
template <int Decimals>
void Cmn_AppendScaled(std::string& out, std::uint64_t n, int width) {
    constexpr auto kScale = static_cast<std::uint64_t>(kPowersOfTen[Decimals]);
    char buf[32];
    char* const end = buf + sizeof buf;
    char* p = end;
    std::uint64_t fraction = n % kScale;
    for (int i = 0; i < Decimals; ++i, fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
    if (Decimals > 0) *--p = '.';
    std::uint64_t whole = n / kScale;
    for (int digits = 0; whole != 0 || digits < width; ++digits, whole /= 10)
        *--p = static_cast<char>('0' + whole % 10);
    out.append(p, end);
}

}  // namespace

void Cmn_AppendPicture00(std::string& out, double whole) {
    std::uint64_t n = 0;
    if (Cmn_ScaledRound(whole, 0, n)) return Cmn_AppendScaled<0>(out, n, 2);
    char buf[400];
    Cmn_AppendPadded(out, buf, Cmn_FixedTo(buf, buf + sizeof buf, whole, 0), 2);
}

void Cmn_AppendPicture00_00(std::string& out, double value) {
    std::uint64_t n = 0;
    if (Cmn_ScaledRound(value, 2, n)) return Cmn_AppendScaled<2>(out, n, 2);
    char buf[400];
    Cmn_AppendPadded(out, buf, Cmn_FixedTo(buf, buf + sizeof buf, value, 2), 2);
}

void Cmn_AppendPictureDeg6(std::string& out, double value) {
    std::uint64_t n = 0;
    if (Cmn_ScaledRound(value, 6, n)) return Cmn_AppendScaled<6>(out, n, 0);
    char buf[400];
    const char* p = buf;
    const char* end = Cmn_FixedTo(buf, buf + sizeof buf, value, 6);
    if (*p == '-') out += *p++;
    if (end - p >= 2 && p[0] == '0' && p[1] == '.') ++p;  // no leading zero
    out.append(p, end);
}

std::string Cmn_Picture00(double whole) {
    std::string out;
    Cmn_AppendPicture00(out, whole);
    return out;
}

std::string Cmn_Picture00_00(double value) {
    std::string out;
    Cmn_AppendPicture00_00(out, value);
    return out;
}

std::string Cmn_PictureDeg6(double value) {
    std::string out;
    Cmn_AppendPictureDeg6(out, value);
    return out;
}

std::string Cmn_PlainNumber(double value) {
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

void Cmn_Split(std::string_view line, char sep, std::vector<std::string_view>& fields) {
    fields.clear();
    if (line.empty()) return;
    const char* data = line.data();
    const std::size_t size = line.size();
    std::size_t start = 0;
    std::size_t i = 0;
    // Eight bytes at a time (where the first byte in memory is the lowest of the word): a word
    // with no separator is passed over whole. Fields are short, so a library search per field
    // would cost more than it finds.
    constexpr bool kWordwise = std::endian::native == std::endian::little;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(sep);
    for (; kWordwise && i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t t = word ^ pattern;  // a zero byte where the separator stands
        std::uint64_t hits = ~(((t & kLow7) + kLow7) | t | kLow7);  // exact: no carry between bytes
        while (hits != 0) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
            fields.emplace_back(data + start, at - start);
            start = at + 1;
            hits &= hits - 1;
        }
    }
    for (; i < size; ++i) {
        if (data[i] != sep) continue;
        fields.emplace_back(data + start, i - start);
        start = i + 1;
    }
    fields.emplace_back(data + start, size - start);
}

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at text[i], or 0 when the byte there starts none.
std::size_t Cmn_Utf8Length(std::string_view text, std::size_t i, std::uint32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    std::size_t n;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

bool Cmn_XmlAllowed(std::uint32_t cp) {
    if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    return cp != 0xFFFE && cp != 0xFFFF;
}


// HTML takes less than XML: besides what XML forbids, the controls from DEL on and every
// noncharacter are parse errors of their own.
bool Cmn_HtmlAllowed(std::uint32_t cp) {
    if (!Cmn_XmlAllowed(cp) || (cp >= 0x7F && cp <= 0x9F)) return false;
    return !(cp >= 0xFDD0 && cp <= 0xFDEF) && (cp & 0xFFFE) != 0xFFFE;
}

template <typename Emit, typename Allowed = decltype(&Cmn_XmlAllowed)>
void Cmn_Clean(std::string& out, std::string_view text, Emit emit, Allowed allowed = &Cmn_XmlAllowed) {
    out.clear();
    if (Cmn_PlainText(text)) {
        out.assign(text);
        return;
    }
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t n = Cmn_Utf8Length(text, i, cp);
        if (n == 0 || !allowed(cp)) {
            out += kReplacement;
            i += n == 0 ? 1 : n;
            continue;
        }
        if (n == 1) emit(out, text[i]);
        else out.append(text.substr(i, n));
        i += n;
    }
}

void Cmn_XmlEscape(std::string& out, char c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c; break;
    }
}

}  // namespace

namespace {

// The bytes of plain text, one flag each: it runs for every value of every line.
constexpr auto kPlainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c <= 0x7E; ++c) plain[static_cast<std::size_t>(c)] = true;
    for (char c : {'&', '<', '>', '"', ']'}) plain[static_cast<unsigned char>(c)] = false;
    return plain;
}();

}  // namespace

bool Cmn_PlainText(std::string_view text) {
    bool plain = true;
    for (char c : text) plain &= kPlainBytes[static_cast<unsigned char>(c)];
    return plain;
}

std::string Cmn_Utf8Clean(std::string_view text) {
    std::string out;
    Cmn_Clean(out, text, [](std::string& o, char c) { o += c; });
    return out;
}

void Cmn_XmlTextTo(std::string& out, std::string_view text) { Cmn_Clean(out, text, Cmn_XmlEscape); }

std::string Cmn_XmlText(std::string_view text) {
    std::string out;
    Cmn_XmlTextTo(out, text);
    return out;
}

std::string Cmn_HtmlText(std::string_view text) {
    std::string out;
    Cmn_Clean(out, text, Cmn_XmlEscape, &Cmn_HtmlAllowed);
    return out;
}

void Cmn_ScriptTextTo(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string clean;
    Cmn_Clean(clean, text, [](std::string& o, char c) { o += c; }, &Cmn_HtmlAllowed);
    out.clear();
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(clean[i]);
        // U+2028 and U+2029 end a line in older script engines.
        if (c == 0xE2 && clean.compare(i, 2, "\xE2\x80") == 0 && i + 2 < clean.size() &&
            (clean[i + 2] == '\xA8' || clean[i + 2] == '\xA9')) {
            out += clean[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        // Quotes and the backslash would end or bend the string; "<", ">" and "&" could end the
        // script element or start a comment in it; controls could end the line.
        if (c < 0x20 || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            continue;
        }
        out += clean[i];
    }
}

std::string Cmn_ScriptText(std::string_view text) {
    std::string out;
    Cmn_ScriptTextTo(out, text);
    return out;
}

std::string Cmn_XmlUnescape(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool matched = false;
        if (text[i] == '&') {
            for (auto [entity, c] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) out += text[i++];
    }
    return out;
}

void Cmn_CdataTextTo(std::string& out, std::string_view text) {
    Cmn_Clean(out, text, [](std::string& o, char c) { o += c; });
    for (std::size_t at = out.find("]]>"); at != std::string::npos; at = out.find("]]>", at + 15))
        out.replace(at, 3, "]]]]><![CDATA[>");
}

std::string Cmn_CdataText(std::string_view text) {
    std::string out;
    Cmn_CdataTextTo(out, text);
    return out;
}

std::string Cmn_ScriptUrlText(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    auto percent = [&](unsigned char b) {
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    for (std::size_t i = 0; i < name.size();) {
        std::uint32_t cp = 0;
        std::size_t n = Cmn_Utf8Length(name, i, cp);
        if (n == 0) {
            percent(static_cast<unsigned char>(name[i++]));
            continue;
        }
        bool encode = cp < 0x20 || cp == 0x7F || cp == 0x2028 || cp == 0x2029 || cp == 0xFFFE || cp == 0xFFFF;
        if (n == 1) {
            switch (name[i]) {
            case '%': case '#': case '?': case '\\': case '"': case '\'':
            case '<': case '>': case '&': encode = true; break;
            default: break;
            }
        }
        if (encode) {
            for (std::size_t k = 0; k < n; ++k) percent(static_cast<unsigned char>(name[i + k]));
        } else {
            out.append(name.substr(i, n));
        }
        i += n;
    }
    return out;
}
