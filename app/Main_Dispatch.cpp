#include "Main_Dispatch.h"

#include "common/Cmn_Text.h"
#include "common/Cmn_Texts.h"
#include "convert/Bas_MEtoG.h"
#include "convert/Bas_StoMI.h"
#include "output/Bas_GoogleEarth.h"
#include "output/Bas_Gpx.h"
#include "output/Bas_StoG.h"

#include <cmath>
#include <new>

std::string Main_WholeNumberText(const std::string& listText) {
    double v = 0;
    if (!Cmn_ParseDecimal(listText, v) || std::fabs(v) > 32767.5)
        throw Cmn_MakeFailure(Cmn_ErrTypeMismatch, {}, 0);
    return Cmn_PlainNumber(std::nearbyint(v));  // halves to even, as whole-number conversion does
}

namespace {

// Runs the page and KML steps shared by modes 1 to 3.
bool Main_PageAndKml(Cmn_Env& env, const ConversionRequest& r, const std::string& importPath,
                     const std::string& zoom, const std::string& thin, DispatchOutcome& outcome) {
    StoG_PageOptions page;
    page.Key = r.Key;
    page.Width = r.Width;
    page.Height = r.Height;
    page.Zoom = zoom;
    page.Ani = r.Ani;
    page.ShowMarks = r.ShowMarks;
    page.ShowLine = r.ShowLine;
    page.Iti = r.Iti;
    page.ThinDivisor = thin;
    page.Style = r.PageStyle;
    std::string markerPath;
    std::string pagePath;
    if (!StoG_Convert(env, importPath, page, markerPath, &pagePath)) return false;
    std::string kmlPath;
    if (!GoogleEarth_Convert(env, markerPath, r.MarkEarth, r.ShowMarks, r.ShowLine, zoom, &kmlPath)) return false;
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

}  // namespace

DispatchOutcome Main_DispatchDrop(Cmn_Env& env, const ConversionRequest& r) {
    DispatchOutcome outcome;
    try {
        if (r.DroppedFiles.size() != 1) return outcome;
        const std::string& inputPath = r.DroppedFiles.front();
        if (!Cmn_FileExists(inputPath)) {
            Cmn_ShowMessage(env, Cmn_MsgInputMissing, Plat_BoxStop);
            return outcome;
        }
        std::string intermediatePath;
        switch (r.Mode) {
        case 0:
            if (!StoMI_Convert(env, inputPath, intermediatePath)) return outcome;
            outcome.WrittenFiles = {intermediatePath};  // the import text is the product
            break;
        case 1: {
            if (!StoMI_Convert(env, inputPath, intermediatePath)) return outcome;
            // Mode 1 reads the page options only after its first step.
            const std::string zoom = Main_WholeNumberText(r.ZoomText);
            const std::string thin = Main_WholeNumberText(r.ThinText);
            if (!Main_PageAndKml(env, r, intermediatePath, zoom, thin, outcome)) return outcome;
            Cmn_DeleteFile(intermediatePath);
            break;
        }
        case 2: {
            const std::string zoom = Main_WholeNumberText(r.ZoomText);
            const std::string thin = Main_WholeNumberText(r.ThinText);
            // The dropped file is the import text itself: nothing to delete.
            if (!Main_PageAndKml(env, r, inputPath, zoom, thin, outcome)) return outcome;
            break;
        }
        default: {
            const std::string zoom = Main_WholeNumberText(r.ZoomText);
            const std::string thin = Main_WholeNumberText(r.ThinText);
            if (!MEtoG_Convert(env, inputPath, intermediatePath)) return outcome;
            if (!Main_PageAndKml(env, r, intermediatePath, zoom, thin, outcome)) return outcome;
            Cmn_DeleteFile(intermediatePath);
            break;
        }
        }
        Cmn_ShowMessage(env, Cmn_MsgCompleted, Plat_BoxInformation);
        outcome.Completed = true;
        return outcome;
    } catch (const Cmn_Failure& f) {
        outcome.WrittenFiles.clear();
        Cmn_ShowError(env, std::to_string(f.number()), f.description(), f.file(), f.line());
    } catch (const std::bad_alloc&) {
        outcome.WrittenFiles.clear();
        Cmn_ShowError(env, "7", "メモリが不足しています。");
    } catch (const std::exception& e) {
        outcome.WrittenFiles.clear();
        Cmn_ShowError(env, "51", std::string("内部エラーです。") + e.what());
    }
    return outcome;
}
