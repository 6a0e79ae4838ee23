#pragma once
// Mapple export data (longitude, latitude in thousandths of a second of arc) to Mapple import text.
#include "common/Bas_Cmn.h"
#include "convert/StoMI_ImportText.h"

#include <string>
#include <string_view>
#include <vector>

// True when line 1 begins with the export header, in Shift_JIS (as Mapple writes it on Japanese
// Windows) or in UTF-8 (a byte-order mark before it allowed).
bool MEtoG_IsHeader(std::string_view line);

// Mapple export data -> Mapple import text beside it. outputPath is set before any file is touched.
// With `hold`, as StoMI_Convert: the text is handed over hidden, not put under outputPath.
bool MEtoG_Convert(Cmn_Env& env, const std::string& inputPath, std::string& outputPath,
                   Plat_OutputFile* hold = nullptr);

// Fields 1 and 2 of a data line; fewer than two fields fail with number 9 (Cmn_Fault).
void MEtoG_FillRecord(ImportRecord& record, const std::vector<std::string_view>& fields);
// The import line of a record; a coordinate that is not a number fails with number 13.
std::string MEtoG_FormatRecord(const ImportRecord& record);
void MEtoG_FormatRecord(const ImportRecord& record, std::string& line);  // into a reused text
// Thousandths of a second of arc -> D.MM.SS.ss.
std::string MEtoG_Coordinate(std::string_view text);
void MEtoG_AppendCoordinate(std::string& out, std::string_view text);
