// The KML writer on marker files the page step did not write: its failure leaves no KML and
// never touches the marker file. And the KML written in the marker file's pass: the same bytes,
// and nothing left when the marker file fails.
#include "app/Main_Dispatch.h"
#include "output/Bas_GoogleEarth.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

TEST(KmlWriter, ABadMarkerLineFailsEvenWhenOnlyTheLineIsWanted) {
    const std::string marker =
        "<markers>\r\n  <marker time=\"143012\" lat=\"35.687242\" lng=\"139.752056\"/>\r\n  <marker time broken>\r\n</markers>\r\n";
    for (bool showMarks : {true, false}) {
        ScratchDir dir;
        const std::string path = dir.write("run.xml", marker);
        dir.write("run.kml", "an old KML");
        RecordingSink sink;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        EXPECT_FALSE(GoogleEarth_Convert(env, path, false, showMarks, true, "7"));
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].text,
                  "Err番号=5\r\nErr内容=プロシージャの呼び出し、または引数が不正です。 (" + path + " 3行目)");
        EXPECT_EQ(dir.files(), (std::map<std::string, std::string>{{"run.xml", marker}}));
    }
}

TEST(KmlWriter, AMarkerFileWithoutMarkersGivesTheFrameAndAnEmptyLine) {
    ScratchDir dir;
    const std::string path = dir.write("run.xml", "<markers>\r\n</markers>\r\n");
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    ASSERT_TRUE(GoogleEarth_Convert(env, path, true, true, true, "6"));
    EXPECT_TRUE(sink.boxes.empty());
    const std::string kml = ReadFile(dir.file("run.kml"));
    EXPECT_EQ(kml.find("<Point>"), std::string::npos);
    EXPECT_NE(kml.find("      <longitude></longitude>\r\n      <latitude></latitude>\r\n      <range>90000</range>\r\n"),
              std::string::npos);
    EXPECT_NE(kml.find("      <coordinates>\r\n\r\n      </coordinates>\r\n"), std::string::npos);
    EXPECT_EQ(kml.substr(kml.size() - 19), "</Folder>\r\n</kml>\r\n");
}

namespace {

// An import text of `count` points; `time` gives each point's time field.
std::string ImportText(int count, std::string (*time)(int)) {
    std::string s;
    char coords[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(coords, sizeof coords, ",35.%02d.%02d.%02d,139.%02d.%02d.%d,17,/\r\n", i / 3600 % 60, i / 60 % 60,
                      i % 100, i / 7 % 60, i % 60, i % 10);
        s += time(i) + coords;
    }
    return s;
}

std::string PlainTime(int i) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
    return t;
}
// Times the marker file escapes or cleans: XML's own characters, a CDATA end, bytes that are
// no UTF-8 (also cut in the middle of a character), a character XML forbids, a short and a long
// field.
std::string OddTime(int i) {
    static const char* odd[] = {"1&:<3:>\"", "]]:]]:>x", "\xff\xfe:12:34", "12:\x01\x02:56", "12:34:5", "12:34:56:78:90", "\xe6\x97:\xa5\xe6:\x9c\xac"};
    return odd[i % 7];
}

}  // namespace

TEST(KmlWriter, TheKmlWrittenWithTheMarkerFileIsTheKmlOfTheMarkerFile) {
    // Modes 1 to 3 write the KML in the marker file's pass; it must be the very KML that reading
    // the finished marker file gives, whatever the options and the times. 3000 points fill the
    // buffers of the KML and of its line's scratch file more than once.
    struct Input { const char* what; std::string text; } inputs[] = {
        {"3000 points", ImportText(3000, PlainTime)},
        {"odd times", ImportText(70, OddTime)},
        {"one point", ImportText(1, PlainTime)},
    };
    for (const Input& in : inputs) {
        for (int options = 0; options < 8; ++options) {
            const bool markEarth = options & 1, showMarks = options & 2, showLine = options & 4;
            if (!showMarks && !showLine) continue;  // the window always draws one of them
            ScratchDir dir;
            RecordingSink sink;
            FixedClock clock;
            Cmn_Env env{sink, clock};
            ConversionRequest r;
            r.DroppedFiles = {dir.write("t.txt", in.text)};
            r.Mode = ConversionMode::ImportToPage;
            r.MarkEarth = markEarth;
            r.ShowMarks = showMarks;
            r.ShowLine = showLine;
            r.ZoomText = "12";
            const std::string what = std::string(in.what) + ", options " + std::to_string(options);
            ASSERT_TRUE(Main_DispatchDrop(env, r).Completed) << what << ": " << sink.boxes.front().text;
            const std::string kml = dir.file("20090715015709_t.kml");
            const std::string onePass = ReadFile(kml);
            std::filesystem::remove(kml);
            ASSERT_TRUE(GoogleEarth_Convert(env, dir.file("20090715015709_t.xml"), markEarth, showMarks, showLine, "12"))
                << what;
            EXPECT_TRUE(ReadFile(kml) == onePass) << what;
        }
    }
}

TEST(KmlWriter, AFailingMarkerFileOrPageLeavesNoKmlAndAnOldOneAsItWas) {
    // The KML is already being written when the marker file fails: 2000 points before the bad
    // line take it past its buffer. Nothing of it may stay, nor of its line's scratch file, not
    // even while the box is shown, and an old KML of the name is left alone, as when the KML
    // step never ran.
    struct LookingSink : Plat_MessageSink {
        std::filesystem::path dir;
        std::vector<std::set<std::string>> seen;  // the folder while each box is shown
        void show(const Plat_BoxMessage&) override {
            std::set<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
            seen.push_back(names);
        }
    };
    const std::string page = "20090715015709_t.htm", marker = "20090715015709_t.xml", kml = "20090715015709_t.kml";
    struct Case {
        const char* what;
        std::string input;
        bool pageIsAFolder;
        std::set<std::string> whileShown;
        std::set<std::string> left;
    } cases[] = {
        {"a rejected line", ImportText(2000, PlainTime) + "not a line\r\n", false, {"t.txt", kml}, {"t.txt", kml}},
        {"a bad coordinate", ImportText(2000, PlainTime) + "12:00:00,35.41,139.45.07.40,17,/\r\n", false,
         {"t.txt", kml, "." + marker}, {"t.txt", kml}},
        {"no point at all", "\r\n  \r\n", false, {"t.txt", marker, kml}, {"t.txt", marker, kml}},
        {"the page's name is a folder", ImportText(2000, PlainTime), true, {"t.txt", marker, page, kml},
         {"t.txt", marker, page, kml}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("t.txt", c.input);
        dir.write(kml, "an old KML");
        if (c.pageIsAFolder) std::filesystem::create_directory(dir.path / page);
        LookingSink sink;
        sink.dir = dir.path;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        ConversionRequest r;
        r.DroppedFiles = {dir.file("t.txt")};
        r.Mode = ConversionMode::ImportToPage;
        EXPECT_FALSE(Main_DispatchDrop(env, r).Completed) << c.what;
        ASSERT_EQ(sink.seen.size(), 1u) << c.what;
        // A partial marker file stands under its hidden temporary name ".NAME.random".
        std::set<std::string> shown;
        for (const std::string& name : sink.seen[0])
            shown.insert(name[0] == '.' ? name.substr(0, name.rfind('.')) : name);
        EXPECT_EQ(shown, c.whileShown) << c.what;
        std::set<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) left.insert(e.path().filename().string());
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(ReadFile(dir.file(kml)), "an old KML") << c.what;
    }
}
