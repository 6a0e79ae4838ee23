// A marker file of any content given to the KML writer, as a user might hand it an edited one,
// and then to the GPX writer.
#include "output/Bas_GoogleEarth.h"
#include "output/Bas_Gpx.h"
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

    // The GPX writer on the same file: a well-formed GPX file beside what was there, or one box
    // and no GPX file; the marker file unchanged either way.
    RecordingSink gpxSink;
    Cmn_Env gpxEnv{gpxSink, clock};
    std::string gpxPath;
    const bool gpxOk = Gpx_Convert(gpxEnv, markerPath, &gpxPath);
    const std::string gpx = "20090715015709_track.gpx";
    fuzz::Check(gpxPath == s.path(gpx), "the GPX path is not the marker path with gpx");
    std::set<std::string> before = {name, fuzz::kBystander};
    if (ok) before.insert(kml);
    const auto after = s.files();
    if (gpxOk) {
        fuzz::Check(gpxSink.boxes.empty(), "a successful GPX step showed a box");
        before.insert(gpx);
        fuzz::CheckLeft(after, before, name, inputBytes, "GPX written");
        fuzz::CheckXml(after, gpx);
    } else {
        fuzz::CheckOneBox(gpxSink, "GPX failed");
        fuzz::Check(gpxSink.boxes[0].flags == Plat_BoxStop, "a GPX failure without the stop icon");
        fuzz::CheckLeft(after, before, name, inputBytes, "GPX failed");
    }
    return 0;
}
