// Many files at once: which files must wait for which, and the order in which they are told.
#include "cli/Cli_Batch.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Waits = std::vector<std::vector<std::size_t>>;

}  // namespace

TEST(CliBatchWaits, FilesThatCouldTouchTheSameFileWaitForEachOther) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path / "d");
    std::filesystem::create_directory(dir.path / "e");
    for (const char* name : {"a.log", "b.log", "d/a.log", "e/a.log", "x.txt", "x.dat", "y.txt"})
        dir.write(name, "@Sonygps/ver1.0/wgs-84\r\n");
    std::filesystem::create_hard_link(dir.path / "a.log", dir.path / "hard.log");
    std::filesystem::create_directory_symlink(dir.path / "d", dir.path / "dlink");
    const std::string p = dir.path.string() + "/";
    struct Case {
        const char* what;
        ConversionMode mode;
        std::vector<std::string> files;
        Waits waits;
    } cases[] = {
        {"different files in one folder run at once", ConversionMode::GpsToImport, {p + "a.log", p + "b.log"}, {{}, {}}},
        {"the same name in two folders runs at once", ConversionMode::GpsToPage, {p + "d/a.log", p + "e/a.log"}, {{}, {}}},
        {"the same file twice", ConversionMode::GpsToPage, {p + "a.log", p + "b.log", p + "a.log"}, {{}, {}, {0}}},
        {"one file by two paths", ConversionMode::GpsToImport, {p + "a.log", p + "./a.log", p + "d/../a.log"}, {{}, {0}, {1}}},
        {"one file by a hard link", ConversionMode::GpsToImport, {p + "a.log", p + "hard.log"}, {{}, {0}}},
        {"one folder by a link to it", ConversionMode::GpsToPage, {p + "d/a.log", p + "dlink/a.log"}, {{}, {0}}},
        // Mode 2 replaces the extension: both write the page, marker file and KML of "x".
        {"outputs of the same names", ConversionMode::ImportToPage, {p + "x.txt", p + "y.txt", p + "x.dat"}, {{}, {}, {0}}},
        {"a missing file named twice", ConversionMode::GpsToImport, {p + "gone.log", p + "b.log", p + "gone.log"}, {{}, {}, {0}}},
        // An input that an earlier file writes (or deletes) waits for it, and a later file that
        // writes what an earlier one reads waits for that one.
        {"an input that an earlier file writes", ConversionMode::GpsToImport, {p + "a.log", p + "20090715015709_a.log.txt"}, {{}, {0}}},
        {"an output that an earlier file reads", ConversionMode::ImportToPage, {p + "20090715015709_x.htm", p + "x.txt"}, {{}, {0}}},
        {"a name that only looks like an output", ConversionMode::ImportToPage, {p + "x.txt", p + "2009071501570x.htm", p + "20090715015709x.htm"},
         {{}, {}, {}}},
        {"a GPX file that an earlier file may write", ConversionMode::ImportToPage,
         {p + "x.txt", p + "20090715015709_x.gpx"}, {{}, {0}}},
        {"a page of mode 1 read by a later file", ConversionMode::GpsToPage,
         {p + "a.log", p + "20090715015709_20090715015709_a.log.htm"}, {{}, {0}}},
        {"readers run at once; the next writer waits for them all", ConversionMode::ImportToPage,
         {p + "20090715015709_x.xml", p + "20090716000000_x.kml", p + "x.txt"}, {{}, {}, {0, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Cli_BatchWaits(c.mode, c.files), c.waits) << c.what;

    // With one output folder the names meet there: the same name from two folders waits, and
    // only different files of one name are a clash (the same file twice writes its own again).
    for (const std::string& out : {p + "out", p + "out/"}) {
        EXPECT_EQ(Cli_BatchWaits(ConversionMode::GpsToPage, {p + "d/a.log", p + "e/a.log", p + "b.log"}, out),
                  (Waits{{}, {0}, {}}))
            << out;
        EXPECT_EQ(Cli_OutputClash(ConversionMode::GpsToPage, {p + "b.log", p + "d/a.log", p + "e/a.log"}, out),
                  std::make_optional(std::make_pair(std::size_t{1}, std::size_t{2})))
            << out;
        EXPECT_EQ(Cli_OutputClash(ConversionMode::GpsToImport, {p + "a.log", p + "hard.log", p + "./a.log"}, out),
                  std::nullopt)
            << out;
        EXPECT_EQ(Cli_OutputClash(ConversionMode::ImportToPage, {p + "x.txt", p + "y.txt", p + "x.dat"}, out),
                  std::make_optional(std::make_pair(std::size_t{0}, std::size_t{2})))
            << out;
    }
}

TEST(CliRunBatch, WaitingFilesNeverRunAtOnceAndAllAreToldInOrder) {
    // Ten files; 3 waits for 0, 7 for 3 and 5. Each run takes a moment so that the threads overlap.
    Waits waits(10);
    waits[3] = {0};
    waits[7] = {3, 5};
    for (unsigned jobs : {1u, 2u, 4u, 16u}) {
        std::mutex m;
        std::vector<int> running(10, 0), ran(10, 0);
        int now = 0, most = 0;
        std::vector<std::size_t> told;
        bool overlap = false;
        Cli_RunBatch(
            10, jobs, waits,
            [&](std::size_t i) {
                {
                    std::lock_guard lock(m);
                    for (std::size_t j : waits[i]) overlap |= running[j] != 0 || ran[j] == 0;
                    running[i] = 1;
                    most = std::max(most, ++now);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::lock_guard lock(m);
                running[i] = 0;
                ran[i] = 1;
                --now;
            },
            [&](std::size_t i) {
                std::lock_guard lock(m);
                EXPECT_EQ(ran[i], 1) << "told before it ran: " << i;
                told.push_back(i);
            });
        EXPECT_FALSE(overlap) << jobs << " jobs: a file ran before or beside one it waits for";
        EXPECT_EQ(told, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << jobs << " jobs";
        EXPECT_LE(most, static_cast<int>(jobs)) << jobs << " jobs";
    }
}

TEST(CliRunBatch, FilesThatNeedNotWaitRunAtOnce) {
    // The first file runs until the second has started: with one job at a time that never
    // happens, and the run gives up waiting after a while.
    auto secondStartedDuringFirst = [](unsigned jobs) {
        std::mutex m;
        std::condition_variable cv;
        bool second = false;
        bool seen = false;
        Cli_RunBatch(
            2, jobs, Waits(2),
            [&](std::size_t i) {
                std::unique_lock lock(m);
                if (i == 1) {
                    second = true;
                    cv.notify_all();
                } else {
                    seen = cv.wait_for(lock, std::chrono::seconds(jobs > 1 ? 20 : 0), [&] { return second; });
                }
            },
            [](std::size_t) {});
        return seen;
    };
    EXPECT_TRUE(secondStartedDuringFirst(2));
    EXPECT_FALSE(secondStartedDuringFirst(1));
}

TEST(CliRunBatch, AThrowingRunStillCountsAsRun) {
    std::vector<std::size_t> told;
    for (unsigned jobs : {1u, 3u}) {
        told.clear();
        Cli_RunBatch(
            3, jobs, Waits{{}, {0}, {1}},
            [](std::size_t i) {
                if (i == 1) throw std::runtime_error("boom");
            },
            [&](std::size_t i) { told.push_back(i); });
        EXPECT_EQ(told, (std::vector<std::size_t>{0, 1, 2})) << jobs;
    }
}
