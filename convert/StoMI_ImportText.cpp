/*
 * Joins directory, date, time and the input's full file name, so "a.log" ends as "a.log.txt"
 * behind the stamp.
 */
#include "StoMI_ImportText.h"

#include "platform/Plat_FileSystem.h"

std::string StoMI_OutputPath(const std::string& inputPath, const Plat_DateTime& now, const std::string& outputDir) {
    std::string_view path = inputPath;
    std::string out = Plat_OutputDirPart(path, outputDir);
    out += now.date;
    out += now.time;
    out += '_';
    out += Plat_FileName(path);
    out += ".txt";
    return out;
}
