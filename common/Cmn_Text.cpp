#include "Cmn_Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

bool Cmn_AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool Cmn_ParseDecimal(std::string_view text, double& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t digits = 0;
    std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0 || i != text.size()) return false;
    double v = 0;
    auto [p, ec] = std::from_chars(text.data() + start, text.data() + text.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

namespace {

std::string Cmn_Fixed(double value, int decimals) {
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

// Pads the integer part of a fixed text to at least `width` digits, keeping the sign in front.
std::string Cmn_PadInteger(std::string text, std::size_t width) {
    bool negative = !text.empty() && text[0] == '-';
    std::size_t start = negative ? 1 : 0;
    std::size_t dot = text.find('.');
    std::size_t intDigits = (dot == std::string::npos ? text.size() : dot) - start;
    if (intDigits < width) text.insert(start, width - intDigits, '0');
    return text;
}

}  // namespace

std::string Cmn_Picture00(double whole) { return Cmn_PadInteger(Cmn_Fixed(whole, 0), 2); }

std::string Cmn_Picture00_00(double value) { return Cmn_PadInteger(Cmn_Fixed(value, 2), 2); }

std::string Cmn_PictureDeg6(double value) {
    std::string text = Cmn_Fixed(value, 6);
    bool negative = !text.empty() && text[0] == '-';
    std::size_t start = negative ? 1 : 0;
    if (text.compare(start, 2, "0.") == 0) text.erase(start, 1);
    return text;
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
    std::size_t start = 0;
    for (;;) {
        std::size_t hit = line.find(sep, start);
        if (hit == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, hit - start));
        start = hit + 1;
    }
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

template <typename Emit>
std::string Cmn_Clean(std::string_view text, Emit emit) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t n = Cmn_Utf8Length(text, i, cp);
        if (n == 0 || !Cmn_XmlAllowed(cp)) {
            out += kReplacement;
            i += n == 0 ? 1 : n;
            continue;
        }
        if (n == 1) emit(out, text[i]);
        else out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string Cmn_Utf8Clean(std::string_view text) {
    return Cmn_Clean(text, [](std::string& out, char c) { out += c; });
}

std::string Cmn_XmlText(std::string_view text) {
    return Cmn_Clean(text, [](std::string& out, char c) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    });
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

std::string Cmn_CdataText(std::string_view text) {
    std::string out = Cmn_Utf8Clean(text);
    for (std::size_t at = out.find("]]>"); at != std::string::npos; at = out.find("]]>", at + 15))
        out.replace(at, 3, "]]]]><![CDATA[>");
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
