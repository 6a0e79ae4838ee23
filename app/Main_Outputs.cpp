#include "Main_Outputs.h"

#include "convert/StoMI_ImportText.h"
#include "output/Bas_GoogleEarth.h"
#include "output/Bas_Gpx.h"
#include "output/Bas_StoG.h"

std::vector<std::string> Main_OutputPaths(ConversionMode mode, const std::string& inputPath, const Plat_DateTime& now,
                                          const std::string& outputDir) {
    std::vector<std::string> out;
    // Modes 0, 1 and 3 start with an import text beside the input (or in outputDir); mode 2 reads
    // the input as one.
    std::string importPath = inputPath;
    if (mode != ConversionMode::ImportToPage) {
        importPath = StoMI_OutputPath(inputPath, now, outputDir);
        out.push_back(importPath);
        if (mode == ConversionMode::GpsToImport) return out;
    }
    const StoG_Paths page = StoG_MakePaths(importPath, now, outputDir);
    out.push_back(page.PagePath);
    out.push_back(page.MarkerPath);
    out.push_back(GoogleEarth_KmlPath(page.MarkerPath));
    // Written only when asked for, but a file of that name may be replaced all the same.
    out.push_back(Gpx_Path(page.MarkerPath));
    return out;
}
