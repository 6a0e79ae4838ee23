// The line-level rules of each converter: times, coordinates, names, marker lines, options.
#include "app/Main_Dispatch.h"
#include "cli/Cli_Options.h"
#include "convert/Bas_MEtoG.h"
#include "common/Cmn_Text.h"
#include "convert/Bas_StoMI.h"
#include "output/Bas_GoogleEarth.h"
#include "output/Bas_StoG.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// The number of the Cmn_Fault a call throws, or 0 when it throws none.
template <typename F>
int FaultOf(F f) {
    // Only a Cmn_Fault is turned into a number. An exception of an unrelated type passes through
    // and fails the test that called, so a result of 0 means that the call returned normally.
    // Checks that expect a Cmn_Failure below use their own try block.
    try {
        f();
    } catch (const Cmn_Fault& fault) {
        return fault.number;
    }
    return 0;
}
}  // namespace

// The last four digits before any fraction are minutes and seconds, and what stands in front of
// them is the hour, so "53012" reads as hour 5. Nine is added and 24 is taken off at most once,
// not as a remainder: hour 99 gives 99 + 9 - 24 = 84. A longer hour keeps two digits of the
// result: 12345 + 9 - 24 = 12330, shown as "30". The fraction of "032908.379" is dropped, not
// rounded.
TEST(GpsLogRules, UtcBecomesJapanTime) {
    struct Case { const char* utc; const char* jst; } cases[] = {
        {"053012", "14:30:12"}, {"000000", "09:00:00"}, {"145959", "23:59:59"}, {"150000", "00:00:00"},
        {"230000", "08:00:00"}, {"032908.379", "12:29:08"}, {"53012", "14:30:12"}, {"993012", "84:30:12"},
        // Hours beyond two digits keep the last two digits of hour + 9 - 24.
        {"123453012", "30:30:12"}, {"100003012", "85:30:12"}, {"1000103012", "95:30:12"}, {"000053012", "14:30:12"},
    };
    for (const auto& c : cases) EXPECT_EQ(StoMI_JapanTime(c.utc), c.jst) << c.utc;
    EXPECT_EQ(FaultOf([] { StoMI_JapanTime("3012"); }), 13);  // no hour at all
    EXPECT_EQ(FaultOf([] { StoMI_JapanTime("012"); }), 5);    // too short
    EXPECT_EQ(FaultOf([] { StoMI_JapanTime(""); }), 5);
    // Here the hour part is "x5": the text is long enough to be cut up, so the fault is 13 for a
    // bad number and not 5 for a short text.
    EXPECT_EQ(FaultOf([] { StoMI_JapanTime("x53012"); }), 13);
}

// The two digits before the point are whole minutes, the digits before them are the degrees as
// written, and the fraction of a minute times 60 gives the seconds: .2345 * 60 = 14.07. Rounding
// does not carry: .99995 * 60 = 59.997 becomes "60.00" and the minutes stay 41. Missing degrees
// stay missing, so "41.5" starts with a point.
TEST(GpsLogRules, NmeaCoordinateBecomesDegreesMinutesSeconds) {
    struct Case { const char* nmea; const char* dms; } cases[] = {
        {"3541.2345", "35.41.14.07"}, {"13945.1234", "139.45.07.40"}, {"3541.99995", "35.41.60.00"},
        {"00512.5", "005.12.30.00"}, {"00512.3456", "005.12.20.74"}, {"41.5", ".41.30.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(StoMI_Coordinate(c.nmea), c.dms) << c.nmea;
    struct Bad { const char* nmea; int number; } bad[] = {
        {"", 13}, {"3541.", 13}, {"3541.2a", 13}, {"3541", 5}, {"1.5", 5}, {".5", 5}, {"3541.-5", 13},
    };
    // Fault 5 stands for a shape that cannot be cut up (no point, or fewer than two digits before
    // it), and 13 for a part that is no number. The empty text counts as 13 although it has no
    // point either. "3541.-5" is refused because a sign may not stand inside the fraction.
    for (const auto& b : bad) EXPECT_EQ(FaultOf([&] { StoMI_Coordinate(b.nmea); }), b.number) << b.nmea;
}

TEST(GpsLogRules, SouthAndWestCarryASignBeforeTheDegrees) {
    // The import coordinate of a position south or west, and what the track reading makes of it.
    struct Case { const char* nmea; bool negative; const char* dms; const char* deg; } cases[] = {
        {"3351.9000", true, "-33.51.54.00", "-33.865000"},
        {"07400.3600", true, "-074.00.21.60", "-74.006000"},
        {"3541.2345", false, "35.41.14.07", "35.687242"},
        {"0030.0000", true, "-00.30.00.00", "-.500000"},
        {"00000.0040", true, "-000.00.00.24", "-.000067"},
        {"0000.0000", true, "00.00.00.00", ".000000"},  // zero has no side
    };
    for (const auto& c : cases) {
        std::string source;
        // The hemisphere goes into the source text before the conversion, so StoMI_Coordinate
        // receives one signed text and needs no separate flag.
        StoMI_SignedSource(source, c.nmea, c.negative);
        const std::string dms = StoMI_Coordinate(source);
        EXPECT_EQ(dms, c.dms) << c.nmea;
        EXPECT_EQ(StoG_DmsToDegrees(dms), c.deg) << c.nmea;
    }
}

// Time, latitude and longitude come from the sentence; the hour 05 becomes 14 by the rule for
// Japan time. The closing "17,/" has no source in the sentence, and the same ending appears in the
// lines made from an export.
TEST(GpsLogRules, TheWorkedGgaLine) {
    std::vector<std::string_view> fields;
    Cmn_Split("$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", ',', fields);
    GgaRecord gga;
    StoMI_SplitGga(gga, fields);
    ImportRecord record;
    std::string line;
    StoMI_FormatImportLine(record, gga, line);
    EXPECT_EQ(line, "14:30:12,35.41.14.07,139.45.07.40,17,/");
    EXPECT_EQ(record.Latitude, "3541.2345");  // the record keeps the source text
    // The sentence has 15 fields, counting the empty one before the last. With one taken away the
    // split itself must fail with 9, before any value is converted.
    fields.pop_back();
    EXPECT_EQ(FaultOf([&] { StoMI_SplitGga(gga, fields); }), 9);
}

TEST(GpsLogRules, TheFirstBadPartOfALineIsTheOneReported) {
    // The line is built from left to right: time, latitude, longitude. With several parts bad
    // at once, the report names the leftmost, whatever order a compiler evaluates arguments in.
    struct Case { const char* time; const char* lat; const char* lng; int number; } cases[] = {
        {"053012", "3541.x", "13945", 13},   // latitude no number (13), longitude without "." (5)
        {"053012", "3541", "13945.x", 5},    // latitude without "." (5), longitude no number (13)
        {"012", "3541.x", "13945.x", 5},     // time too short (5) before both
        {"x53012", "3541", "13945", 13},     // time no number (13) before both
    };
    for (const auto& c : cases) {
        std::string text = std::string("$GPGGA,") + c.time + "," + c.lat + ",N," + c.lng + ",E,1,05,2.3,50.1,M,35.2,M,,0000*7E";
        // The fields are views that own no text, so the line is held in a named string that lives
        // as long as they do.
        std::vector<std::string_view> fields;
        Cmn_Split(text, ',', fields);
        GgaRecord gga;
        StoMI_SplitGga(gga, fields);
        ImportRecord record;
        std::string line;
        // Only the formatting runs under FaultOf. Splitting must accept these lines, because it
        // copies the parts without judging them as numbers; the faults arise when the parts are
        // converted.
        EXPECT_EQ(FaultOf([&] { StoMI_FormatImportLine(record, gga, line); }), c.number) << text;
    }
}

// Date and time go in front of the file name, not of the path, and ".txt" is added after the old
// extension instead of replacing it. The point in the folder "my.dir" must not be taken for the
// start of an extension.
TEST(GpsLogRules, OutputNameKeepsTheExtension) {
    EXPECT_EQ(StoMI_OutputPath("/gps/0715.log", {"20090715", "015709"}), "/gps/20090715015709_0715.log.txt");
    EXPECT_EQ(StoMI_OutputPath("0715.log", {"20090715", "015709"}), "20090715015709_0715.log.txt");
    EXPECT_EQ(StoMI_OutputPath("/my.dir/export.csv", {"20090715", "015709"}), "/my.dir/20090715015709_export.csv.txt");
}

// The value is divided by 1000 to give seconds of arc: 128466000 is 128466 s, which is 35 * 3600 +
// 41 * 60 + 6. As with the GPS log, rounding does not carry: 3599999 leaves 59.999 s, written
// "60.00" under minute 59.
TEST(ExportRules, ThousandthsOfASecondBecomeDegreesMinutesSeconds) {
    struct Case { const char* v; const char* dms; } cases[] = {
        {"128466000", "35.41.06.00"}, {"503100000", "139.45.00.00"}, {"503100000.0", "139.45.00.00"},
        {"18000000", "05.00.00.00"}, {"0", "00.00.00.00"}, {"128466123", "35.41.06.12"}, {"3599999", "00.59.60.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(MEtoG_Coordinate(c.v), c.dms) << c.v;
    // South and west: the sign before the magnitude, which the track reading gives back whole.
    struct Signed { const char* v; const char* dms; const char* deg; } signedCases[] = {
        {"-128466000", "-35.41.06.00", "-35.685000"}, {"-503100000", "-139.45.00.00", "-139.750000"},
        {"-1800000", "-00.30.00.00", "-.500000"}, {"+128466000", "35.41.06.00", "35.685000"},
    };
    // A leading "+" is accepted and dropped, while "-" is kept even when the degrees are zero:
    // -1800000 is -1800 s, or minus 30 minutes.
    for (const auto& c : signedCases) {
        EXPECT_EQ(MEtoG_Coordinate(c.v), c.dms) << c.v;
        EXPECT_EQ(StoG_DmsToDegrees(MEtoG_Coordinate(c.v)), c.deg) << c.v;
    }
    // The accepted form is narrower than what the usual number parsers read: an exponent and a
    // leading space are refused too, and an empty text is a bad number, not zero.
    for (const char* bad : {"", "abc", "1e9", " 5", "12,5"}) EXPECT_EQ(FaultOf([&] { MEtoG_Coordinate(bad); }), 13) << bad;
}

TEST(ExportRules, LongitudeComesFirstInTheInputAndSecondInTheLine) {
    std::vector<std::string_view> fields;
    Cmn_Split("503100000,128466000,extra", ',', fields);
    ImportRecord r;
    MEtoG_FillRecord(r, fields);
    // An export has no time of day, so the line carries 00:00:00 in its place. Fields after the
    // second are ignored.
    EXPECT_EQ(MEtoG_FormatRecord(r), "00:00:00,35.41.06.00,139.45.00.00,17,/");
    // The vector still holds three fields from the first split. Fault 9 can only follow if
    // Cmn_Split replaces the old contents instead of adding to them.
    Cmn_Split("503100000", ',', fields);
    EXPECT_EQ(FaultOf([&] { MEtoG_FillRecord(r, fields); }), 9);
    Cmn_Split("", ',', fields);
    EXPECT_EQ(FaultOf([&] { MEtoG_FillRecord(r, fields); }), 9);
}

TEST(ExportRules, HeaderInShiftJisOrUtf8) {
    const std::string sjis = "\x8C\x6F\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E],\x88\xDC\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E]";
    EXPECT_TRUE(MEtoG_IsHeader(sjis));
    // The header is matched as a beginning, so further columns may follow. Here the tail is UTF-8
    // after Shift_JIS bytes, which shows that the rest of the line need not be in the same
    // encoding.
    EXPECT_TRUE(MEtoG_IsHeader(sjis + ",名称"));
    EXPECT_TRUE(MEtoG_IsHeader("経度[世界測地系],緯度[世界測地系]"));
    EXPECT_TRUE(MEtoG_IsHeader("\xEF\xBB\xBF経度[世界測地系],緯度[世界測地系],x"));
    // Apart from a byte order mark nothing may stand before the first column, not even a space.
    // Both column names must be there, with this datum in the brackets, since another datum would
    // shift the positions.
    EXPECT_FALSE(MEtoG_IsHeader(" 経度[世界測地系],緯度[世界測地系]"));
    EXPECT_FALSE(MEtoG_IsHeader("経度[日本測地系],緯度[日本測地系]"));
    EXPECT_FALSE(MEtoG_IsHeader("経度[世界測地系]"));
    EXPECT_FALSE(MEtoG_IsHeader(""));
}

TEST(TrackReading, DegreesMinutesSecondsBecomeDecimalDegrees) {
    struct Case { const char* dms; const char* deg; } cases[] = {
        {"35.41.14.07", "35.687242"}, {"139.45.07.40", "139.752056"}, {"0.30.00.00", ".500000"},
        {"35.41.60.00", "35.700000"}, {"005.12.20.74", "5.205761"},
        // A leading "-" signs the whole coordinate: south of the equator, west of Greenwich.
        {"-1.30.00.00", "-1.500000"}, {"-33.51.54.00", "-33.865000"}, {"-0.30.00.00", "-.500000"},
        {"-070.39.00.00", "-70.650000"}, {"-0.00.00.00", ".000000"}, {"+35.41.14.07", "35.687242"},
    };
    for (const auto& c : cases) EXPECT_EQ(StoG_DmsToDegrees(c.dms), c.deg) << c.dms;
    struct Bad { const char* dms; int number; } bad[] = {
        {"35", 5}, {"35.41", 5}, {"", 5}, {"a.41.14.07", 13}, {"35..14.07", 13}, {"35.41.14.07.1", 13}, {".41.1", 13},
        {"-", 5}, {"-.41.14.07", 13}, {"--35.41.14.07", 13}, {"-+35.41.14.07", 13},
    };
    // The text is cut at its first two points, and the rest, with its own decimal point, is the
    // seconds. Fewer than two points give 5. Otherwise an empty or malformed part gives 13:
    // "35.41.14.07.1" leaves "14.07.1" as seconds. One sign is taken off the front, so a second
    // one makes the degrees a bad number.
    for (const auto& b : bad) EXPECT_EQ(FaultOf([&] { StoG_DmsToDegrees(b.dms); }), b.number) << b.dms;
    // Degrees and minutes near the largest number sum beyond it.
    const std::string huge = "179" + std::string(306, '0');
    // Each part is 1.79e308, just under the largest double, and so it reads as a number. Adding a
    // sixtieth of it for the minutes goes to about 1.82e308, which overflows and must be reported
    // instead of being printed as infinity.
    EXPECT_EQ(FaultOf([&] { StoG_DmsToDegrees(huge + "." + huge + ".00.00"); }), 13);
    EXPECT_EQ(FaultOf([&] { StoG_DmsToDegrees("-" + huge + ".00.00.00"); }), 0) << "one huge part alone is a number";
}

TEST(TrackReading, WholeNumberDegreesAgreeWithTheDoubles) {
    // The usual D.MM.SS.ss is converted in whole numbers; it must give exactly what the sum of
    // doubles gives, rounded by the picture, for every form it takes (0 to 2 decimals of a second,
    // minutes and seconds of 60 and more, leading zeros) and beside forms it leaves to the doubles.
    auto byDoubles = [](int d, int m, const std::string& s, bool south = false) {
        // The grouping is part of the reference: minutes and seconds are added first and the
        // degrees last. Sums of doubles depend on their order, so regrouping could change the last
        // digit that the picture rounds to.
        const double v = d + (m / 60.0 + std::stod(s) / 60 / 60);
        // Zero is not negated, because a negative zero is no position south and the expected text
        // for it is ".000000".
        return Cmn_PictureDeg6(south && v != 0 ? -v : v);
    };
    std::uint64_t seed = 12345;
    auto next = [&](int below) {
        // A generator with a fixed seed makes a failing text come back on the next run. The
        // multiplication wraps at 64 bits, which is defined for unsigned numbers, and the upper
        // bits are used because the low ones of such a generator repeat quickly. The result lies
        // between 0 and below - 1.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(below));
    };
    const char* forms[] = {"%02d", "%02d.%d", "%02d.%02d", "%d.", "%02d.%03d"};
    for (int i = 0; i < 200000; ++i) {
        // The first half stays in the range of real degrees, 0 to 359; the second goes up to
        // 999998 to try larger whole numbers as well.
        const int d = i < 100000 ? next(360) : next(999999);
        // Every seventh round lets the minutes go beyond 59, and every eleventh does the same for
        // the seconds, so that parts that do not carry are compared too.
        const int m = next(i % 7 == 0 ? 999 : 60);
        const int form = next(5);
        char s[32];
        // The second number is the fraction and its bound follows the form: below 10 for one
        // decimal, 100 for two, 1000 for three. Forms without a fraction ignore the extra
        // argument, as printf allows. Three decimals are one of the shapes left to the doubles.
        std::snprintf(s, sizeof s, forms[form], next(i % 11 == 0 ? 9999 : 60), next(form == 4 ? 1000 : form == 2 ? 100 : 10));
        const std::string text = std::to_string(d) + "." + (m < 10 ? "0" : "") + std::to_string(m) + "." + s;
        ASSERT_EQ(StoG_DmsToDegrees(text), byDoubles(d, m, s)) << text;
        ASSERT_EQ(StoG_DmsToDegrees("-" + text), byDoubles(d, m, s, true)) << "-" << text;
    }
    EXPECT_EQ(StoG_DmsToDegrees("-0.00.00.00"), ".000000");
    // The ten thousandths of a minute of a GPS log, as mode 1 writes them: the hundredths of a
    // second come near a half of a millionth of a degree, but never on one.
    for (int d : {0, 35, 139, 179})
        for (int hundredths = 0; hundredths < 6000; ++hundredths)
            for (int m : {0, 41, 59}) {
                char s[16];
                // Counting in whole hundredths covers each value from 00.00 to 59.99 exactly once,
                // without a sum of doubles drifting: 1407 is written as "14.07".
                std::snprintf(s, sizeof s, "%02d.%02d", hundredths / 100, hundredths % 100);
                const std::string text = std::to_string(d) + "." + std::to_string(m) + "." + s;
                ASSERT_EQ(StoG_DmsToDegrees(text), byDoubles(d, m, s)) << text;
            }
}

TEST(TrackReading, LineFormAndFields) {
    TrackPoint p;
    EXPECT_EQ(StoG_ParseLine("", p), StoG_LineKind::Skip);
    EXPECT_EQ(StoG_ParseLine("    ", p), StoG_LineKind::Skip);
    // Spaces around the line are ignored, but a tab in front makes it a bad line, as shown below.
    // TimeDigits is the time without its colons.
    ASSERT_EQ(StoG_ParseLine("  14:30:12,35.41.14.07,139.45.07.40,17,/  ", p), StoG_LineKind::Point);
    EXPECT_EQ(p.TimeDigits, "143012");
    EXPECT_EQ(p.Lat, "35.687242");
    EXPECT_EQ(p.Lng, "139.752056");
    EXPECT_EQ(p.Code, "17");
    EXPECT_EQ(p.Mark, "/");
    // Two ways of failing are kept apart: a line that does not start like a time is returned as
    // BadLine, while one that does but has missing or bad fields throws. A one-digit hour is
    // refused here, though a one-digit second passes further down.
    EXPECT_EQ(StoG_ParseLine("4:30:12,35.41.14.07,139.45.07.40,17,/", p), StoG_LineKind::BadLine);
    EXPECT_EQ(StoG_ParseLine("14:30", p), StoG_LineKind::BadLine);
    EXPECT_EQ(StoG_ParseLine("\t14:30:12,35.41.14.07,139.45.07.40,17,/", p), StoG_LineKind::BadLine);
    EXPECT_EQ(FaultOf([&] { StoG_ParseLine("14:30:12,35.41.14.07,139.45.07.40,17", p); }), 9);
    EXPECT_EQ(FaultOf([&] { StoG_ParseLine("14:30:12,35.41,139.45.07.40,17,/", p); }), 5);
    // The longitude is missing too, which alone would give 9. Getting 5 means that the latitude is
    // converted before the next field is asked for.
    EXPECT_EQ(FaultOf([&] { StoG_ParseLine("14:30:12,35.41", p); }), 5);  // the latitude fails first
    EXPECT_EQ(FaultOf([&] { StoG_ParseLine("14:30:12", p); }), 9);
    ASSERT_EQ(StoG_ParseLine("14:30:12,35.41.14.07,139.45.07.40,17,/,x,y", p), StoG_LineKind::Point);
    // The last two fields may be empty, but their commas must be there: this line still counts
    // five fields.
    ASSERT_EQ(StoG_ParseLine("14:30:1,0.30.00.00,0.30.00.00,,", p), StoG_LineKind::Point);
    EXPECT_EQ(p.TimeDigits, "14301");
    EXPECT_EQ(p.Lat, ".500000");
}

TEST(TrackReading, MarkerLineLayout) {
    TrackPoint p{"143012", "35.687242", "139.752056", "17", "/"};
    EXPECT_EQ(StoG_MarkerLine(p), "  <marker time=\"143012\" lat=\"35.687242\" lng=\"139.752056\"/>");
    // Each special character is escaped once. If the ampersand were replaced after the others, the
    // one inside "&quot;" would be escaped again. An escaped quote also keeps the quote positions
    // that GoogleEarth_ParseMarkerLine counts on.
    p.TimeDigits = "1&\"<3>";
    EXPECT_EQ(StoG_MarkerLine(p), "  <marker time=\"1&amp;&quot;&lt;3&gt;\" lat=\"35.687242\" lng=\"139.752056\"/>");
}

TEST(OutputNames, PageAndMarkerNames) {
    const Plat_DateTime at{"20240315", "142530"};
    struct Case { const char* import; const char* page; const char* marker; const char* markerName; } cases[] = {
        {"/gps/track.txt", "/gps/20240315142530_track.htm", "/gps/20240315142530_track.xml", "20240315142530_track.xml"},
        {"/gps/track", "/gps/20240315142530_track.htm", "/gps/20240315142530_track.xml", "20240315142530_track.xml"},
        {"/my.data/track", "/my.data/20240315142530_track.htm", "/my.data/20240315142530_track.xml", "20240315142530_track.xml"},
        {"/gps/track.2024.txt", "/gps/20240315142530_track.2024.htm", "/gps/20240315142530_track.2024.xml", "20240315142530_track.2024.xml"},
        {"track.txt", "20240315142530_track.htm", "20240315142530_track.xml", "20240315142530_track.xml"},
    };
    // Only the last extension of the file name is dropped, so "track.2024.txt" keeps ".2024", and
    // a point in a folder name is no extension. MarkerFileName is the marker path without its
    // folder.
    for (const auto& c : cases) {
        StoG_Paths p = StoG_MakePaths(c.import, at);
        EXPECT_EQ(p.PagePath, c.page);
        EXPECT_EQ(p.MarkerPath, c.marker);
        EXPECT_EQ(p.MarkerFileName, c.markerName);
    }
    EXPECT_EQ(GoogleEarth_KmlPath("/gps/20240315142530_track.xml"), "/gps/20240315142530_track.kml");
    EXPECT_EQ(GoogleEarth_FolderName("/gps/run.xml"), "run");
    EXPECT_EQ(GoogleEarth_FolderName("/gps/a.b.xml"), "a.b");
}

// The page writes width, height, zoom and divisor into its markup and script as they are, so
// only the forms the dispatch derives pass: digits (sizes also empty, for a list without a
// selection) and whole numbers; anything else is an invalid argument before a file is touched.
TEST(PageOptions, OnlyNumbersReachThePage) {
    struct Row { const char* width; const char* height; const char* zoom; const char* thin; bool ok; } rows[] = {
        {"1200", "900", "7", "1", true},
        {"", "", "18", "100", true},
        {"100", "2000", "-3", "0", true},
        {"12px", "900", "7", "1", false},
        {"1200", "90 0", "7", "1", false},
        {"1200", "900", "", "1", false},
        {"1200", "900", "7", "", false},
        {"1200", "900", "7.5", "1", false},
        {"1200", "900", "7", "1); alert(1", false},
        {"1200\"><script>", "900", "7", "1", false},
        {"1200", "900", "-", "1", false},
    };
    for (const Row& r : rows) {
        // The call is wrapped so that it runs where its outcome is expected: inside the try block
        // for a refused row, and in the open for an accepted one, where a throw fails the test.
        auto make = [&] { return StoG_MakePageOptions("k", r.width, r.height, r.zoom, "0", true, true, "0", r.thin); };
        if (r.ok) {
            const StoG_PageOptions o = make();
            // Accepted texts must come through unchanged. This step judges the form and not the
            // range: a divisor of "0" passes here, while the command line refuses it.
            EXPECT_EQ(o.Width, r.width);
            EXPECT_EQ(o.ThinDivisor, r.thin);
        } else {
            try {
                make();
                ADD_FAILURE() << r.width << " " << r.height << " " << r.zoom << " " << r.thin << " passed";
            } catch (const Cmn_Failure& f) {
                EXPECT_EQ(f.number(), 5);
            }
        }
    }
}

TEST(KmlRules, MarkerValuesByQuotePositions) {
    GoogleEarth_Marker m;
    // Values are found by counting quotes, not by attribute names: the first pair encloses the
    // time, the second the latitude, the third the longitude.
    GoogleEarth_ParseMarkerLine("  <marker time=\"093015\" lat=\"35.687242\" lng=\"139.752056\"/>", m);
    EXPECT_EQ(m.Time, "09:30:15");
    EXPECT_EQ(m.Lat, "35.687242");
    EXPECT_EQ(m.Lng, "139.752056");
    GoogleEarth_ParseMarkerLine("  <marker time=\"\" lat=\"1\" lng=\"2\"/>", m);
    EXPECT_EQ(m.Time, "::");
    GoogleEarth_ParseMarkerLine("<marker time=\"1&amp;2\" lat=\"1\" lng=\"2\"/>", m);
    // The entity is decoded first, leaving "1&2". The time is then built from the first two
    // characters, up to two from the third on, and the last two: "1&", "2" and "&2". Short texts
    // therefore repeat characters, and an empty one leaves just the colons.
    EXPECT_EQ(m.Time, "1&:2:&2");
    EXPECT_EQ(FaultOf([&] { GoogleEarth_ParseMarkerLine("time without quotes", m); }), 5);
    // Four quotes: the fifth search misses, so the sixth starts over and finds the first again.
    GoogleEarth_ParseMarkerLine("time=\"1\" lat=\"2\"", m);
    EXPECT_EQ(m.Lat, "2");
    // The missed fifth quote counts as position 0, so the longitude becomes the text from the
    // start of the line up to the first quote.
    EXPECT_EQ(m.Lng, "time=");
}

TEST(DispatchRules, ListTextsBecomeWholeNumbers) {
    // The request holds padded list texts such as "07"; the leading zero is removed here. An empty
    // text is not taken as zero but fails with 13.
    EXPECT_EQ(Main_WholeNumberText("07"), "7");
    EXPECT_EQ(Main_WholeNumberText("18"), "18");
    EXPECT_EQ(Main_WholeNumberText("01"), "1");
    EXPECT_EQ(Main_WholeNumberText("100"), "100");
    try {
        Main_WholeNumberText("");
        FAIL() << "an empty list text must not convert";
    } catch (const Cmn_Failure& f) {
        EXPECT_EQ(f.number(), 13);
    }
}

TEST(CommandLine, OptionsBecomeTheWindowsRequest) {
    Cli_Options o;
    std::string err;
    // Both ways of giving a value are tried, "--zoom 7" and "--width=300". Numbers for zoom and
    // thinning are stored as the list shows them, padded to two digits, and the spaces around the
    // key are kept.
    ASSERT_TRUE(Cli_Parse({"--mode", "1", "--zoom", "7", "--thin", "5", "--width=300", "--key", " k ", "--pan",
                           "--info", "--earth-times", "--marks-only", "a.log", "b.log"},
                          Cli_DefaultRequest(), o, err)) << err;
    EXPECT_EQ(o.Request.Mode, ConversionMode::GpsToPage);
    EXPECT_EQ(o.Request.ZoomText, "07");
    EXPECT_EQ(o.Request.ThinText, "05");
    EXPECT_EQ(o.Request.Width, "300");
    EXPECT_EQ(o.Request.Height, "900");
    EXPECT_EQ(o.Request.Key, " k ");
    EXPECT_EQ(o.Request.Ani, "1");
    EXPECT_EQ(o.Request.Iti, "1");
    EXPECT_TRUE(o.Request.MarkEarth);
    EXPECT_TRUE(o.Request.ShowMarks);
    EXPECT_FALSE(o.Request.ShowLine);
    EXPECT_EQ(o.Files, (std::vector<std::string>{"a.log", "b.log"}));
    EXPECT_FALSE(o.Request.AnyNmea);

    // The option is accepted before --mode, after which the mode still allows it. Since the same
    // order with mode 3 is refused below, the combination has to be judged once all arguments are
    // read.
    ASSERT_TRUE(Cli_Parse({"--any-nmea", "--mode", "1", "a.log"}, Cli_DefaultRequest(), o, err)) << err;
    EXPECT_TRUE(o.Request.AnyNmea);
    ASSERT_TRUE(Cli_Parse({"--any-nmea", "a.log"}, Cli_DefaultRequest(), o, err)) << err;
    EXPECT_TRUE(o.Request.AnyNmea);

    // The same Cli_Options is used again. The expected values are the defaults, so a parse must
    // start from the request passed in and leave nothing over from the earlier one.
    ASSERT_TRUE(Cli_Parse({"x.log"}, Cli_DefaultRequest(), o, err));
    EXPECT_EQ(o.Request.Mode, ConversionMode::GpsToImport);
    EXPECT_EQ(o.Request.Width, "1200");
    EXPECT_EQ(o.Request.ZoomText, "07");
    EXPECT_EQ(o.Request.ThinText, "01");
    EXPECT_EQ(o.Request.Iti, "0");
    EXPECT_EQ(o.Request.Ani, "0");
    EXPECT_TRUE(o.Request.ShowMarks && o.Request.ShowLine);

    // These are the largest values accepted, as 101 and 19 are refused below. After "--" an
    // argument is a file even when it starts with dashes.
    ASSERT_TRUE(Cli_Parse({"--thin", "100", "--zoom", "18", "--line-only", "--", "--odd-name.log"}, Cli_DefaultRequest(), o, err));
    EXPECT_EQ(o.Request.ThinText, "100");
    EXPECT_EQ(o.Request.ZoomText, "18");
    EXPECT_FALSE(o.Request.ShowMarks);
    EXPECT_EQ(o.Files, std::vector<std::string>{"--odd-name.log"});
}

TEST(CommandLine, PageStyleAndGpx) {
    Cli_Options o;
    std::string err;
    ASSERT_TRUE(Cli_Parse({"--mode", "2", "a.txt"}, Cli_DefaultRequest(), o, err)) << err;
    EXPECT_EQ(o.Request.PageStyle, StoG_PageStyle::V2);
    EXPECT_FALSE(o.Request.WriteGpx);
    ASSERT_TRUE(Cli_Parse({"--mode", "3", "--page", "leaflet", "--gpx", "a.csv"}, Cli_DefaultRequest(), o, err)) << err;
    EXPECT_EQ(o.Request.PageStyle, StoG_PageStyle::Leaflet);
    EXPECT_TRUE(o.Request.WriteGpx);
    // When --page is given twice, the later one wins.
    ASSERT_TRUE(Cli_Parse({"--mode", "1", "--page=leaflet", "--page", "v2", "a.log"}, Cli_DefaultRequest(), o, err)) << err;
    EXPECT_EQ(o.Request.PageStyle, StoG_PageStyle::V2);
}

TEST(CommandLine, WhatTheWindowWouldNotAllowIsAUsageError) {
    // Without --mode the request makes an import file, so --page, --gpx and --earth-times are
    // refused on their own. Extra leading zeros ("0100", "007") are errors and are not trimmed.
    // Switches such as --gpx take no value, an option that needs one may not come last, and at
    // least one file must be named.
    const std::vector<std::vector<std::string>> bad = {
        {"--info", "--line-only", "a"}, {"--marks-only", "--line-only", "a"}, {"--earth-times", "a"},
        {"--mode", "3", "--earth-times", "a"}, {"--width", "150", "a"}, {"--width", "0100", "a"},
        {"--width", "2100", "a"}, {"--height", "", "a"}, {"--zoom", "0", "a"}, {"--zoom", "19", "a"},
        {"--zoom", "007", "a"}, {"--thin", "101", "a"}, {"--thin", "0", "a"}, {"--mode", "4", "a"},
        {"--mode"}, {"--frobnicate", "a"}, {}, {"--pan"},
        {"--page", "leaflet", "a"}, {"--gpx", "a"}, {"--mode", "1", "--page", "v3", "a"}, {"--mode", "1", "--page"},
        {"--mode", "1", "--gpx=1", "a"},
        {"--mode", "2", "--any-nmea", "a"}, {"--any-nmea", "--mode", "3", "a"}, {"--any-nmea=1", "a"},
    };
    for (const auto& args : bad) {
        Cli_Options o;
        // A new message string for each row means that the check for a text below cannot be met by
        // one left from the row before.
        std::string err;
        EXPECT_FALSE(Cli_Parse(args, Cli_DefaultRequest(), o, err)) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(err.empty());
    }
}
