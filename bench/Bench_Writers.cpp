// The two writers that read the marker file, timed on one: the KML writer (marks and line) and
// the GPX writer, each best of N runs, as MB/s of the marker file read and of the file written.
//   brackenfold-bench-writers MARKER.xml [RUNS]
#include "output/Bas_GoogleEarth.h"
#include "output/Bas_Gpx.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

struct Bench_NoBoxes : Plat_MessageSink {
    bool shown = false;
    void show(const Plat_BoxMessage& m) override {
        std::fprintf(stderr, "%s\n", m.text.c_str());
        shown = true;
    }
};

struct Bench_Clock : Plat_Clock {
    Plat_DateTime now() override { return {"20090715", "015709"}; }
};

// Best wall time of `runs` calls, in seconds; 0 when a call failed.
double Bench_Best(int runs, const std::function<bool()>& call) {
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!call()) return 0;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (best == 0 || s < best) best = s;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: brackenfold-bench-writers MARKER.xml [RUNS]\n", stderr);
        return 2;
    }
    const std::string marker = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    Bench_NoBoxes sink;
    Bench_Clock clock;
    Cmn_Env env{sink, clock};
    const double in = static_cast<double>(std::filesystem::file_size(marker)) / 1048576.0;
    std::string kml, gpx;
    const double kmlTime = Bench_Best(runs, [&] { return GoogleEarth_Convert(env, marker, true, true, true, "7", &kml); });
    const double gpxTime = Bench_Best(runs, [&] { return Gpx_Convert(env, marker, &gpx); });
    if (sink.shown || kmlTime == 0 || gpxTime == 0) return 1;
    const double kmlOut = static_cast<double>(std::filesystem::file_size(kml)) / 1048576.0;
    const double gpxOut = static_cast<double>(std::filesystem::file_size(gpx)) / 1048576.0;
    std::printf("%-6s %10s %8s %10s %10s %10s\n", "writer", "marker MB", "time s", "read MB/s", "out MB", "write MB/s");
    std::printf("%-6s %10.1f %8.3f %10.0f %10.1f %10.0f\n", "KML", in, kmlTime, in / kmlTime, kmlOut, kmlOut / kmlTime);
    std::printf("%-6s %10.1f %8.3f %10.0f %10.1f %10.0f\n", "GPX", in, gpxTime, in / gpxTime, gpxOut, gpxOut / gpxTime);
    std::filesystem::remove(kml);
    std::filesystem::remove(gpx);
    return 0;
}
