// The reading of any NMEA receiver's log, on small logs: each row is a log, the mode, the lines
// that must come out (the import text in mode 0, the marker file's points in mode 1) and the line
// that tells what was passed over. The positions were worked out by hand and agree with gpsbabel.
#include "app/Main_Dispatch.h"
#include "common/Cmn_Texts.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

const std::string kHeader = "@Sonygps/ver1.0/wgs-84\r\n";
const std::string kWorked = "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n";
const std::string kWorkedLine = "14:30:12,35.41.14.07,139.45.07.40,17,/";
const std::string kNoFix = "$GPGGA,053229.438,,,,,0,00,,,M,0.0,M,,0000*56\r\n";
const std::string kSydney = "$GNGGA,001043.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*58\r\n";
const std::string kSydneyLine = "09:10:43,-33.51.54.00,151.12.36.00,17,/";
const std::string kSydneyMarker = "  <marker time=\"091043\" lat=\"-33.865000\" lng=\"151.210000\"/>";

struct Row {
    const char* rule;
    int mode;
    std::string log;
    std::vector<std::string> lines;  // none: the drop fails with the no-data message
    std::string note;                // the line under the message; "" for none
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// A drop of `log`, as a.log in a folder of its own: its outcome, its boxes and the names left.
struct LogDrop {
    ScratchDir dir;
    RecordingSink sink;
    DispatchOutcome outcome;
    LogDrop(const std::string& log, int mode, bool anyNmea) {
        FixedClock clock;
        Cmn_Env env{sink, clock};
        ConversionRequest r;
        r.DroppedFiles = {dir.write("a.log", log)};
        r.Mode = static_cast<ConversionMode>(mode);
        r.AnyNmea = anyNmea;
        outcome = Main_DispatchDrop(env, r);
    }
    std::set<std::string> left() const {
        std::set<std::string> names;
        for (const auto& [name, bytes] : dir.files()) names.insert(name);
        return names;
    }
};

}  // namespace

TEST(AnyReceiverLog, EachRuleOnASmallLog) {
    const Row rows[] = {
        // 1. No header is needed; the GPS-CS1K header is passed over without being counted.
        {"1: the GPS-CS1K header", 0, kHeader + kWorked, {kWorkedLine}, ""},
        {"1: no header", 0, kWorked, {kWorkedLine}, ""},
        {"1: line 1 is a GGA line like any other", 0, kSydney + kWorked, {kSydneyLine, kWorkedLine}, ""},
        // 2. Every talker's GGA; other sentences are passed over as always, without being counted.
        {"2: talkers GN, GA, BD, GL",
         0,
         kSydney + "$GAGGA,001044.00,3351.9010,S,15112.6020,E,1,06,1.1,42.0,M,22.1,M,,*5E\r\n"
                   "$GNRMC,001044.00,A,3351.9010,S,15112.6020,E,0.0,,241226,,,A*6E\r\n"
                   "$BDGGA,001045.00,3351.9020,S,15112.6040,E,1,07,1.1,42.0,M,22.1,M,,*5B\r\n"
                   "$GLGGA,001046.00,3351.9030,S,15112.6060,E,1,05,1.3,42.0,M,22.1,M,,*56\r\n",
         {kSydneyLine, "09:10:44,-33.51.54.06,151.12.36.12,17,/", "09:10:45,-33.51.54.12,151.12.36.24,17,/",
          "09:10:46,-33.51.54.18,151.12.36.36,17,/"},
         ""},
        // 3. Lines passed over, each for its reason.
        {"3: no fix yet, fix quality 0 and empty", 0,
         kNoFix + "$GPGGA,001042.00,,,,,,00,99.99,,,,,,*51\r\n" + kWorked, {kWorkedLine},
         "読み飛ばした行: 2（測位なし 2）"},
        {"3: the last line cut when the power went", 0, kWorked + "$GPGGA,053013,3541.2345,N,139", {kWorkedLine},
         "読み飛ばした行: 1（途中で切れた行 1）"},
        {"3: a wrong checksum", 0,
         "$GPGGA,053011,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n" + kWorked, {kWorkedLine},
         "読み飛ばした行: 1（チェックサム不一致 1）"},
        {"3: blank lines, the last one too", 0, "\r\n" + kWorked + "   \r\n\r\n", {kWorkedLine},
         "読み飛ばした行: 3（空行 3）"},
        {"3: $GNGGA and $GPGGA of the same fix", 0,
         kSydney + "$GPGGA,001043.00,3351.9000,S,15112.6000,E,1,09,1.0,42.0,M,22.1,M,,*45\r\n", {kSydneyLine},
         "読み飛ばした行: 1（同じ時刻の行 1）"},
        {"3: latitude above 90, minutes of 60", 0,
         "$GPGGA,001047.00,9100.0000,S,15112.6060,E,1,05,1.3,42.0,M,22.1,M,,*4D\r\n"
         "$GPGGA,001048.00,3351.9030,S,15160.0000,E,1,05,1.3,42.0,M,22.1,M,,*41\r\n" + kSydney,
         {kSydneyLine}, "読み飛ばした行: 2（値が不正な行 2）"},
        {"3: every reason at once", 0,
         kHeader + kNoFix + "\r\n" + kSydney + "$GPGGA,001043.00,3351.9000,S,15112.6000,E,1,09,1.0,42.0,M,22.1,M,,*45\r\n" +
             "$GPGGA,001047.00,9100.0000,S,15112.6060,E,1,05,1.3,42.0,M,22.1,M,,*4D\r\n" +
             "$GPGGA,053011,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n" + kWorked + "$GPGGA,0530",
         {kSydneyLine, kWorkedLine},
         "読み飛ばした行: 6（測位なし 1、チェックサム不一致 1、途中で切れた行 1、値が不正な行 1、空行 1、同じ時刻の行 1）"},
        // 4 and 5. South and west are negative; Japan time, the hour only, fractions dropped.
        {"4, 5: west of Greenwich at 23:59:59 UTC", 0,
         "$GPGGA,235959.00,5130.4500,N,00007.5000,W,1,08,0.9,11.0,M,45.0,M,,*4B\r\n",
         {"08:59:59,51.30.27.00,-000.07.30.00,17,/"}, ""},
        {"4, 5: south and west at 15:00 UTC", 0,
         "$GPGGA,150000.999,2232.1000,S,04312.6000,W,1,08,0.9,11.0,M,-5.0,M,,*75\r\n",
         {"00:00:00,-22.32.06.00,-043.12.36.00,17,/"}, ""},
        {"4: the marker file in decimal degrees", 1,
         kSydney + "$GPGGA,235959.00,5130.4500,N,00007.5000,W,1,08,0.9,11.0,M,45.0,M,,*4B\r\n" +
             "$GPGGA,150000.999,2232.1000,S,04312.6000,W,1,08,0.9,11.0,M,-5.0,M,,*75\r\n",
         {kSydneyMarker, "  <marker time=\"085959\" lat=\"51.507500\" lng=\"-.125000\"/>",
          "  <marker time=\"000000\" lat=\"-22.535000\" lng=\"-43.210000\"/>"},
         ""},
        {"6: the count in mode 1", 1, kNoFix + kSydney + "$GNGGA,0010", {kSydneyMarker},
         "読み飛ばした行: 2（測位なし 1、途中で切れた行 1）"},
        // 7. No usable line: no data in both modes, nothing left behind.
        {"7: only lines without a fix, mode 0", 0, kHeader + kNoFix + kNoFix, {}, "読み飛ばした行: 2（測位なし 2）"},
        {"7: only lines without a fix, mode 1", 1, kNoFix, {}, "読み飛ばした行: 1（測位なし 1）"},
        {"7: an empty file", 0, "", {}, ""},
        {"7: the header alone", 0, kHeader, {}, ""},
        {"7: other sentences only", 1, "$GPRMC,053012,V,,,,,,,150709,,,N*47\r\n", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        const LogDrop drop(row.log, row.mode, true);
        const ScratchDir& dir = drop.dir;
        const DispatchOutcome& outcome = drop.outcome;
        ASSERT_EQ(drop.sink.boxes.size(), 1u);
        const Plat_BoxMessage& box = drop.sink.boxes[0];
        EXPECT_EQ(box.note, row.note);
        const std::set<std::string> left = drop.left();
        if (row.lines.empty()) {
            EXPECT_FALSE(outcome.Completed);
            EXPECT_EQ(box.text, Cmn_MsgNoData);
            EXPECT_EQ(box.flags, Plat_BoxExclamation);
            EXPECT_EQ(left, std::set<std::string>{"a.log"});
            continue;
        }
        ASSERT_TRUE(outcome.Completed) << box.text;
        EXPECT_EQ(box.text, Cmn_MsgCompleted);
        if (row.mode == 0) {
            EXPECT_EQ(left, (std::set<std::string>{"a.log", "20090715015709_a.log.txt"}));
            EXPECT_EQ(ReadFile(dir.file("20090715015709_a.log.txt")), Lines(row.lines));
        } else {
            const std::string base = "20090715015709_20090715015709_a.log";
            EXPECT_EQ(left, (std::set<std::string>{"a.log", base + ".htm", base + ".xml", base + ".kml"}));
            EXPECT_EQ(ReadFile(dir.file(base + ".xml")), "<markers>\r\n" + Lines(row.lines) + "</markers>\r\n");
        }
        EXPECT_EQ(ReadFile(dir.file("a.log")), row.log) << "the log changed";
    }
}

// A log without data is no product: the import text of an earlier drop of the same second,
// under the same name, stays as it was.
TEST(AnyReceiverLog, NoDataLeavesAProductOfTheSameNameAlone) {
    ScratchDir dir;
    const std::string input = dir.write("a.log", kHeader + kWorked);
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    ConversionRequest r;
    r.DroppedFiles = {input};
    r.AnyNmea = true;
    ASSERT_TRUE(Main_DispatchDrop(env, r).Completed);
    const std::string product = dir.file("20090715015709_a.log.txt");
    ASSERT_EQ(ReadFile(product), Lines({kWorkedLine}));

    dir.write("a.log", kNoFix);
    EXPECT_FALSE(Main_DispatchDrop(env, r).Completed);
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[1].text, Cmn_MsgNoData);
    EXPECT_EQ(ReadFile(product), Lines({kWorkedLine}));
    std::set<std::string> left;
    for (const auto& [name, bytes] : dir.files()) left.insert(name);
    EXPECT_EQ(left, (std::set<std::string>{"a.log", "20090715015709_a.log.txt"})) << "a temporary file stayed";
}

TEST(AnyReceiverLog, WithoutTheOptionTheGpsCs1kReadingStaysAsItIs) {
    // The same logs, read as GPS-CS1K logs: $GNGGA is another sentence, a missing header is a
    // rejected input, a line without a position fails, and mode 0 keeps its empty file.
    struct Case { const char* why; int mode; std::string log; const char* text; std::set<std::string> left; } cases[] = {
        {"a $GNGGA line is passed over", 0, kHeader + kSydney, Cmn_MsgCompleted, {"a.log", "20090715015709_a.log.txt"}},
        {"no header", 0, kSydney, "Err番号=999\r\nErr内容=入力ファイルのデータが不正です", {"a.log"}},
        {"no fix", 0, kHeader + kNoFix, "Err番号=13\r\nErr内容=型が一致しません。", {"a.log"}},
        {"south stays north", 0, kHeader + "$GPGGA,001043.00,3351.9000,S,15112.6000,E,1,09,1.0,42.0,M,22.1,M,,*45\r\n",
         Cmn_MsgCompleted, {"a.log", "20090715015709_a.log.txt"}},
        {"an empty file", 0, "", Cmn_MsgCompleted, {"a.log", "20090715015709_a.log.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const LogDrop drop(c.log, c.mode, false);
        ASSERT_EQ(drop.sink.boxes.size(), 1u);
        const std::string& text = drop.sink.boxes[0].text;
        EXPECT_EQ(text.substr(0, std::min(text.size(), std::string(c.text).size())), c.text) << text;  // reports add where
        EXPECT_EQ(drop.sink.boxes[0].note, "");
        EXPECT_EQ(drop.left(), c.left);
    }
    ScratchDir dir;
    dir.write("a.log", kHeader + kSydney);
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    ConversionRequest r;
    r.DroppedFiles = {dir.file("a.log")};
    Main_DispatchDrop(env, r);
    EXPECT_EQ(ReadFile(dir.file("20090715015709_a.log.txt")), "");
    dir.write("b.log", kHeader + "$GPGGA,001043.00,3351.9000,S,15112.6000,E,1,09,1.0,42.0,M,22.1,M,,*45\r\n");
    r.DroppedFiles = {dir.file("b.log")};
    Main_DispatchDrop(env, r);
    EXPECT_EQ(ReadFile(dir.file("20090715015709_b.log.txt")), "09:10:43,33.51.54.00,151.12.36.00,17,/\r\n");
}
