// A marker file of any content given to the KML writer, as a user might hand it an edited one.
#include "output/Bas_GoogleEarth.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch& s = fuzz::Scratch::get();
    const std::string name = "20090715015709_track.xml";
    const std::string markerPath = s.prepare(name, data, size);
    const std::string inputBytes(reinterpret_cast<const char*>(data), size);
    const std::uint32_t h = fuzz::Hash(data, size);
    static const char* const kZoom[] = {"1", "7", "18", "12"};
    fuzz::ChooseSizes(h);

    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    std::string kmlPath;
    const bool ok = GoogleEarth_Convert(env, markerPath, h & 1, h & 2, h & 4, kZoom[(h >> 3) & 3], &kmlPath);
    const auto files = s.files();
    const std::string kml = "20090715015709_track.kml";
    fuzz::Check(kmlPath == s.path(kml), "the KML path is not the marker path with kml");
    if (ok) {
        fuzz::Check(sink.boxes.empty(), "a successful KML step showed a box");
        fuzz::CheckLeft(files, {name, fuzz::kBystander, kml}, name, inputBytes, "KML written");
        fuzz::CheckXml(files, kml);
    } else {
        fuzz::CheckOneBox(sink, "KML failed");
        fuzz::Check(sink.boxes[0].flags == Plat_BoxStop, "a KML failure without the stop icon");
        // After any failure the KML file is gone and the marker file unchanged.
        fuzz::CheckLeft(files, {name, fuzz::kBystander}, name, inputBytes, "KML failed");
    }
    return 0;
}
