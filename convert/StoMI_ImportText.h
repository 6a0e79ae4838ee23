#pragma once
// The Mapple import text, the one intermediate form of every conversion, and the frame of its
// two writers (the GPS log and the Mapple export data).
#include "common/Bas_Cmn.h"
#include "common/Cmn_Output.h"
#include "platform/Plat_Clock.h"
#include "platform/Plat_LineWriter.h"

#include <string>
#include <string_view>

// The two fixed fields of every import line.
inline constexpr std::string_view StoMI_Code = "17";
inline constexpr std::string_view StoMI_Mark = "/";

// One line of Mapple import text before it is written.
struct ImportRecord {
    std::string Time;       // HH:MM:SS
    std::string Latitude;   // source text: NMEA ddmm.mmmm, or thousandths of a second of arc
    std::string Longitude;  // same form as Latitude
    std::string Code{StoMI_Code};
    std::string Mark{StoMI_Mark};
};

// The output name of a text converter: directory + yyyymmdd + hhmmss + "_" + file name + ".txt";
// the directory is the input's own, or outputDir when one is given.
std::string StoMI_OutputPath(const std::string& inputPath, const Plat_DateTime& now, const std::string& outputDir = {});

// The import line of a filled record, the one form of both writers: `coordinate(line, text)`
// appends the D.MM.SS.ss of a source coordinate. Built left to right in the caller's reused
// text, so the latitude fails first when both coordinates are bad.
template <typename Coordinate>
void StoMI_BuildImportLine(std::string& line, const ImportRecord& record, Coordinate coordinate) {
    line.clear();
    line += record.Time;
    line += ',';
    coordinate(line, record.Latitude);
    line += ',';
    coordinate(line, record.Longitude);
    line += ',';
    line += record.Code;
    line += ',';
    line += record.Mark;
}
// The frame both writers of import text share, on the common output frame: the output is
// created first, line 1 must pass `isHeader` (else the input is rejected), the line after it is
// read at once (a file of the header alone reads past its end), and every further line goes to
// `convertLine(text, out)`, which writes what it makes of it and throws Cmn_Fault for a bad line.
// outputPath is set before any file is touched. With `hold` the finished text is handed over
// hidden instead of being put under outputPath.
template <typename IsHeader, typename ConvertLine>
bool StoMI_WriteImportText(Cmn_Env& env, const std::string& inputPath, std::string& outputPath,
                           Plat_ProgressStep step, IsHeader isHeader, ConvertLine convertLine,
                           Plat_OutputFile* hold = nullptr) {
    outputPath = StoMI_OutputPath(inputPath, env.clock.now(), env.outputDir);
    // A held import text is the intermediate file of a conversion that goes on to the page.
    return Cmn_WriteOutput(env, {{outputPath}, {}, step, hold, hold != nullptr}, [&](Cmn_Step& s) {
        Cmn_Input& in = s.openInput(inputPath);
        std::string_view text;
        if (!in.next(text)) return;  // an empty input gives an empty output
        if (!isHeader(text)) throw Cmn_Fault{Cmn_ErrRejectedInput};
        if (!in.next(text)) throw Cmn_MakeFailure(Cmn_ErrPastEndOfFile, inputPath, in.lineNumber() + 1);
        do {
            convertLine(text, s.out());
        } while (in.next(text));
    });
}
