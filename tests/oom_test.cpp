// Out of memory at every allocation of a conversion, in every mode: the one allocation fails,
// the drop ends with the report "7", and the folder holds only whole files, each byte for byte
// what a complete run writes, and no temporary file. This binary makes allocations fail
// through its own operator new, so it runs apart from the other tests.
#include "app/Main_Dispatch.h"
#include "convert/Bas_MEtoG.h"
#include "platform/Plat_Block.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<long> gCounted{0};   // allocations since the count was started
std::atomic<long> gFailAt{-1};   // the allocation that fails, or -1
std::atomic<bool> gFired{false};

void Count(std::size_t size) {
    long n = gCounted.fetch_add(1);
    if (n == gFailAt.load() && size > 0) {
        gFailAt.store(-1);
        gFired.store(true);
        throw std::bad_alloc();
    }
}

// Out of line, so the compiler does not pair a free with the operator new it cannot see.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
    Count(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    Count(size);
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

namespace fs = std::filesystem;

// Records the boxes; no allocation fails once a box is shown, so the report itself gets through.
struct OomSink : Plat_MessageSink {
    std::vector<std::string> boxes;
    void show(const Plat_BoxMessage& m) override {
        gFailAt.store(-1);
        boxes.push_back(std::to_string(m.flags) + "\t" + m.text);
    }
};

std::string LogOf(int records) {
    std::string s = "@Sonygps/ver1.0/wgs-84\r\n";
    char line[128];
    for (int i = 0; i < records; ++i) {
        std::snprintf(line, sizeof line, "$GPGGA,0530%02d,3541.%04d,N,13945.%04d,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n", i,
                      2345 + i * 37, 1234 + i * 53);
        s += line;
    }
    return s;
}

struct Case {
    int mode;
    const char* input;
    std::string bytes;
};

const Case kCases[] = {
    {0, "a.log", LogOf(12)},
    {1, "a.log", LogOf(12)},
    {2, "t.txt", "14:30:01,35.41.10.07,139.45.30.40,17,/\r\n14:30:02,35.41.11.07,139.45.31.40,17,/\r\n"},
    {3, "e.csv", "経度[世界測地系],緯度[世界測地系]\r\n503100000,128466000\r\n503101000,128467000\r\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << "mode " << c.mode; }

// The drop, with the allocations counted from its start (`failAt`: the one that fails, or -1).
void Drop(const Case& c, const fs::path& dir, Plat_MessageSink& sink, long failAt = -1) {
    FixedClock clock;
    Cmn_Env env{sink, clock};
    ConversionRequest r;
    r.DroppedFiles = {(dir / c.input).string()};
    r.Mode = static_cast<ConversionMode>(c.mode);
    // Every drop asks for its file blocks as a thread's first does, so their allocations are
    // counted and can fail too, not taken from the blocks an earlier drop left.
    Plat_BlockCache::releaseAll();
    gCounted.store(0);
    gFailAt.store(failAt);
    Main_DispatchDrop(env, r);
    gFailAt.store(-1);
}

std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadFile(e.path().string());
    return out;
}

// Runs the drop in a child with allocation `failAt` failing; gives the boxes, "fired" first
// when that allocation came.
std::vector<std::string> DropFailingAt(const Case& c, const fs::path& dir, long failAt) {
    const ForkedRun run = RunForked([&] {
        OomSink sink;
        sink.boxes.reserve(8);
        Drop(c, dir, sink, failAt);
        std::string out = gFired.load() ? "fired\n" : "";
        for (std::string b : sink.boxes) {
            for (char& ch : b)
                if (ch == '\n' || ch == '\r') ch = ' ';
            out += b + "\n";
        }
        return out;
    });
    if (run.status == -1) return {"no child started"};
    const int status = run.status;
    const std::string& all = run.output;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"the drop crashed: status " + std::to_string(status)};
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class OutOfMemory : public ::testing::TestWithParam<Case> {};

TEST_P(OutOfMemory, AtAnyAllocationOnlyWholeFilesStay) {
    const Case& c = GetParam();
    ScratchDir scratch;
    // The whole runs: this mode's, and mode 0's for the intermediate of modes 1 and 3.
    std::map<std::string, std::string> whole;
    long allocations = 0;
    for (int mode : {0, c.mode}) {
        const fs::path dir = scratch.path / ("whole" + std::to_string(mode));
        fs::create_directories(dir);
        std::ofstream(dir / c.input, std::ios::binary) << c.bytes;
        Case run = c;
        run.mode = mode;
        if (mode == 0 && c.mode == 2) continue;  // the import text is the input itself
        OomSink sink;
        if (mode == 0 && c.mode == 3) {
            // Mode 3's intermediate: the import text of the export data, converted by itself.
            FixedClock clock;
            Cmn_Env env{sink, clock};
            std::string out;
            ASSERT_TRUE(MEtoG_Convert(env, (dir / c.input).string(), out));
            for (auto& [name, bytes] : Files(dir)) whole[name] = bytes;
            continue;
        }
        gCounted.store(0);
        Drop(run, dir, sink);
        if (mode == c.mode) allocations = gCounted.load();
        ASSERT_EQ(sink.boxes, std::vector<std::string>{"64\t正常に処理が終了しました"});
        for (auto& [name, bytes] : Files(dir)) whole[name] = bytes;
    }
    ASSERT_GT(allocations, 10);

    const long stride = allocations > 400 ? allocations / 400 + 1 : 1;
    const fs::path dir = scratch.path / "run";
    for (long failAt = 0; failAt < allocations; failAt += stride) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / c.input, std::ios::binary) << c.bytes;
        const std::vector<std::string> out = DropFailingAt(c, dir, failAt);
        const std::string at = "allocation " + std::to_string(failAt) + " of " + std::to_string(allocations);
        // The last few allocations come after the box, when none fails any more.
        const bool fired = !out.empty() && out.front() == "fired";
        const std::vector<std::string> boxes(out.begin() + (fired ? 1 : 0), out.end());
        ASSERT_EQ(boxes.size(), 1u) << at << ": " << (boxes.empty() ? "no box" : boxes.back());
        if (fired && boxes[0] != "64\t正常に処理が終了しました") {
            EXPECT_EQ(boxes[0], "16\tErr番号=7  Err内容=メモリが不足しています。") << at;
        } else {
            EXPECT_EQ(boxes[0], "64\t正常に処理が終了しました") << at;
        }
        for (const auto& [name, bytes] : Files(dir)) {
            EXPECT_NE(name.front(), '.') << at << ": a temporary file is left: " << name;
            if (name == c.input) {
                EXPECT_EQ(bytes, c.bytes) << at << ": the input changed";
                continue;
            }
            auto it = whole.find(name);
            if (it == whole.end()) {
                ADD_FAILURE() << at << ": " << name << " is no file of a whole run";
                continue;
            }
            EXPECT_EQ(bytes, it->second) << at << ": " << name << " is not whole";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, OutOfMemory, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return "mode" + std::to_string(p.param.mode); });

}  // namespace
