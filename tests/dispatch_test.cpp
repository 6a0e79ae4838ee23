// The dispatch of one drop: which drops convert, what each mode leaves, and the error path.
#include "app/Main_Dispatch.h"
#include "output/Bas_GoogleEarth.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <tuple>

namespace {

// The two fixes are one second apart, and kImport holds the same two points in the import format:
// 05:30:12 becomes 14:30:12, nine hours later, and 3541.2345 is 35 degrees 41.2345 minutes, whose
// fraction gives 14.07 seconds, hence 35.41.14.07. Change one of these texts and the other no
// longer describes the same track.
const char* kLog =
    "@Sonygps/ver1.0/wgs-84\r\n"
    "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n"
    "$GPGGA,053013,3541.2445,N,13945.1334,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n";
const char* kImport = "14:30:12,35.41.14.07,139.45.07.40,17,/\r\n14:30:13,35.41.14.67,139.45.08.00,17,/\r\n";
// Longitude comes first here, the other way round from the other two inputs. The values are
// thousandths of an arc second: 503100000 / 3600000 = 139.75 degrees and 128466000 / 3600000 =
// 35.685 degrees.
const char* kExport = "経度[世界測地系],緯度[世界測地系]\r\n503100000,128466000\r\n503101000,128467000\r\n";

// The surroundings of one dispatch. Members are initialised in the order they are declared, so
// sink and clock must stay above env, which is built from them. Tests make a new Drop for each
// case, so the boxes counted belong to that case alone.
struct Drop {
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    DispatchOutcome run(ConversionRequest r) { return Main_DispatchDrop(env, r); }
};

// The names come in the order files() gives them, and the expected lists below are written in that
// order, digits before letters. Folders are not among them, but the hidden temporary files are, so
// a forgotten partial output makes a comparison fail.
std::vector<std::string> Names(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& kv : dir.files()) names.push_back(kv.first);
    return names;
}

}  // namespace

TEST(Dispatch, OnlyADropOfExactlyOneFileConverts) {
    ScratchDir dir;
    std::string a = dir.write("a.log", kLog);
    std::string b = dir.write("b.log", kLog);
    // No file, two files, and one file named twice: the repeated path still counts as two and is
    // not merged into a single drop. The first element spells out its type because the type of the
    // whole list is deduced from it.
    for (const std::vector<std::string>& files : {std::vector<std::string>{}, {a, b}, {a, a}}) {
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = files;
        DispatchOutcome o = d.run(r);
        EXPECT_FALSE(o.Completed);
        // Such a drop is passed over silently: not even an error box is shown.
        EXPECT_TRUE(d.sink.boxes.empty());
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.log", "b.log"}));
}

TEST(Dispatch, AFolderOrAMissingPathGetsTheMissingFileMessage) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path / "folder.log");
    // A folder whose name ends like a log, a name that does not exist and an empty path all have
    // to end in the same box.
    for (const std::string& path : {dir.file("folder.log"), dir.file("nothere.log"), std::string()}) {
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = {path};
        r.Mode = ConversionMode::GpsToPage;
        d.run(r);
        ASSERT_EQ(d.sink.boxes.size(), 1u) << path;
        EXPECT_EQ(d.sink.boxes[0].text, "入力ファイルが存在しない");
        EXPECT_EQ(d.sink.boxes[0].flags, 16);
    }
    // The folder made above does not show up here, since only files are listed; what is checked is
    // that no output was started.
    EXPECT_TRUE(Names(dir).empty());
}

TEST(Dispatch, EachModeLeavesItsProductsAndNothingElse) {
    struct Case { int mode; const char* input; const char* content; std::vector<std::string> left; } cases[] = {
        {0, "0715.log", kLog, {"0715.log", "20090715015709_0715.log.txt"}},
        {1, "0715.log", kLog, {"0715.log", "20090715015709_20090715015709_0715.log.htm",
                               "20090715015709_20090715015709_0715.log.kml", "20090715015709_20090715015709_0715.log.xml"}},
        {2, "t.txt", kImport, {"20090715015709_t.htm", "20090715015709_t.kml", "20090715015709_t.xml", "t.txt"}},
        {3, "e.csv", kExport, {"20090715015709_20090715015709_e.csv.htm", "20090715015709_20090715015709_e.csv.kml",
                               "20090715015709_20090715015709_e.csv.xml", "e.csv"}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::string in = dir.write(c.input, c.content);
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = {in};
        r.Mode = static_cast<ConversionMode>(c.mode);
        DispatchOutcome o = d.run(r);
        EXPECT_TRUE(o.Completed) << c.mode;
        ASSERT_EQ(d.sink.boxes.size(), 1u) << c.mode;
        EXPECT_EQ(d.sink.boxes[0].text, "正常に処理が終了しました");
        EXPECT_EQ(d.sink.boxes[0].flags, 64);
        EXPECT_EQ(Names(dir), c.left) << c.mode;
        EXPECT_EQ(ReadFile(in), c.content);
        for (const std::string& w : o.WrittenFiles) EXPECT_TRUE(std::filesystem::exists(w)) << w;
        // Mode 0 reports its text; the others report page, marker file and KML. The removed
        // intermediate must not be reported, or the existence check above would fail.
        EXPECT_EQ(o.WrittenFiles.size(), c.mode == 0 ? 1u : 3u);
    }
}

// A mode value outside the four (a request built by other code than the window's or the command
// line's) runs no converter at all, rather than passing for one of them.
TEST(Dispatch, AModeOutsideTheFourIsAnInvalidArgumentAndWritesNothing) {
    // One value below the range, the first one above it and one further out. The dropped file is a
    // valid export, so the mode is the only reason to fail.
    for (int mode : {-1, 4, 7}) {
        ScratchDir dir;
        std::string in = dir.write("e.csv", kExport);
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = {in};
        r.Mode = static_cast<ConversionMode>(mode);
        DispatchOutcome o = d.run(r);
        EXPECT_FALSE(o.Completed) << mode;
        ASSERT_EQ(d.sink.boxes.size(), 1u) << mode;
        EXPECT_EQ(d.sink.boxes[0].text, "Err番号=5\r\nErr内容=プロシージャの呼び出し、または引数が不正です。") << mode;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"e.csv"}) << mode;
        EXPECT_TRUE(o.WrittenFiles.empty()) << mode;
    }
}

TEST(Dispatch, AnEmptyZoomListFailsOnlyWhereThePageOptionsAreRead) {
    // Modes 1 and 3 both use an intermediate text, yet they fail at different points: mode 1 has
    // already finished its text, which stays under its final name, while mode 3 leaves just the
    // input. Moving the place where the options are read changes these lists.
    struct Case { int mode; const char* input; const char* content; std::vector<std::string> left; bool completed; } cases[] = {
        {0, "a.log", kLog, {"20090715015709_a.log.txt", "a.log"}, true},   // mode 0 never reads them
        {1, "a.log", kLog, {"20090715015709_a.log.txt", "a.log"}, false},  // read after the first step
        {2, "t.txt", kImport, {"t.txt"}, false},
        {3, "e.csv", kExport, {"e.csv"}, false},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = {dir.write(c.input, c.content)};
        r.Mode = static_cast<ConversionMode>(c.mode);
        r.ZoomText = "";
        DispatchOutcome o = d.run(r);
        EXPECT_EQ(o.Completed, c.completed) << c.mode;
        EXPECT_EQ(Names(dir), c.left) << c.mode;
        ASSERT_EQ(d.sink.boxes.size(), 1u);
        // Mode 0 shows one box too, but for success, so the error text is compared only for the
        // failing modes.
        if (!c.completed) {
            EXPECT_EQ(d.sink.boxes[0].text, "Err番号=13\r\nErr内容=型が一致しません。");
            EXPECT_EQ(d.sink.boxes[0].flags, 16);
        }
    }
}

TEST(Dispatch, OptionsReachThePageAndTheKmlAsDerived) {
    ScratchDir dir;
    Drop d;
    ConversionRequest r;
    r.DroppedFiles = {dir.write("t.txt", kImport)};
    r.Mode = ConversionMode::ImportToPage;
    r.ZoomText = "07";
    r.ThinText = "01";
    // The spaces in front and the line break at the end are there to show trimming: the page must
    // hold them unchanged, which puts the closing quote on a line of its own.
    r.Key = "  my key\r\n";
    r.ShowMarks = false;
    DispatchOutcome o = d.run(r);
    ASSERT_TRUE(o.Completed);
    const std::string page = ReadFile(dir.file("20090715015709_t.htm"));
    const std::string kml = ReadFile(dir.file("20090715015709_t.kml"));
    // Zoom and thinning are written as numbers, not as the text typed: "07" turns into 7 here and
    // "01" into 1 in the condition below.
    EXPECT_NE(page.find("), 7);\r\n"), std::string::npos);
    EXPECT_NE(page.find("if (i % 1 == 0 || i == 1){"), std::string::npos);
    EXPECT_NE(page.find("key=  my key\r\n\"\r\n"), std::string::npos) << "the key goes in as typed";
    EXPECT_EQ(page.find("createMarker"), std::string::npos) << "line only: no marker block";
    EXPECT_NE(kml.find("<range>105000</range>"), std::string::npos);
    EXPECT_EQ(kml.find("<Point>"), std::string::npos) << "line only: no marker placemarks";
}

TEST(Dispatch, ProgressIsToldWhileALongLogIsReadAndEndsAtTheWholeFile) {
    struct Recorder : Plat_ProgressSink {
        std::vector<std::tuple<Plat_ProgressStep, std::uint64_t, std::uint64_t>> calls;
        void progress(Plat_ProgressStep s, std::uint64_t done, std::uint64_t total) override { calls.emplace_back(s, done, total); }
    } recorder;
    // Mostly sentences that are passed over, so progress must not depend on the GGA lines.
    std::string log = "@Sonygps/ver1.0/wgs-84\r\n";
    // With the header and the closing GGA line this makes 140002 lines, enough to pass 65536 twice
    // (131072) but not a third time (196608). A different count changes the number of midway
    // reports expected below.
    for (int i = 0; i < 140000; ++i) log += "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
    log += "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n";
    ScratchDir dir;
    Drop d;
    d.env.progress = &recorder;
    ConversionRequest r;
    r.DroppedFiles = {dir.write("long.log", log)};
    r.Mode = ConversionMode::GpsToPage;
    ASSERT_TRUE(d.run(r).Completed);
    std::vector<Plat_ProgressStep> steps;
    std::size_t midway = 0;
    for (const auto& [step, done, total] : recorder.calls) {
        // Reports that follow each other from one step are folded into a single entry. A step that
        // reported again after a later one had begun would appear twice and fail the order check.
        if (steps.empty() || steps.back() != step) steps.push_back(step);
        if (step == Plat_ProgressStep::GpsLog) {
            EXPECT_EQ(total, log.size());
            // The report at the end of the log has done equal to total, so it is left out and only
            // those made along the way are counted.
            if (done < total) ++midway;
        }
    }
    EXPECT_EQ(midway, 2u) << "lines 65536 and 131072";
    EXPECT_EQ(steps, (std::vector<Plat_ProgressStep>{Plat_ProgressStep::GpsLog, Plat_ProgressStep::MarkerFile,
                                                     Plat_ProgressStep::Page, Plat_ProgressStep::Kml}));
    EXPECT_EQ(std::get<1>(recorder.calls.back()), std::get<2>(recorder.calls.back()));
}

// Every step tells its progress on the lines it reads, used or passed over: an input of 140000
// lines that its step passes over, around one point, is told at lines 65536 and 131072 of each
// pass, and each step ends at its whole input.
TEST(Dispatch, EveryStepTellsProgressOnEveryLineItReads) {
    struct Recorder : Plat_ProgressSink {
        std::vector<std::tuple<Plat_ProgressStep, std::uint64_t, std::uint64_t>> calls;
        void progress(Plat_ProgressStep s, std::uint64_t done, std::uint64_t total) override { calls.emplace_back(s, done, total); }
    };
    auto repeat = [](const char* line, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += line;
        return text;
    };
    const std::string point = "14:30:12,35.41.14.07,139.45.07.40,17,/\r\n";
    const std::string marker = "  <marker time=\"143012\" lat=\"35.687242\" lng=\"139.752056\"/>\r\n";
    // step selects the reports to check, kmlAlone calls the KML writer directly instead of
    // dispatching a drop, and line asks for the track line, which makes the writer read its input
    // twice. midway is the number of reports short of the total: two for one pass, and five for
    // two passes, that is two in each plus one at the turn between them, where done is half of the
    // doubled total.
    struct Case { const char* name; Plat_ProgressStep step; std::string input; bool kmlAlone; bool line; std::size_t midway; };
    const Case cases[] = {
        // The same position again and again: read, but written once.
        {"e.csv", Plat_ProgressStep::ExportData, "経度[世界測地系],緯度[世界測地系]\r\n" + repeat("503100000,128466000\r\n", 140000), false, true, 2},
        // Blank lines are passed over by the track reading.
        {"t.txt", Plat_ProgressStep::MarkerFile, repeat("\r\n", 140000) + point, false, true, 2},
        // Lines without "time" are passed over by the KML writer, in both passes with the line.
        {"m.xml", Plat_ProgressStep::Kml, "<markers>\r\n" + repeat("<!-- -->\r\n", 140000) + marker + "</markers>\r\n", true, true, 5},
        {"m.xml", Plat_ProgressStep::Kml, "<markers>\r\n" + repeat("<!-- -->\r\n", 140000) + marker + "</markers>\r\n", true, false, 2},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        Recorder recorder;
        Drop d;
        d.env.progress = &recorder;
        const std::string path = dir.write(c.name, c.input);
        if (c.kmlAlone) {
            // The input is a marker file, which neither of the modes used in the other branch
            // takes as a drop, so the writer has to be called by itself.
            ASSERT_TRUE(GoogleEarth_Convert(d.env, path, false, true, c.line, "7")) << c.name;
        } else {
            ConversionRequest r;
            r.DroppedFiles = {path};
            r.Mode = c.step == Plat_ProgressStep::ExportData ? ConversionMode::ExportToPage : ConversionMode::ImportToPage;
            ASSERT_TRUE(d.run(r).Completed) << c.name;
        }
        std::size_t midway = 0;
        std::uint64_t last = 0;
        for (const auto& [step, done, total] : recorder.calls) {
            // A dispatched drop reports its other steps as well. They count against totals of
            // their own and would upset the comparison with last.
            if (step != c.step) continue;
            EXPECT_EQ(total, c.input.size() * (c.step == Plat_ProgressStep::Kml && c.line ? 2 : 1)) << c.name;
            EXPECT_GE(done, last) << c.name;
            last = done;
            if (done < total) ++midway;
        }
        EXPECT_EQ(midway, c.midway) << c.name << (c.line ? " with the line" : "");
        // This also catches a step that reports nothing, since last would still be 0.
        EXPECT_EQ(last, c.input.size() * (c.step == Plat_ProgressStep::Kml && c.line ? 2 : 1)) << c.name;
    }
}

// The one clean-up order of every converter: a rejected input (999) is cleaned up before its
// box, any other failure shows its box while the partial output is still there and cleans up
// once the box is closed. Either way nothing but the input is left.
TEST(Dispatch, ARejectedInputIsCleanedUpBeforeItsBoxAnyOtherFailureAfter) {
    // Lists the folder from inside show(), the only moment at which clean-up before the box can be
    // told from clean-up after it. dir has to be set before the first box, as show() dereferences
    // it.
    struct LookingSink : Plat_MessageSink {
        const ScratchDir* dir = nullptr;
        std::vector<std::vector<std::string>> seen;  // the folder while each box is shown
        void show(const Plat_BoxMessage&) override {
            // An output being written stands under a hidden temporary name, ".NAME.random".
            std::vector<std::string> names;
            for (std::string name : Names(*dir)) {
                // The random ending cannot be predicted, so it is cut off together with the
                // leading dot: for ".t.xml.x7" the last dot is at 6, and five characters from
                // position 1 give "t.xml". If the leading dot is the only one, 0 - 1 wraps to the
                // largest size and the whole rest is kept.
                if (name.size() > 1 && name[0] == '.') name = "partial " + name.substr(1, name.rfind('.') - 1);
                names.push_back(name);
            }
            // The new names sort differently: a leading dot comes before letters, whereas "partial
            // ..." comes after "a.log" and "e.csv" but before "t.txt".
            std::sort(names.begin(), names.end());
            seen.push_back(names);
        }
    };
    const std::string gga = "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n";
    // The rows come in pairs for each mode, first a rejected input and then one that fails in
    // another way, such as a GGA line with too few fields, an x in place of a number or a latitude
    // cut to 35.41. In the second row of each pair the partial output is still visible. For mode 3
    // that is the intermediate text, so the failure comes before any page is begun.
    struct Case { int mode; const char* input; std::string content; std::vector<std::string> whileShown; } cases[] = {
        {0, "a.log", "no header\r\n" + gga, {"a.log"}},
        {0, "a.log", "@Sonygps/ver1.0/wgs-84\r\n" + gga + "$GPGGA,1,2\r\n", {"a.log", "partial 20090715015709_a.log.txt"}},
        {3, "e.csv", "not the header\r\n1,2\r\n", {"e.csv"}},
        {3, "e.csv", "経度[世界測地系],緯度[世界測地系]\r\n503100000,128466000\r\nx,1\r\n", {"e.csv", "partial 20090715015709_e.csv.txt"}},
        {2, "t.txt", std::string(kImport) + "no time here\r\n", {"t.txt"}},
        {2, "t.txt", std::string(kImport) + "14:30:14,35.41,139.45.08.00,17,/\r\n", {"partial 20090715015709_t.xml", "t.txt"}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        LookingSink sink;
        sink.dir = &dir;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        ConversionRequest r;
        r.DroppedFiles = {dir.write(c.input, c.content)};
        r.Mode = static_cast<ConversionMode>(c.mode);
        EXPECT_FALSE(Main_DispatchDrop(env, r).Completed) << c.content;
        ASSERT_EQ(sink.seen.size(), 1u) << c.content;
        EXPECT_EQ(sink.seen[0], c.whileShown) << c.content;
        // Looked at again after the dispatch has returned: by now the partial outputs seen during
        // the box must be gone as well.
        EXPECT_EQ(Names(dir), std::vector<std::string>{c.input}) << c.content;
    }
}

TEST(Dispatch, TheGpxFileFollowsTheKml) {
    ScratchDir dir;
    Drop d;
    ConversionRequest r;
    r.DroppedFiles = {dir.write("a.log", kLog)};
    r.Mode = ConversionMode::GpsToPage;
    r.PageStyle = StoG_PageStyle::Leaflet;
    r.WriteGpx = true;
    DispatchOutcome o = d.run(r);
    EXPECT_TRUE(o.Completed);
    // The order is part of the check: page, marker file, KML and then GPX, which is not the sorted
    // order that Names gives.
    EXPECT_EQ(o.WrittenFiles, (std::vector<std::string>{dir.file("20090715015709_20090715015709_a.log.htm"),
                                                        dir.file("20090715015709_20090715015709_a.log.xml"),
                                                        dir.file("20090715015709_20090715015709_a.log.kml"),
                                                        dir.file("20090715015709_20090715015709_a.log.gpx")}));
    // rfind with position 0 can match only at the very start, so a result of 0 means that the page
    // begins with this line.
    EXPECT_EQ(ReadFile(dir.file("20090715015709_20090715015709_a.log.htm")).rfind("<!DOCTYPE html>\r\n", 0), 0u);
    // Five files are the input and the four products; a sixth would be the intermediate text.
    EXPECT_EQ(Names(dir).size(), 5u) << "the intermediate is removed";
}
