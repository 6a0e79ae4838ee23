// Memory that does not grow with the input: every converter, fed a file a hundred times longer,
// must not hold more heap at its peak, its file blocks counted. This binary counts every
// allocation through its own operator new, so it runs apart from the other tests.
#include "app/Main_Dispatch.h"
#include "convert/Bas_MEtoG.h"
#include "convert/Bas_StoMI.h"
#include "output/Bas_GoogleEarth.h"
#include "output/Bas_Gpx.h"
#include "output/Bas_StoG.h"
#include "platform/Plat_Block.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

// Live heap bytes and their high-water mark. Each block carries its size in a header in front.
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};
std::atomic<std::size_t> gCount{0};  // allocations made
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Counts a block of `size` bytes at `raw`, its size kept in the header, and gives the address
// after a header of `header` bytes.
void* Counted(void* raw, std::size_t size, std::size_t header) {
    if (!raw) return nullptr;
    *static_cast<std::size_t*>(raw) = size;
    gCount.fetch_add(1);
    std::size_t live = gLive.fetch_add(size) + size;
    std::size_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(raw) + header;
}

void* CountedAlloc(std::size_t size) { return Counted(std::malloc(size + kHeader), size, kHeader); }

// Out of line, so the compiler does not pair a free with the operator new it cannot see.
[[gnu::noinline]] void CountedFree(void* p, std::size_t header = kHeader) {
    if (!p) return;
    void* raw = static_cast<char*>(p) - header;
    gLive.fetch_sub(*static_cast<std::size_t*>(raw));
    std::free(raw);
}

void CountedAlignedFree(void* p, std::align_val_t align) { CountedFree(p, static_cast<std::size_t>(align)); }

// The file blocks come aligned to a page: their header takes a whole alignment, so the block
// after it keeps it.
void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    const std::size_t a = static_cast<std::size_t>(align);
    return Counted(std::aligned_alloc(a, (size + a + a - 1) / a * a), size, a);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = CountedAlignedAlloc(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t align) noexcept { CountedAlignedFree(p, align); }
void operator delete[](void* p, std::align_val_t align) noexcept { CountedAlignedFree(p, align); }
void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { CountedAlignedFree(p, align); }
void operator delete[](void* p, std::size_t, std::align_val_t align) noexcept { CountedAlignedFree(p, align); }

namespace {

struct HeapUse {
    std::size_t peak;         // the most a call held at once, above what was live before it
    std::size_t allocations;  // how many blocks it asked for
};

HeapUse HeapUseOf(const std::function<void()>& call) {
    // Each call asks for its file blocks afresh, so they are counted in its peak, not lent by
    // the call before.
    Plat_BlockCache::releaseAll();
    const std::size_t before = gLive.load();
    const std::size_t count = gCount.load();
    gPeak.store(before);
    call();
    return {gPeak.load() - before, gCount.load() - count};
}

// Writes `count` records made by `line` (each given its number) after an optional header.
std::string WriteInput(const ScratchDir& dir, const std::string& name, const std::string& header, int count,
                       std::string (*line)(int)) {
    std::string path = dir.file(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!header.empty()) std::fputs((header + "\r\n").c_str(), f);
    for (int i = 0; i < count; ++i) std::fputs((line(i) + "\r\n").c_str(), f);
    std::fclose(f);
    return path;
}

std::string TwoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

std::string SixDigitsTime(int i) { return TwoDigits(i / 3600 % 24) + TwoDigits(i / 60 % 60) + TwoDigits(i % 60); }

std::string MarkerLine(int i) {
    return "  <marker time=\"" + SixDigitsTime(i) + "\" lat=\"35." + std::to_string(100000 + i) + "\" lng=\"139." +
           std::to_string(200000 + i) + "\"/>";
}

std::string ImportLine(int i) {
    std::string t = SixDigitsTime(i);
    return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2) + ",35.41." + TwoDigits(i % 60) + ".07,139.45." +
           TwoDigits(i / 60 % 60) + ".40,17,/";
}

// A GGA and an RMC sentence.
std::string LogRecord(int i) {
    std::string t = SixDigitsTime(i);
    return "$GPGGA," + t + ",35" + TwoDigits(i % 60) + "." + std::to_string(1000 + i % 9000) + ",N,139" +
           TwoDigits(i / 60 % 60) + ".1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n$GPRMC," + t +
           ",A,3541.2345,N,13945.1234,E,3.2,45.0,150709,,,A*4D";
}

// Another receiver's fix south and west without a checksum, a GGA without a fix, another sentence.
std::string AnyReceiverRecord(int i) {
    std::string t = SixDigitsTime(i);
    return "$GNGGA," + t + ",35" + TwoDigits(i % 60) + "." + std::to_string(1000 + i % 9000) + ",S,139" +
           TwoDigits(i / 60 % 60) + ".1234,W,1,12,0.8,42.0,M,22.1,M,,\r\n$GPGGA," + t +
           ".500,,,,,0,00,,,M,0.0,M,,0000\r\n$GNGSA,A,3,05,13,15,18,20,29,,,,,,,2.10,1.21,1.72*1A";
}

std::string ExportLine(int i) { return std::to_string(503100000 + i * 37) + "," + std::to_string(128466000 + i * 11); }

const std::string kExportHeader =
    "\x8C\x6F\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E],\x88\xDC\x93\x78[\x90\xA2\x8A\x45\x91\xAA\x92\x6E\x8C\x6E]";

struct Converter {
    const char* name;
    const char* fileName;
    std::string header;
    std::string (*record)(int);
    // Converts the file; false when the conversion failed.
    std::function<bool(Cmn_Env&, const std::string& path)> convert;
};

const Converter kConverters[] = {
    {"KML writer, marks and line", "run.xml", "<markers>", MarkerLine,
     [](Cmn_Env& env, const std::string& path) { return GoogleEarth_Convert(env, path, true, true, true, "7"); }},
    {"KML writer, line only", "run.xml", "<markers>", MarkerLine,
     [](Cmn_Env& env, const std::string& path) { return GoogleEarth_Convert(env, path, false, false, true, "7"); }},
    {"marker file and page", "track.txt", "", ImportLine,
     [](Cmn_Env& env, const std::string& path) {
         std::string markerPath;
         const StoG_PageOptions options = StoG_MakePageOptions("", "1200", "900", "7", "1", true, true, "1", "1");
         return StoG_Convert(env, path, options, markerPath);
     }},
    // The KML written in the marker file's pass, its line's coordinates in a scratch file.
    {"marker file, page and KML in one pass", "track.txt", "", ImportLine,
     [](Cmn_Env& env, const std::string& path) {
         ConversionRequest r;
         r.DroppedFiles = {path};
         r.Mode = ConversionMode::ImportToPage;
         r.MarkEarth = true;
         return Main_DispatchDrop(env, r).Completed;
     }},
    {"marker file and Leaflet page", "track.txt", "", ImportLine,
     [](Cmn_Env& env, const std::string& path) {
         std::string markerPath;
         const StoG_PageOptions options =
             StoG_MakePageOptions("", "1200", "900", "7", "1", true, true, "1", "1", StoG_PageStyle::Leaflet);
         return StoG_Convert(env, path, options, markerPath);
     }},
    {"GPX writer", "run.xml", "<markers>", MarkerLine,
     [](Cmn_Env& env, const std::string& path) { return Gpx_Convert(env, path); }},
    {"GPS log", "gps.log", "@Sonygps/ver1.0/wgs-84", LogRecord,
     [](Cmn_Env& env, const std::string& path) {
         std::string out;
         return StoMI_Convert(env, path, out);
     }},
    {"GPS log of any receiver", "gnss.log", "", AnyReceiverRecord,
     [](Cmn_Env& env, const std::string& path) {
         std::string out;
         std::string passedOver;
         return StoMI_Convert(env, path, out, StoMI_LogReading{true}, &passedOver);
     }},
    {"Mapple export data", "export.csv", kExportHeader, ExportLine,
     [](Cmn_Env& env, const std::string& path) {
         std::string out;
         return MEtoG_Convert(env, path, out);
     }},
};

void PrintTo(const Converter& c, std::ostream* os) { *os << c.name; }

class FlatMemory : public ::testing::TestWithParam<Converter> {};

TEST_P(FlatMemory, HeapDoesNotGrowWithTheInput) {
    const Converter& c = GetParam();
    constexpr int kSmall = 1000;
    constexpr int kLarge = 100000;
    const int counts[2] = {kSmall, kLarge};
    HeapUse use[2] = {};
    for (int k = 0; k < 2; ++k) {
        ScratchDir dir;
        const std::string path = WriteInput(dir, c.fileName, c.header, counts[k], c.record);
        RecordingSink sink;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        bool ok = false;
        use[k] = HeapUseOf([&] { ok = c.convert(env, path); });
        ASSERT_TRUE(ok) << c.name << ": " << (sink.boxes.empty() ? "" : sink.boxes.back().text);
    }
    // The file blocks are in the count: an input block or an output buffer at the least.
    EXPECT_GE(use[0].peak, 256u * 1024) << c.name;
    // A hundred times the records may cost a few buffers more, never a share per record: the
    // large run reads 100,000 records of some 40 bytes or more, 4 MB if they were kept.
    EXPECT_LE(use[1].peak, use[0].peak + 16 * 1024)
        << c.name << ": " << use[0].peak << " bytes at the peak for " << kSmall << " records, " << use[1].peak
        << " for " << kLarge;
    // Nor does a record cost an allocation: the texts of one line serve the next.
    EXPECT_LE(use[1].allocations, use[0].allocations + 64)
        << c.name << ": " << use[0].allocations << " allocations for " << kSmall << " records, "
        << use[1].allocations << " for " << kLarge;
}

INSTANTIATE_TEST_SUITE_P(Converters, FlatMemory, ::testing::ValuesIn(kConverters),
                         [](const ::testing::TestParamInfo<Converter>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
