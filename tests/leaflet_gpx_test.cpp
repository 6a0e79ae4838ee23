// The Leaflet page and the GPX file: the thinning both page styles share, the marker file read
// back, the lines each writer builds, and what a failure of either leaves.
#include "output/Bas_Gpx.h"
#include "output/Bas_Leaflet.h"
#include "platform/Plat_LineWriter.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {

// Asks the predicate about each index in turn, as a writer walking a track of `count` points
// would, and collects the indices it keeps in rising order, so a whole thinning can be compared as
// one list.
std::vector<std::uint64_t> Kept(std::uint64_t count, std::uint64_t divisor) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = 0; i < count; ++i)
        if (StoG_KeepsPoint(i, count, divisor)) out.push_back(i);
    return out;
}

// Three points chosen for their forms: a plain one, one with an escaped time and fractions lacking
// a leading zero, and one with a southern latitude and a time of all zeros.
const std::string kMarker =
    "<markers>\r\n"
    "  <marker time=\"093015\" lat=\"35.687242\" lng=\"139.752056\"/>\r\n"
    "  <marker time=\"&lt;/sc&amp;\" lat=\".500000\" lng=\"-.250000\"/>\r\n"
    "  <marker time=\"000000\" lat=\"-35.100000\" lng=\"139.700000\"/>\r\n"
    "</markers>\r\n";

}  // namespace

TEST(Thinning, TheFirstTheLastAndEveryIndexTheDivisorDivides) {
    using V = std::vector<std::uint64_t>;
    EXPECT_EQ(Kept(1, 1), V({0}));
    EXPECT_EQ(Kept(2, 5), V({0, 1}));
    EXPECT_EQ(Kept(3, 3), V({0, 2}));
    EXPECT_EQ(Kept(10, 1), V({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // 9 is both a multiple of 3 and the last index, yet it is listed once; with divisor 4 below, 9
    // is no multiple and stays only because it is last.
    EXPECT_EQ(Kept(10, 3), V({0, 3, 6, 9}));
    EXPECT_EQ(Kept(10, 4), V({0, 4, 8, 9}));
    EXPECT_EQ(Kept(57, 5), V({0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 56}));
    // A divisor of 0 must not reach a division: only the two ends remain. This matters because
    // StoG_Divisor gives 0 for text that is empty or not wholly a number, as checked below.
    EXPECT_EQ(Kept(10, 0), V({0, 9}));
    EXPECT_EQ(StoG_Divisor("5"), 5u);
    EXPECT_EQ(StoG_Divisor("100"), 100u);
    EXPECT_EQ(StoG_Divisor("-3"), 3u);
    EXPECT_EQ(StoG_Divisor(""), 0u);
    EXPECT_EQ(StoG_Divisor("4x"), 0u);
}

TEST(MarkerFileReadBack, MarkerLinesGiveTheirTextsOtherLinesNothing) {
    TrackPoint p;
    EXPECT_FALSE(StoG_ReadMarkerLine("<markers>", p));
    EXPECT_FALSE(StoG_ReadMarkerLine("</markers>", p));
    // The time comes back with its XML escapes undone, while the coordinates keep their exact
    // text, so `.500000` gains no zero here.
    ASSERT_TRUE(StoG_ReadMarkerLine("  <marker time=\"&lt;/sc&amp;\" lat=\".500000\" lng=\"-139.752056\"/>", p));
    EXPECT_EQ(p.TimeDigits, "</sc&");
    EXPECT_EQ(p.Lat, ".500000");
    EXPECT_EQ(p.Lng, "-139.752056");
    // A marker line out of form, or one whose position could carry script, is refused.
    for (const char* bad : {"  <marker time=\"1\" lat=\"35.1\" lng=\"139.1\"/> ", "  <marker time=\"1\" lat=\"35.1\"/>",
                            "  <marker time=\"1\" lat=\"alert(1)\" lng=\"139.1\"/>", "  <marker time=\"1",
                            "  <marker time=\"1\" lng=\"139.1\" lat=\"35.1\"/>"}) {
        // Returning at all counts as a failure, whether true or false: a malformed marker line
        // must throw, unlike the frame lines above, which just give false.
        try {
            StoG_ReadMarkerLine(bad, p);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const Cmn_Fault& f) {
            // The same number that Gpx_Convert shows in its box for a bad marker line in the last
            // test.
            EXPECT_EQ(f.number, 13) << bad;
        }
    }
    // Colons go in only when the text is six digits; a shorter time or one holding a letter passes
    // through unchanged.
    EXPECT_EQ(StoG_ClockText("093015"), "09:30:15");
    EXPECT_EQ(StoG_ClockText("0930"), "0930");
    EXPECT_EQ(StoG_ClockText("09a015"), "09a015");
}

TEST(LeafletPage, EachKeptPointIsOneCompactLine) {
    struct Case { const char* time; const char* lat; const char* lng; const char* line; } cases[] = {
        {"143012", "35.687242", "139.752056", "35.687242,139.752056,143012,"},
        {"093015", ".500000", "-.250000", ".500000,-.250000,93015,"},   // no leading zero: not octal
        {"000000", "35.1", "139.1", "35.1,139.1,0,"},
        {"1430", "35.1", "139.1", "35.1,139.1,\"1430\","},
        {"</scr\"", "35.1", "139.1", "35.1,139.1,\"\\u003C/scr\\u0022\","},
    };
    // Both strings are reused across the cases, so text left over from an earlier point would show
    // in the next comparison.
    std::string line, scratch;
    for (const auto& c : cases) {
        Leaflet_PointLine(TrackPoint{c.time, c.lat, c.lng, "17", "/"}, line, scratch);
        EXPECT_EQ(line, c.line) << c.time;
    }
    // Coordinates go into the line unquoted, so one that is not a plain number has to be refused
    // rather than escaped.
    EXPECT_THROW(Leaflet_PointLine(TrackPoint{"143012", "1);alert(1", "139.1", "", ""}, line, scratch), Cmn_Fault);
}

TEST(GpxFile, PointLinesAndTheWholeFile) {
    std::string line, scratch;
    // GPX gets the zero that the Leaflet line leaves out: `.500000` becomes `0.500000` and
    // `-.250000` becomes `-0.250000`.
    Gpx_PointLine(TrackPoint{"093015", ".500000", "-.250000", "", ""}, line, scratch);
    EXPECT_EQ(line, "      <trkpt lat=\"0.500000\" lon=\"-0.250000\"><name>09:30:15</name></trkpt>");
    Gpx_PointLine(TrackPoint{"</sc&", "35.687242", "139.752056", "", ""}, line, scratch);
    EXPECT_EQ(line, "      <trkpt lat=\"35.687242\" lon=\"139.752056\"><name>&lt;/sc&amp;</name></trkpt>");

    ScratchDir dir;
    // The ampersand stays raw in the output path but must appear as `&amp;` in both name elements.
    const std::string marker = dir.write("R&D run.xml", kMarker);
    dir.write("R&D run.gpx", "an old GPX file");
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    std::string gpxPath;
    ASSERT_TRUE(Gpx_Convert(env, marker, &gpxPath));
    EXPECT_EQ(gpxPath, dir.file("R&D run.gpx"));
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(ReadFile(gpxPath),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<gpx version=\"1.1\" creator=\"Brackenfold\" xmlns=\"http://www.topografix.com/GPX/1/1\">\r\n"
              "  <metadata>\r\n    <name>R&amp;D run</name>\r\n  </metadata>\r\n"
              "  <trk>\r\n    <name>R&amp;D run</name>\r\n    <trkseg>\r\n"
              "      <trkpt lat=\"35.687242\" lon=\"139.752056\"><name>09:30:15</name></trkpt>\r\n"
              "      <trkpt lat=\"0.500000\" lon=\"-0.250000\"><name>&lt;/sc&amp;</name></trkpt>\r\n"
              "      <trkpt lat=\"-35.100000\" lon=\"139.700000\"><name>00:00:00</name></trkpt>\r\n"
              "    </trkseg>\r\n  </trk>\r\n</gpx>\r\n");
    // The dot belongs to the folder, so the extension is appended instead of replacing everything
    // after `/a`.
    EXPECT_EQ(Gpx_Path("/a.b/run"), "/a.b/run.gpx");
}

TEST(GpxFile, AFailureLeavesNoGpxAndTheMarkerFileAsItWas) {
    struct Case { const char* name; std::string marker; std::int64_t failAfter; std::string text; } cases[] = {
        {"bad marker line", "<markers>\r\n  <marker time=\"1\" lat=\"x\" lng=\"1\"/>\r\n</markers>\r\n", -1,
         "Err番号=13\r\nErr内容=型が一致しません。 ({DIR}/run.xml 2行目)"},
        {"disk full", kMarker, 300, "Err番号=61\r\nErr内容=ディスクの空き容量が不足しています。 ({DIR}/run.gpx)"},
        {"no marker file", "", -1, "Err番号=53\r\nErr内容=ファイルが見つかりません。 ({DIR}/run.xml)"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string marker = dir.file("run.xml");
        // An empty marker text stands for a file that does not exist, which leads to error 53.
        if (!c.marker.empty()) dir.write("run.xml", c.marker);
        RecordingSink sink;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        // The limit is static, shared by the writers of the whole process, so it is lifted right
        // after the call and before any check: a failing ASSERT returns early and would leave it
        // set for later tests. For the full disk, 300 bytes run out before the three points are
        // written.
        Plat_LineWriter::setFailAfterBytes(c.failAfter);
        const bool ok = Gpx_Convert(env, marker);
        Plat_LineWriter::setFailAfterBytes(-1);
        EXPECT_FALSE(ok) << c.name;
        ASSERT_EQ(sink.boxes.size(), 1u) << c.name;
        std::string text = sink.boxes[0].text;
        // The scratch folder's path is not fixed, so it is swapped for the marker used in the
        // expected texts.
        if (std::size_t at = text.find(dir.path.string()); at != std::string::npos) text.replace(at, dir.path.string().size(), "{DIR}");
        EXPECT_EQ(text, c.text) << c.name;
        std::map<std::string, std::string> left;
        if (!c.marker.empty()) left["run.xml"] = c.marker;
        // Comparing names and contents together catches a partial GPX file as well as a changed
        // marker file; without a marker file the folder must stay empty.
        EXPECT_EQ(dir.files(), left) << c.name;
    }
}
