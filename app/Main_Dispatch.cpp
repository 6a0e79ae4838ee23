#include "Main_Dispatch.h"

#include "common/Cmn_Text.h"
#include "common/Cmn_Texts.h"
#include "convert/Bas_MEtoG.h"
#include "convert/Bas_StoMI.h"
#include "output/Bas_GoogleEarth.h"
#include "output/Bas_Gpx.h"
#include "output/Bas_StoG.h"
#include "platform/Plat_IoError.h"
#include "platform/Plat_OutputFile.h"

#include <cmath>
#include <new>
#include <optional>
#include <utility>

std::string Main_WholeNumberText(const std::string& listText) {
    double v = 0;
    if (!Cmn_ParseDecimal(listText, v) || std::fabs(v) > 32767.5)
        throw Cmn_MakeFailure(Cmn_ErrTypeMismatch, {}, 0);
    return Cmn_PlainNumber(Cmn_RoundHalfEven(v));  // halves to even, as whole-number conversion does
}

namespace {

// Zoom and divisor from their list texts; read by each mode where its steps need them.
struct Main_PageNumbers {
    std::string Zoom;
    std::string Thin;
};

Main_PageNumbers Main_ReadPageNumbers(const ConversionRequest& r) {
    return {Main_WholeNumberText(r.ZoomText), Main_WholeNumberText(r.ThinText)};
}

// The KML of the marker file, fed point by point as the marker file is written.
class Main_KmlListener : public StoG_PointListener {
public:
    Main_KmlListener(const ConversionRequest& r, std::string zoom) : r_(r), zoom_(std::move(zoom)) {}
    void begin(const std::string& markerPath) override { kml_.emplace(markerPath, r_.MarkEarth, r_.ShowMarks, r_.ShowLine, zoom_); }
    void point(const TrackPoint& p) override { kml_->add(p.TimeDigits, p.Lat, p.Lng); }
    void abandon() override { kml_.reset(); }
    bool finish(Cmn_Env& env, std::string* kmlPath) { return kml_->finish(env, kmlPath); }

private:
    const ConversionRequest& r_;
    std::string zoom_;
    std::optional<GoogleEarth_OnePass> kml_;
};

// Runs the page and KML steps shared by modes 1 to 3. `readFrom`: where the import text is read
// when it is not yet under importPath.
bool Main_PageAndKml(Cmn_Env& env, const ConversionRequest& r, const std::string& importPath,
                     const Main_PageNumbers& n, DispatchOutcome& outcome, const std::string& readFrom = {}) {
    const StoG_PageOptions page =
        StoG_MakePageOptions(r.Key, r.Width, r.Height, n.Zoom, r.Ani, r.ShowMarks, r.ShowLine, r.Iti, n.Thin, r.PageStyle);
    std::string markerPath;
    std::string pagePath;
    std::string kmlPath;
    if (!GoogleEarth_FitsOnePass(n.Zoom)) {
        if (!StoG_Convert(env, importPath, page, markerPath, &pagePath, readFrom)) return false;
        if (!GoogleEarth_Convert(env, markerPath, r.MarkEarth, r.ShowMarks, r.ShowLine, n.Zoom, &kmlPath)) return false;
    } else {
        // The KML is written in the marker file's pass, which spares reading the marker file
        // back; it is finished, or its failure reported, in its own turn after the page.
        Main_KmlListener kml(r, n.Zoom);
        if (!StoG_Convert(env, importPath, page, markerPath, &pagePath, readFrom, &kml)) return false;
        if (!kml.finish(env, &kmlPath)) return false;
    }
    outcome.WrittenFiles = {pagePath, markerPath, kmlPath};
    if (r.WriteGpx) {
        std::string gpxPath;
        if (!Gpx_Convert(env, markerPath, &gpxPath)) {
            outcome.WrittenFiles.clear();
            return false;
        }
        outcome.WrittenFiles.push_back(gpxPath);
    }
    return true;
}

// The import text that modes 1 and 3 write on the way. It is read under a hidden name and never
// takes its own name when the conversion succeeds: it is removed then, and a mode 0 product of
// the same name (the same log in the same second) stays untouched. Only when a later step stops
// the conversion, by a failure or by an error that escapes it, does it go under its name, whole,
// as the file that stays for the user.
class Main_Intermediate {
public:
    ~Main_Intermediate() {
        if (!file_.pending()) return;
        try {
            file_.publish();
        } catch (...) {
            // Its name cannot be taken (publish has removed it): nothing more can be kept.
        }
    }
    Plat_OutputFile* hold() { return &file_; }
    const std::string& readPath() const { return file_.tempPath(); }
    // The conversion is complete: the file is not needed any more.
    void discard() { file_.discard(); }

private:
    Plat_OutputFile file_;
};

// The converters of one mode in order; false when one of them failed and reported it.
// passedOver: what the GPS log reading passed over, told under the completion message.
bool Main_RunMode(Cmn_Env& env, const ConversionRequest& r, const std::string& inputPath, DispatchOutcome& outcome,
                  std::string& passedOver) {
    std::string intermediatePath;
    Main_Intermediate intermediate;
    StoMI_LogReading reading;
    reading.AnyReceiver = r.AnyNmea;
    switch (r.Mode) {
    case ConversionMode::GpsToImport:
        if (!StoMI_Convert(env, inputPath, intermediatePath, reading, &passedOver)) return false;
        outcome.WrittenFiles = {intermediatePath};  // the import text is the product
        return true;
    case ConversionMode::GpsToPage: {
        if (!StoMI_Convert(env, inputPath, intermediatePath, reading, &passedOver, intermediate.hold())) return false;
        // Mode 1 reads the page options only after its first step.
        if (!Main_PageAndKml(env, r, intermediatePath, Main_ReadPageNumbers(r), outcome, intermediate.readPath()))
            return false;
        intermediate.discard();
        return true;
    }
    case ConversionMode::ImportToPage:
        // The dropped file is the import text itself: nothing to delete.
        return Main_PageAndKml(env, r, inputPath, Main_ReadPageNumbers(r), outcome);
    case ConversionMode::ExportToPage: {
        const Main_PageNumbers numbers = Main_ReadPageNumbers(r);
        if (!MEtoG_Convert(env, inputPath, intermediatePath, intermediate.hold())) return false;
        if (!Main_PageAndKml(env, r, intermediatePath, numbers, outcome, intermediate.readPath())) return false;
        intermediate.discard();
        return true;
    }
    }
    throw Cmn_MakeFailure(Cmn_ErrInvalidArgument, {}, 0);  // no mode of the four
}

}  // namespace

DispatchOutcome Main_DispatchDrop(Cmn_Env& env, const ConversionRequest& r) {
    DispatchOutcome outcome;
    // The renames of the drop's outputs go to the disk together, before the message.
    Plat_FolderSyncs folderSyncs;
    try {
        if (r.DroppedFiles.size() != 1) return outcome;
        const std::string& inputPath = r.DroppedFiles.front();
        if (!Cmn_FileExists(inputPath)) {
            Cmn_ShowMessage(env, Cmn_MsgInputMissing, Plat_BoxStop);
            return outcome;
        }
        std::string passedOver;  // told under the completion message
        if (!Main_RunMode(env, r, inputPath, outcome, passedOver)) return outcome;
        folderSyncs.syncNow();
        Cmn_ShowMessage(env, Cmn_MsgCompleted, Plat_BoxInformation, passedOver);
        outcome.Completed = true;
        return outcome;
    } catch (const Cmn_Failure& f) {
        outcome.WrittenFiles.clear();
        Cmn_ShowError(env, std::to_string(f.number()), f.description(), f.file(), f.line());
    } catch (const Plat_IoError& error) {
        // The folder of finished outputs could not be synced: they stay, but are not announced.
        outcome.WrittenFiles.clear();
        Cmn_ReportFailure(env, Cmn_FromIoError(error));
    } catch (const std::bad_alloc&) {
        outcome.WrittenFiles.clear();
        Cmn_ReportFailure(env, Cmn_MakeFailure(Cmn_ErrOutOfMemory, {}, 0));
    } catch (const std::exception& e) {
        outcome.WrittenFiles.clear();
        Cmn_ShowError(env, std::to_string(Cmn_ErrInternal), std::string(Cmn_DescInternal) + e.what());
    }
    return outcome;
}
