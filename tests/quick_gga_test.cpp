// The quick way of the usual "$GPGGA" line against the general way: on generated lines and on
// many randomly mutated ones, a line must give the same import line, or the same failure
// number, whichever way it goes. The quick way may decline any line; it may never differ.
#include "common/Cmn_Text.h"
#include "convert/Bas_StoMI.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

namespace {

// What a line of a log becomes: the import line, or the number of the failure it reports.
struct Outcome {
    std::string line;
    int fault = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return o.fault ? os << "failure " << o.fault : os << '"' << o.line << '"';
}

// The converter's general way of a "$GPGGA" line.
Outcome General(std::string_view text) {
    try {
        StoMI_LineScratch scratch;
        std::string line;
        StoMI_GeneralImportLine(text, scratch, line);
        return {line, 0};
    } catch (const Cmn_Fault& f) {
        return {"", f.number};
    }
}

// The quick way into a buffer of exactly its promised room, followed by guard bytes that must
// stay as they were. Empty when it declines the line.
std::optional<std::string> Quick(std::string_view text) {
    constexpr std::size_t kGuard = 16;
    char buf[StoMI_QuickLineMax + kGuard];
    std::memset(buf, '#', sizeof buf);
    std::size_t n = StoMI_QuickImportLine(text, buf);
    for (std::size_t i = StoMI_QuickLineMax; i < sizeof buf; ++i)
        EXPECT_EQ(buf[i], '#') << "written past the room: " << text;
    EXPECT_LE(n, StoMI_QuickLineMax);
    if (n == 0) return std::nullopt;
    return std::string(buf, n);
}

// The converter's way: quick when it takes the line, else general.
Outcome Either(std::string_view text) {
    if (auto quick = Quick(text)) return {*quick, 0};
    return General(text);
}

std::string Digits(std::mt19937& rng, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
}

// A well-formed GGA line of the kinds loggers write: times with and without fractions of a
// second, two- and three-digit degrees, fractions of a minute of 1 to 9 digits.
std::string GoodLine(std::mt19937& rng) {
    std::string time = Digits(rng, 6);
    if (rng() % 3 == 0) time += "." + Digits(rng, 1 + rng() % 3);
    auto coordinate = [&](std::size_t degrees) { return Digits(rng, degrees + 2) + "." + Digits(rng, 1 + rng() % 9); };
    std::string tail = rng() % 2 ? "1,07,1.2,40.0,M,36.7,M,,0000*77" : "1,05,1.6,1209.8,M,-34.2,M,0.0,0000*46";
    return "$GPGGA," + time + "," + coordinate(2) + ",N," + coordinate(3) + ",E," + tail;
}

// One random change: a byte replaced, inserted or removed, the line cut short, a field
// removed, doubled or replaced by a few random bytes, a run of digits made longer.
std::string Mutate(std::string s, std::mt19937& rng) {
    static constexpr char kBytes[] = {'0', '5', '9', '.', ',', '-', '+', ' ', '\0', 'A', 'e', '\r', '\xFF', '*', '$', '/', ':', '\xB9'};
    auto anyByte = [&] { return kBytes[rng() % sizeof kBytes]; };
    auto at = [&](std::size_t size) { return size == 0 ? 0 : rng() % size; };
    switch (rng() % 8) {
    case 0: if (!s.empty()) s[at(s.size())] = anyByte(); break;
    case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at(s.size() + 1)), anyByte()); break;
    case 2: if (!s.empty()) s.erase(at(s.size()), 1); break;
    case 3: s.resize(at(s.size() + 1)); break;
    case 4:
    case 5: {
        std::vector<std::string_view> fields;
        std::string copy = s;
        Cmn_Split(copy, ',', fields);
        if (fields.size() < 2) break;
        std::size_t f = 1 + at(fields.size() - 1);
        std::string out;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string_view field = fields[i];
            if (i == f && rng() % 2 == 0) continue;               // removed
            if (i == f) out.append(field).append(",");            // doubled
            out.append(field).append(",");
        }
        out.pop_back();
        s = out;
        break;
    }
    case 7: {
        std::vector<std::string_view> fields;
        std::string copy = s;
        Cmn_Split(copy, ',', fields);
        if (fields.empty()) break;
        std::size_t f = at(fields.size());
        std::string out;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i != f) {
                out.append(fields[i]);
            } else {
                for (auto n = rng() % 7; n > 0; --n) out += anyByte();
            }
            out += ',';
        }
        out.pop_back();
        s = out;
        break;
    }
    case 6: {  // a digit run made longer, for fractions of many digits and long degrees
        std::size_t i = at(s.size());
        if (i < s.size() && s[i] >= '0' && s[i] <= '9') s.insert(i, Digits(rng, 1 + rng() % 8));
        break;
    }
    }
    return s;
}

}  // namespace

TEST(QuickGga, TakesTheUsualLinesAndGivesWhatTheGeneralWayGives) {
    // The generator's line, and both real kinds of line: fractions of a second, three decimals.
    for (std::string_view text : {
             "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E",
             "$GPGGA,030000,3500.6960,N,13546.0860,E,1,07,1.2,40.0,M,36.7,M,,0000*77",
             "$GPGGA,032908.379,4231.8291,N,08807.3033,W,1,05,1.6,209.8,M,-34.2,M,0.0,0000*46",
             "$GPGGA,235600.000,5013.476,N,01710.477,E,1,09,0.8,468.770,M,0.0,M,,*64",
             "$GPGGA,150000,3541.99995,N,00512.5,E,1,05,2.3,50.1,M,35.2,M,,0000*7E",
             "$GPGGA,000000,0000.0,S,00000.0000,W,,,,,,,,,",  // exactly 15 fields
             "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,",
             // the 14th comma past the first 64 bytes
             "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,0000000000000000000000,0000*7E",
         }) {
        auto quick = Quick(text);
        ASSERT_TRUE(quick.has_value()) << text;
        EXPECT_EQ((Outcome{*quick, 0}), General(text)) << text;
    }
}

TEST(QuickGga, DeclinesWhatItCannotConvertExactly) {
    // Each converts (or fails) the general way only: exact halves of a hundredth of a second,
    // nine decimals, one-digit hours, 14 or 13 fields, no position, no "." or one too early.
    // What the general way makes of it is the line's outcome in the converter.
    struct Row { std::string_view text; Outcome general; } rows[] = {
        {"$GPGGA,053012,3541.00025,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"14:30:12,35.41.00.01,139.45.07.40,17,/", 0}},
        {"$GPGGA,053012,3541.2345,N,13945.00075,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"14:30:12,35.41.14.07,139.45.00.04,17,/", 0}},
        {"$GPGGA,053012,3541.123456789,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"14:30:12,35.41.07.41,139.45.07.40,17,/", 0}},
        {"$GPGGA,53012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"14:30:12,35.41.14.07,139.45.07.40,17,/", 0}},
        {"$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,0000*7E", {"", 9}},
        {"$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M", {"", 9}},
        {"$GPGGA,053012,,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"", 13}},
        {"$GPGGA,053012,3541.2345,N,13945,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"", 5}},
        {"$GPGGA,05.012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"", 5}},
        {"$GPGGA,053012,35.41.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"", 13}},
        {"$GPGGA,053012,1.5,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"", 5}},
        {"$GPGGA,053012,3541.2345,N,.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"", 5}},
        {"$GPGGA,053012,3541.2345,N,13945.-234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", {"", 13}},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(Quick(row.text).has_value()) << row.text;
        EXPECT_EQ(General(row.text), row.general) << row.text;
    }
}

TEST(QuickGga, GeneratedLinesAgreeWithTheGeneralWay) {
    std::mt19937 rng(20090715);
    for (int i = 0; i < 100000; ++i) {
        std::string text = GoodLine(rng);
        Outcome general = General(text);
        ASSERT_EQ(Either(text), general) << text;
        // Declined only for the two reasons the quick way gives: nine decimals, an exact half.
        if (!Quick(text)) {
            std::string_view lat = std::string_view(text).substr(text.find(',', 7) + 1);
            lat = lat.substr(0, lat.find(','));
            std::string_view lng = std::string_view(text).substr(text.find(",N,") + 3);
            lng = lng.substr(0, lng.find(','));
            auto unusual = [](std::string_view c) {
                std::string_view fraction = c.substr(c.find('.') + 1);
                if (fraction.size() == 9) return true;
                std::uint64_t n = std::stoull(std::string(fraction)) * 6000, scale = 1;
                for (std::size_t k = 0; k < fraction.size(); ++k) scale *= 10;
                return 2 * (n % scale) == scale;
            };
            EXPECT_TRUE(unusual(lat) || unusual(lng)) << "declined: " << text;
        }
    }
}

TEST(QuickGga, MutatedLinesAgreeWithTheGeneralWay) {
    std::mt19937 rng(1247590629);
    for (int i = 0; i < 300000; ++i) {
        std::string text = GoodLine(rng);
        for (auto n = 1 + rng() % 3; n > 0; --n) text = Mutate(text, rng);
        ASSERT_EQ(Either(text), General(text)) << text;
    }
}

TEST(QuickGga, HalvesOfAHundredthKeepTheGeneralWaysChoice) {
    // N x 6000 / 10^k exactly halfway between two hundredths (from k = 5 on): the converter's
    // output must be the general way's, whichever way that rounds.
    std::mt19937 rng(42);
    for (std::size_t k = 5; k <= 8; ++k) {
        std::uint64_t scale = 1;
        for (std::size_t j = 0; j < k; ++j) scale *= 10;
        // The halves recur every scale / 2000 (6000 x that is 3 x scale); find the first.
        const std::uint64_t period = scale / 2000;
        std::uint64_t first = 0;
        while (2 * (first * 6000 % scale) != scale) ++first;
        ASSERT_LT(first, period);
        for (int i = 0; i < 5000; ++i) {
            std::uint64_t n = first + period * (rng() % 2000);
            std::string fraction = std::to_string(n);
            fraction.insert(0, k - fraction.size(), '0');
            for (std::string text : {"$GPGGA,053012,3541." + fraction + ",N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E",
                                     "$GPGGA,053012,3541.2345,N,13945." + fraction + ",E,1,05,2.3,50.1,M,35.2,M,,0000*7E"}) {
                EXPECT_FALSE(Quick(text).has_value()) << text;
                ASSERT_EQ(Either(text), General(text)) << text;
            }
        }
    }
}

TEST(QuickGga, ALogOfBothKindsOfLinesConvertsAsLineByLine) {
    // Lines of both ways, and more than the output's 1 MiB buffer, so lines are also built
    // beside it when it runs full. The output must be the general way's, line by line.
    std::mt19937 rng(7);
    std::string log = "@Sonygps/ver1.0/wgs-84\r\n";
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        std::string text = GoodLine(rng);
        if (i % 5 == 0) text.replace(text.find(',', 7) + 1, text.find(",N,") - text.find(',', 7) - 1, "3541.00025");  // a half
        Outcome general = General(text);
        ASSERT_EQ(general.fault, 0) << text;
        expected += general.line + "\r\n";
        log += text + (i % 2 ? "\r\n" : "\n");
        log += "$GPRMC,030000,A,3500.6960,N,13546.0860,E,19.4,45.1,150709,,,A*71\r\n";
    }
    ASSERT_GT(expected.size(), std::size_t{1} << 20);
    ScratchDir dir;
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    std::string out;
    ASSERT_TRUE(StoMI_Convert(env, dir.write("both.log", log), out));
    EXPECT_TRUE(sink.boxes.empty());
    std::ifstream in(out, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(written == expected) << "the output differs from the general way's";
}
