/*
 * Answers questions about single files and cuts paths at their last separator; the path functions
 * work on the text alone, without asking the disk.
 */
#include "Plat_FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

bool Plat_FileExists(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode);
}

void Plat_DeleteFile(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder is removed and its target stays.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) return;
    (void)::unlink(path.c_str());
}

std::size_t Plat_LastSeparator(std::string_view path) {
#ifdef _WIN32
    return path.find_last_of("\\/");
#else
    return path.rfind('/');
#endif
}

std::string_view Plat_DirPart(std::string_view path) {
    std::size_t sep = Plat_LastSeparator(path);
    return sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1);
}

std::string Plat_OutputDirPart(std::string_view inputPath, std::string_view outputDir) {
    if (outputDir.empty()) return std::string(Plat_DirPart(inputPath));
    std::string dir(outputDir);
    // "out" has no separator (npos, not 2) and becomes "out/"; "out/" has it at 3, its last index,
    // and stays.
    if (Plat_LastSeparator(dir) != dir.size() - 1) dir += '/';
    return dir;
}

std::string_view Plat_FileName(std::string_view path) {
    std::size_t sep = Plat_LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}
