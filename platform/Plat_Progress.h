#pragma once
// Progress of a long conversion, reported by the converters and drawn by whoever listens.
#include <cstdint>

enum class Plat_ProgressStep { GpsLog, ExportData, MarkerFile, Page, Kml, Gpx };

class Plat_ProgressSink {
public:
    virtual ~Plat_ProgressSink() = default;
    // done and total are bytes of the file being read in this step (total 0 when unknown).
    virtual void progress(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) = 0;
    // Called before every message box of a conversion, so that what draws progress can step
    // aside for the (modal) box; nothing by default.
    virtual void beforeBox() {}
};
