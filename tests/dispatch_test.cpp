// The dispatch of one drop: which drops convert, what each mode leaves, and the error path.
#include "app/Main_Dispatch.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

const char* kLog =
    "@Sonygps/ver1.0/wgs-84\r\n"
    "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n"
    "$GPGGA,053013,3541.2445,N,13945.1334,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n";
const char* kImport = "14:30:12,35.41.14.07,139.45.07.40,17,/\r\n14:30:13,35.41.14.67,139.45.08.00,17,/\r\n";
const char* kExport = "経度[世界測地系],緯度[世界測地系]\r\n503100000,128466000\r\n503101000,128467000\r\n";

struct Drop {
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    DispatchOutcome run(ConversionRequest r) { return Main_DispatchDrop(env, r); }
};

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
    for (const std::vector<std::string>& files : {std::vector<std::string>{}, {a, b}, {a, a}}) {
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = files;
        DispatchOutcome o = d.run(r);
        EXPECT_FALSE(o.Completed);
        EXPECT_TRUE(d.sink.boxes.empty());
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.log", "b.log"}));
}

TEST(Dispatch, AFolderOrAMissingPathGetsTheMissingFileMessage) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path / "folder.log");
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
        EXPECT_EQ(o.WrittenFiles.size(), c.mode == 0 ? 1u : 3u);
    }
}

// A mode value outside the four (a request built by other code than the window's or the command
// line's) runs no converter at all, rather than passing for one of them.
TEST(Dispatch, AModeOutsideTheFourIsAnInvalidArgumentAndWritesNothing) {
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
    r.Key = "  my key\r\n";
    r.ShowMarks = false;
    DispatchOutcome o = d.run(r);
    ASSERT_TRUE(o.Completed);
    const std::string page = ReadFile(dir.file("20090715015709_t.htm"));
    const std::string kml = ReadFile(dir.file("20090715015709_t.kml"));
    EXPECT_NE(page.find("), 7);\r\n"), std::string::npos);
    EXPECT_NE(page.find("if (i % 1 == 0 || i == 1){"), std::string::npos);
    EXPECT_NE(page.find("key=  my key\r\n\"\r\n"), std::string::npos) << "the key goes in as typed";
    EXPECT_EQ(page.find("createMarker"), std::string::npos) << "line only: no marker block";
    EXPECT_NE(kml.find("<range>105000</range>"), std::string::npos);
    EXPECT_EQ(kml.find("<Point>"), std::string::npos) << "line only: no marker placemarks";
}

TEST(Dispatch, AFailedKmlStepKeepsTheIntermediateAndThePage) {
    ScratchDir dir;
    // The KML file's name is taken by a folder, so the KML step cannot create it.
    std::filesystem::create_directory(dir.path / "20090715015709_20090715015709_a.log.kml");
    Drop d;
    ConversionRequest r;
    r.DroppedFiles = {dir.write("a.log", kLog)};
    r.Mode = ConversionMode::GpsToPage;
    DispatchOutcome o = d.run(r);
    EXPECT_FALSE(o.Completed);
    ASSERT_EQ(d.sink.boxes.size(), 1u);
    EXPECT_EQ(d.sink.boxes[0].text.rfind("Err番号=75\r\nErr内容=", 0), 0u) << d.sink.boxes[0].text;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"20090715015709_20090715015709_a.log.htm",
                                                    "20090715015709_20090715015709_a.log.xml",
                                                    "20090715015709_a.log.txt", "a.log"}));
}

TEST(Dispatch, FailuresOfThePageStepByPhase) {
    // A folder in the way of one output name makes that file impossible to create.
    struct Case { const char* blocked; std::vector<std::string> left; } cases[] = {
        // Marker phase: nothing of the page step is left, the intermediate stays.
        {"20090715015709_20090715015709_a.log.xml",
         {"20090715015709_20090715015709_a.log.xml", "20090715015709_a.log.txt", "a.log"}},
        // Page phase: the complete marker file stays, no page.
        {"20090715015709_20090715015709_a.log.htm",
         {"20090715015709_20090715015709_a.log.htm", "20090715015709_20090715015709_a.log.xml",
          "20090715015709_a.log.txt", "a.log"}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::filesystem::create_directory(dir.path / c.blocked);
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = {dir.write("a.log", kLog)};
        r.Mode = ConversionMode::GpsToPage;
        EXPECT_FALSE(d.run(r).Completed);
        ASSERT_EQ(d.sink.boxes.size(), 1u);
        EXPECT_EQ(d.sink.boxes[0].text.rfind("Err番号=75\r\nErr内容=パス名が無効です。 (" + dir.file(c.blocked) + ")", 0), 0u)
            << d.sink.boxes[0].text;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.left) << c.blocked;
        if (std::string(c.blocked).find(".htm") != std::string::npos) {
            EXPECT_EQ(ReadFile(dir.file("20090715015709_20090715015709_a.log.xml")),
                      "<markers>\r\n  <marker time=\"143012\" lat=\"35.687242\" lng=\"139.752056\"/>\r\n"
                      "  <marker time=\"143013\" lat=\"35.687408\" lng=\"139.752222\"/>\r\n</markers>\r\n");
        }
    }
}

TEST(Dispatch, AnImportTextThatCannotBeCreatedFailsBeforeAnythingIsWritten) {
    struct Case { int mode; const char* input; const char* content; const char* blocked; } cases[] = {
        {0, "a.log", kLog, "20090715015709_a.log.txt"},
        {1, "a.log", kLog, "20090715015709_a.log.txt"},
        {3, "e.csv", kExport, "20090715015709_e.csv.txt"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::filesystem::create_directory(dir.path / c.blocked);
        Drop d;
        ConversionRequest r;
        r.DroppedFiles = {dir.write(c.input, c.content)};
        r.Mode = static_cast<ConversionMode>(c.mode);
        EXPECT_FALSE(d.run(r).Completed);
        ASSERT_EQ(d.sink.boxes.size(), 1u);
        EXPECT_EQ(d.sink.boxes[0].text, "Err番号=75\r\nErr内容=パス名が無効です。 (" + dir.file(c.blocked) + ")");
        EXPECT_EQ(Names(dir), std::vector<std::string>{c.input}) << c.mode;
        EXPECT_TRUE(std::filesystem::is_directory(dir.path / c.blocked));
    }
}

TEST(Dispatch, ProgressIsToldWhileALongLogIsReadAndEndsAtTheWholeFile) {
    struct Recorder : Plat_ProgressSink {
        std::vector<std::tuple<Plat_ProgressStep, std::uint64_t, std::uint64_t>> calls;
        void progress(Plat_ProgressStep s, std::uint64_t done, std::uint64_t total) override { calls.emplace_back(s, done, total); }
    } recorder;
    // Mostly sentences that are passed over, so progress must not depend on the GGA lines.
    std::string log = "@Sonygps/ver1.0/wgs-84\r\n";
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
        if (steps.empty() || steps.back() != step) steps.push_back(step);
        if (step == Plat_ProgressStep::GpsLog) {
            EXPECT_EQ(total, log.size());
            if (done < total) ++midway;
        }
    }
    EXPECT_EQ(midway, 2u) << "lines 65536 and 131072";
    EXPECT_EQ(steps, (std::vector<Plat_ProgressStep>{Plat_ProgressStep::GpsLog, Plat_ProgressStep::MarkerFile,
                                                     Plat_ProgressStep::Page, Plat_ProgressStep::Kml}));
    EXPECT_EQ(std::get<1>(recorder.calls.back()), std::get<2>(recorder.calls.back()));
}
