// The KML writer on marker files the page step did not write: its failure leaves no KML and
// never touches the marker file.
#include "output/Bas_GoogleEarth.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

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
