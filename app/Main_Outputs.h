#pragma once
// The files a drop may write or delete, named before it runs, so that the command line can keep
// two drops that could touch files of the same name from running at once.
#include "app/Main_Dispatch.h"

#include <string>
#include <vector>

// Every file a drop of `inputPath` in `mode` may write or delete (the intermediate import text
// included) when the clock reads `now` at each of its steps; in outputDir when one is given.
std::vector<std::string> Main_OutputPaths(ConversionMode mode, const std::string& inputPath, const Plat_DateTime& now,
                                          const std::string& outputDir = {});
