// The file blocks a thread keeps for its next file: a block freed is the block taken next, a
// thread keeps no more than its bound, blocks stay with the thread that freed them, and a
// conversion after the first asks for no new block.
#include "app/Main_Dispatch.h"
#include "platform/Plat_Block.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

}  // namespace

TEST(BlockCache, AFreedBlockIsTheNextBlockOfItsSizeAndStaysUsable) {
    Plat_BlockCache::releaseAll();
    char* first = nullptr;
    {
        Plat_Block a(kMiB);
        first = a.data();
        std::memset(a.data(), 'a', a.size());
    }
    EXPECT_EQ(Plat_BlockCache::keptBytes(), kMiB);
    {
        Plat_Block other(256 * 1024);  // another size does not take it
        EXPECT_NE(other.data(), first);
        EXPECT_EQ(Plat_BlockCache::keptBytes(), kMiB);
    }
    Plat_Block again(kMiB);
    EXPECT_EQ(again.data(), first);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again.data()) % 4096, 0u);
    std::memset(again.data(), 'b', again.size());
    EXPECT_EQ(again.data()[kMiB - 1], 'b');
}

TEST(BlockCache, AThreadKeepsNoMoreThanItsBound) {
    Plat_BlockCache::releaseAll();
    {
        std::vector<std::unique_ptr<Plat_Block>> many;
        for (int i = 0; i < 12; ++i) many.push_back(std::make_unique<Plat_Block>(kMiB));
    }
    EXPECT_GT(Plat_BlockCache::keptBytes(), 0u);
    EXPECT_LE(Plat_BlockCache::keptBytes(), Plat_BlockCache::kMaxKeptBytes);
    {
        std::vector<std::unique_ptr<Plat_Block>> small;
        for (int i = 0; i < 40; ++i) small.push_back(std::make_unique<Plat_Block>(4096));
    }
    EXPECT_LE(Plat_BlockCache::keptBytes(), Plat_BlockCache::kMaxKeptBytes);
}

TEST(BlockCache, BlocksStayWithTheThreadThatFreedThem) {
    Plat_BlockCache::releaseAll();
    std::size_t keptThere = 0;
    std::size_t askedHere = Plat_BlockCache::newBlocks();
    std::thread([&] {
        { Plat_Block b(kMiB); }
        keptThere = Plat_BlockCache::keptBytes();
    }).join();
    EXPECT_EQ(keptThere, kMiB);
    EXPECT_EQ(Plat_BlockCache::keptBytes(), 0u);
    // This thread's block is a new one: the other thread's went with it.
    Plat_Block mine(kMiB);
    EXPECT_EQ(Plat_BlockCache::newBlocks(), askedHere + 1);
}

// Every mode, twice in one thread: the second conversion runs on the blocks of the first, so a
// thread of --jobs maps and faults in its buffers once, not once a file.
TEST(BlockCache, ASecondConversionTakesTheBlocksOfTheFirst) {
    ScratchDir dir;
    const std::string log = dir.write("a.log", TestLogOf(2000));
    const std::string import = dir.write("b.txt", TestImportOf(2000));
    std::string exportText = "経度[世界測地系],緯度[世界測地系]\r\n";
    for (int i = 0; i < 2000; ++i)
        exportText += std::to_string(503100000 + i * 1000) + "," + std::to_string(128466000 + i * 700) + "\r\n";
    const std::string exported = dir.write("c.csv", exportText);
    const struct {
        ConversionMode mode;
        std::string input;
    } cases[] = {{ConversionMode::GpsToImport, log}, {ConversionMode::GpsToPage, log}, {ConversionMode::ImportToPage, import},
                 {ConversionMode::ExportToPage, exported}};
    for (const auto& c : cases) {
        Plat_BlockCache::releaseAll();
        std::size_t kept[2] = {};
        std::size_t asked[2] = {};
        for (int round = 0; round < 2; ++round) {
            RecordingSink sink;
            FixedClock clock("20090715", round == 0 ? "015709" : "015710");
            Cmn_Env env{sink, clock};
            ConversionRequest r;
            r.Mode = c.mode;
            r.DroppedFiles = {c.input};
            const std::size_t before = Plat_BlockCache::newBlocks();
            ASSERT_TRUE(Main_DispatchDrop(env, r).Completed) << static_cast<int>(c.mode);
            asked[round] = Plat_BlockCache::newBlocks() - before;
            kept[round] = Plat_BlockCache::keptBytes();
        }
        EXPECT_GT(asked[0], 0u) << static_cast<int>(c.mode);
        EXPECT_EQ(asked[1], 0u) << static_cast<int>(c.mode);
        EXPECT_GT(kept[0], 0u) << static_cast<int>(c.mode);
        EXPECT_EQ(kept[1], kept[0]) << static_cast<int>(c.mode);
    }
}
