// The command line's progress bar: silent for pipes and for short work, one redrawn line else.
#include "cli/Cli_Progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
    Cli_Progress::Clock fn() {
        return [this] { return now; };
    }
};

}  // namespace

TEST(CliProgress, NothingReachesAPipeHoweverLongTheWork) {
    ManualClock clock;
    std::ostringstream out;
    Cli_Progress bar(out, false, clock.fn());
    bar.begin();
    for (int i = 0; i <= 10; ++i) {
        clock.now += 1s;
        bar.progress(Plat_ProgressStep::GpsLog, static_cast<std::uint64_t>(i), 10);
    }
    bar.clear();
    EXPECT_EQ(out.str(), "");
}

TEST(CliProgress, ShortWorkShowsNoBarOnATerminal) {
    ManualClock clock;
    std::ostringstream out;
    Cli_Progress bar(out, true, clock.fn());
    bar.begin();
    clock.now += 400ms;
    bar.progress(Plat_ProgressStep::GpsLog, 5, 10);
    bar.progress(Plat_ProgressStep::Kml, 10, 10);
    bar.clear();
    EXPECT_EQ(out.str(), "");
}

TEST(CliProgress, LongWorkDrawsOneLineAndTakesItAway) {
    ManualClock clock;
    std::ostringstream out;
    Cli_Progress bar(out, true, clock.fn());
    bar.begin();
    clock.now += 600ms;
    bar.progress(Plat_ProgressStep::MarkerFile, 1, 4);
    EXPECT_EQ(out.str(), "\r[#######-----------------------]  25% マーカーファイル\x1b[K");
    out.str("");
    clock.now += 10ms;  // too soon to redraw a share in between
    bar.progress(Plat_ProgressStep::MarkerFile, 2, 4);
    EXPECT_EQ(out.str(), "");
    bar.progress(Plat_ProgressStep::MarkerFile, 4, 4);  // the end of a step is always shown
    EXPECT_EQ(out.str(), "\r[##############################] 100% マーカーファイル\x1b[K");
    out.str("");
    bar.clear();
    EXPECT_EQ(out.str(), "\r\x1b[K");
    out.str("");
    bar.clear();  // nothing left to take away
    EXPECT_EQ(out.str(), "");
}

TEST(CliProgress, EachFileCountsItsOwnHalfSecond) {
    ManualClock clock;
    std::ostringstream out;
    Cli_Progress bar(out, true, clock.fn());
    clock.now += 10s;  // the program has been running a while
    bar.begin();
    clock.now += 100ms;
    bar.progress(Plat_ProgressStep::GpsLog, 1, 2);
    EXPECT_EQ(out.str(), "");
}

TEST(CliProgress, BarTexts) {
    struct Case { Plat_ProgressStep step; std::uint64_t done, total; const char* text; } cases[] = {
        {Plat_ProgressStep::GpsLog, 0, 100, "[------------------------------]   0% GPSログ"},
        {Plat_ProgressStep::ExportData, 999, 1000, "[#############################-]  99% エクスポートデータ"},
        {Plat_ProgressStep::Page, 1, 1, "[##############################] 100% ページ"},
        {Plat_ProgressStep::Kml, 3, 2, "[##############################] 100% KML"},  // never past the end
        {Plat_ProgressStep::Kml, 5, 0, "[------------------------------]   0% KML"},  // size unknown
    };
    for (const auto& c : cases) EXPECT_EQ(Cli_ProgressText(c.step, c.done, c.total), c.text);
}

TEST(CliProgress, ABatchCountsFilesDone) {
    ManualClock clock;
    std::ostringstream out;
    Cli_Progress bar(out, true, clock.fn());
    bar.beginFiles(12);
    bar.fileDone();  // quick files show nothing
    EXPECT_EQ(out.str(), "");
    clock.now += 600ms;
    // A step of a file running brings up the count, not the share of the step.
    bar.progress(Plat_ProgressStep::Kml, 1, 2);
    EXPECT_EQ(out.str(), "\r[##----------------------------]  1/12 ファイル\x1b[K");
    out.str("");
    clock.now += 1s;
    bar.fileDone();
    EXPECT_EQ(out.str(), "\r[#####-------------------------]  2/12 ファイル\x1b[K");
    out.str("");
    for (int i = 2; i < 12; ++i) bar.fileDone();  // too soon for each, but the last is shown
    EXPECT_EQ(out.str(), "\r[##############################] 12/12 ファイル\x1b[K");
}

TEST(CliProgress, FilesBarTexts) {
    EXPECT_EQ(Cli_FilesProgressText(0, 3), "[------------------------------] 0/3 ファイル");
    EXPECT_EQ(Cli_FilesProgressText(1, 3), "[##########--------------------] 1/3 ファイル");
    EXPECT_EQ(Cli_FilesProgressText(7, 100), "[##----------------------------]   7/100 ファイル");
    EXPECT_EQ(Cli_FilesProgressText(4, 3), "[##############################] 3/3 ファイル");
}

TEST(CliProgress, ABatchOnAPipeStaysSilent) {
    ManualClock clock;
    std::ostringstream out;
    Cli_Progress bar(out, false, clock.fn());
    bar.beginFiles(2);
    clock.now += 5s;
    bar.progress(Plat_ProgressStep::GpsLog, 1, 2);
    bar.fileDone();
    bar.fileDone();
    bar.clear();
    EXPECT_EQ(out.str(), "");
}
