// Logs of any NMEA receiver: which lines give a point, why the others are passed over, and the
// line that tells the user how many were. The checksums were worked out apart from this code.
#include "convert/Bas_Nmea.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using K = Nmea_LineKind;

// Gives a kind as text, so that a failed check prints words such as "Checksum" against "CutShort"
// rather than two numbers. The tests compare kinds through these names, so a new kind needs a case
// of its own here: two kinds without one would both read "?" and count as equal.
const char* KindName(K k) {
    switch (k) {
    case K::Fix: return "Fix";
    case K::Other: return "Other";
    case K::Header: return "Header";
    case K::Blank: return "Blank";
    case K::Checksum: return "Checksum";
    case K::CutShort: return "CutShort";
    case K::NoFix: return "NoFix";
    case K::BadValue: return "BadValue";
    case K::SameTime: return "SameTime";
    }
    // Reached only by a value that none of the cases above names.
    return "?";
}

}  // namespace

// Nmea_ClassifyLine sees one line and nothing before it, so neither Header nor SameTime can be
// expected here: the GPS-CS1K header comes out as Other. Those two kinds depend on the place in
// the log and are tested through Nmea_LogReader below.
TEST(AnyReceiverLines, EachLineIsTakenOrPassedOverForItsReason) {
    // The checksum is the XOR of the characters between "$" and "*". Changing the last latitude
    // digit from 5 to 6 flips the bits 0x35 ^ 0x36 = 0x03, so the sum becomes 7D and a line still
    // ending in *7E fails. A missing checksum is accepted when the 15 fields are there, but a star
    // with one digit or none after it means a line cut short. An empty position with fix quality 0
    // is NoFix, not BadValue. Limits are inclusive for degrees (9000.0000 passes, 9000.0001 does
    // not) and exclusive for minutes (3560.0000 fails).
    struct Case { const char* why; const char* line; K kind; } cases[] = {
        {"the worked GPS-CS1K line", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", K::Fix},
        {"a checksum in small letters", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7e", K::Fix},
        {"GPS+GLONASS talker, south", "$GNGGA,001043.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*58", K::Fix},
        {"no checksum at all", "$GNGGA,001043.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,", K::Fix},
        {"GLONASS talker, west", "$GLGGA,142305.000,4042.7680,N,07400.3600,W,1,09,1.0,10.2,M,-34.2,M,,*4D", K::Fix},
        {"BeiDou talker", "$BDGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000", K::Fix},
        {"differential fix, no checksum", "$GPGGA,142305.000,4042.7680,N,07400.3600,W,2,09,1.0,10.2,M,-34.2,M,3.0,0136", K::Fix},
        {"more than 15 fields", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000,extra", K::Fix},
        {"a blank after the checksum", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E ", K::Fix},
        {"exactly 90 degrees north", "$GPGGA,053012,9000.0000,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*74", K::Fix},
        {"exactly 180 degrees west", "$GPGGA,053012,3541.2345,N,18000.0000,W,1,05,2.3,50.1,M,35.2,M,,0000*6B", K::Fix},
        {"a leap second", "$GPGGA,235960,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*70", K::Fix},
        {"zero south and west", "$GPGGA,053012,0000.0000,S,00000.0000,W,1,05,2.3,50.1,M,35.2,M,,0000*7C", K::Fix},

        {"an empty line", "", K::Blank},
        {"blanks only", "  \t ", K::Blank},

        {"the GPS-CS1K header, anywhere but line 1", "@Sonygps/ver1.0/wgs-84", K::Other},
        {"another sentence", "$GPRMC,053012,A,3541.2345,N,13945.1234,E,0.0,0.0,150709,,*2B", K::Other},
        {"a GSA sentence of the GN talker", "$GNGSA,A,3,01,02,03,,,,,,,,,,1.8,1.0,1.5*2E", K::Other},
        {"talker in small letters", "$gpgga,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000", K::Other},
        {"a blank before the id", " $GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000", K::Other},
        {"a digit in the talker", "$G1GGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000", K::Other},
        {"a longer id", "$GPGGAX,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000", K::Other},
        {"an id cut short", "$GPGG", K::Other},

        {"a wrong checksum", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7F", K::Checksum},
        {"one digit changed in the latitude", "$GPGGA,053012,3541.2346,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", K::Checksum},
        {"a checksum that is no hex", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*G1", K::Checksum},
        {"three checksum digits", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E0", K::Checksum},
        {"two sentences run together", "$GPGGA,0530$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", K::Checksum},

        {"cut after the longitude", "$GPGGA,053012,3541.2345,N,139", K::CutShort},
        {"the id alone", "$GNGGA", K::CutShort},
        {"14 fields, checksum right", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,*52", K::CutShort},
        {"cut inside the checksum", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7", K::CutShort},
        {"cut right after the star", "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*", K::CutShort},

        {"no fix yet", "$GPGGA,053229.438,,,,,0,00,,,M,0.0,M,,0000*56", K::NoFix},
        {"fix quality empty", "$GNGGA,053230.00,,,,,,00,99.99,,,,,,*4F", K::NoFix},
        {"fix quality 0 with a stale position", "$GPGGA,053012,3541.2345,N,13945.1234,E,0,00,,,M,,M,,", K::NoFix},

        {"latitude above 90", "$GPGGA,053012,9100.0000,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*75", K::BadValue},
        {"latitude just above 90", "$GPGGA,053012,9000.0001,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*75", K::BadValue},
        {"longitude above 180", "$GPGGA,053012,3541.2345,N,18100.0000,E,1,05,2.3,50.1,M,35.2,M,,0000*78", K::BadValue},
        {"latitude minutes of 60", "$GPGGA,053012,3560.0000,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7D", K::BadValue},
        {"longitude minutes of 60", "$GPGGA,053012,3541.2345,N,13960.5,E,1,05,2.3,50.1,M,35.2,M,,0000*48", K::BadValue},
        {"no time", "$GPGGA,,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7B", K::BadValue},
        {"a time of five digits", "$GPGGA,53012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*4E", K::BadValue},
        {"hour 24", "$GPGGA,243012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7D", K::BadValue},
        {"a point but no fraction of a second", "$GPGGA,053012.,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*50", K::BadValue},
        {"latitude without a point", "$GPGGA,053012,3541,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*50", K::BadValue},
        {"latitude without degrees", "$GPGGA,053012,41.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*78", K::BadValue},
        {"a letter in the latitude", "$GPGGA,053012,35a1.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*2B", K::BadValue},
        {"a signed latitude", "$GPGGA,053012,-3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*53", K::BadValue},
        {"fix quality no number", "$GPGGA,053012,3541.2345,N,13945.1234,E,x,05,2.3,50.1,M,35.2,M,,0000*37", K::BadValue},
        {"no longitude", "$GPGGA,053012,3541.2345,N,,E,1,05,2.3,50.1,M,35.2,M,,0000", K::BadValue},
    };
    for (const auto& c : cases) {
        Nmea_Fix fix;
        // The fix is not looked at here, only the kind; the next test checks what a taken line
        // puts into it.
        EXPECT_STREQ(KindName(Nmea_ClassifyLine(c.line, fix)), KindName(c.kind)) << c.why << ": " << c.line;
    }
}

// The values are expected just as they stand in the line: "07400.3600" keeps its leading zero and
// "001043.00" its fraction. A hemisphere shows only in the flags, so a southern latitude stays
// "3351.9000" without a sign.
TEST(AnyReceiverLines, ATakenLineGivesItsTimePositionAndHemispheres) {
    struct Case { const char* line; const char* time; const char* lat; const char* lng; bool south, west; } cases[] = {
        {"$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", "053012", "3541.2345", "13945.1234", false, false},
        {"$GNGGA,001043.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*58", "001043.00", "3351.9000", "15112.6000", true, false},
        {"$GLGGA,142305.000,4042.7680,N,07400.3600,W,1,09,1.0,10.2,M,-34.2,M,,*4D", "142305.000", "4042.7680", "07400.3600", false, true},
        // Only "S" and "W" turn a coordinate; an empty or unknown letter leaves it as it is.
        {"$GPGGA,053012,3541.2345,,13945.1234,x,1,05,2.3,50.1,M,35.2,M,,0000", "053012", "3541.2345", "13945.1234", false, false},
    };
    for (const auto& c : cases) {
        Nmea_Fix fix;
        // An ASSERT, because the fields below are worth comparing only for a line that was taken.
        // It ends the whole test, so the cases after a failing one are not run.
        ASSERT_EQ(Nmea_ClassifyLine(c.line, fix), K::Fix) << c.line;
        EXPECT_EQ(fix.UtcTime, c.time);
        EXPECT_EQ(fix.Latitude, c.lat);
        EXPECT_EQ(fix.Longitude, c.lng);
        // The line goes into the message because a bare true against false would not tell which
        // case failed.
        EXPECT_EQ(fix.South, c.south) << c.line;
        EXPECT_EQ(fix.West, c.west) << c.line;
    }
}

// A time is compared with that of the last line taken, not with all earlier ones: 053012 is taken
// again once 001043.00 has come between, even though the clock runs backwards there. The line
// ending in *7F repeats the last time taken and still counts as Checksum, so a damaged line is
// told by its damage and not as a repeat.
TEST(AnyReceiverLines, ALogIsReadInOrder) {
    // Line 1 may be the header; a second GGA of the same fix (another talker) is passed over,
    // and so is a repeated time after a line that was passed over itself.
    const std::vector<std::pair<const char*, K>> log = {
        {"@Sonygps/ver1.0/wgs-84", K::Header},
        {"$GPGGA,053229.438,,,,,0,00,,,M,0.0,M,,0000*56", K::NoFix},
        {"$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", K::Fix},
        {"$GLGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000", K::SameTime},
        {"$GPRMC,053012,A,3541.2345,N,13945.1234,E,0.0,0.0,150709,,*2B", K::Other},
        {"", K::Blank},
        {"$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", K::SameTime},
        {"$GNGGA,001043.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*58", K::Fix},
        {"$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", K::Fix},
        {"@Sonygps/ver1.0/wgs-84", K::Other},
        {"$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7F", K::Checksum},
        {"$GPGGA,053013,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,", K::Fix},
        {"$GPGGA,053014,3541.2345,N,139", K::CutShort},
    };
    // One reader for the whole log, since it carries the place in the log, the last time taken and
    // the counts from line to line.
    Nmea_LogReader reader;
    for (const auto& [line, kind] : log) {
        // A new fix for each line, so the reader has to remember the last time itself and cannot
        // lean on what the caller passes back in.
        Nmea_Fix fix;
        EXPECT_STREQ(KindName(reader.read(line, fix)), KindName(kind)) << line;
    }
    // The four are 053012, 001043.00, 053012 again and 053013.
    EXPECT_EQ(reader.taken(), 4u);
    const Nmea_PassedOver& p = reader.passedOver();
    EXPECT_EQ(p.NoFix, 1u);
    EXPECT_EQ(p.SameTime, 2u);
    EXPECT_EQ(p.Blank, 1u);
    EXPECT_EQ(p.Checksum, 1u);
    EXPECT_EQ(p.CutShort, 1u);
    EXPECT_EQ(p.BadValue, 0u);
    // The 13 lines add up as 4 taken, 6 passed over and 3 that are in neither count: the header,
    // the GPRMC sentence and the header text further down, which is Other by then.
    EXPECT_EQ(p.Total(), 6u);  // neither the header nor the other sentence counts
}

// Each check needs a reader of its own, because only the first line a reader gets can be the
// header.
TEST(AnyReceiverLines, LineOneIsReadLikeAnyOther) {
    Nmea_LogReader withFix;
    Nmea_Fix fix;
    // A log without a header loses nothing: its first line can already be a point.
    EXPECT_EQ(withFix.read("$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E", fix), K::Fix);
    Nmea_LogReader withBlank;
    EXPECT_EQ(withBlank.read("", fix), K::Blank);
    // A header must hold both marks, with their case.
    Nmea_LogReader withOtherHeader;
    EXPECT_EQ(withOtherHeader.read("@SONYGPS/ver1.0/WGS-84", fix), K::Other);
}

// The line is built from the counts alone, so the tests fill them by hand without reading a log.
TEST(AnyReceiverLines, TheLineThatTellsHowManyWerePassedOver) {
    Nmea_PassedOver none;
    // With nothing passed over the text is empty, without even a total of 0.
    EXPECT_EQ(Nmea_PassedOverLine(none), "");

    Nmea_PassedOver p;
    p.NoFix = 9;
    p.Checksum = 2;
    p.CutShort = 1;
    // The total is 9 + 2 + 1 = 12, and reasons with a count of 0 are left out.
    EXPECT_EQ(Nmea_PassedOverLine(p), "読み飛ばした行: 12（測位なし 9、チェックサム不一致 2、途中で切れた行 1）");

    // Six different counts, so that two reasons swapped in the text would show; they add up to 21.
    // The order of the reasons is fixed by the text, not by the size of the counts.
    Nmea_PassedOver all;
    all.NoFix = 1;
    all.Checksum = 2;
    all.CutShort = 3;
    all.BadValue = 4;
    all.Blank = 5;
    all.SameTime = 6;
    EXPECT_EQ(Nmea_PassedOverLine(all),
              "読み飛ばした行: 21（測位なし 1、チェックサム不一致 2、途中で切れた行 3、値が不正な行 4、空行 5、同じ時刻の行 6）");

    // The last reason on its own: the separator stands only between reasons, so none may appear
    // before it.
    Nmea_PassedOver one;
    one.SameTime = 1;
    EXPECT_EQ(Nmea_PassedOverLine(one), "読み飛ばした行: 1（同じ時刻の行 1）");
}
