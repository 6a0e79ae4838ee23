#pragma once
// File-system questions the converters ask: existence of a file, deletion that never fails
// towards the caller, and the split of a path at its last directory separator.
#include <string>
#include <string_view>

// True when a regular file (or a link to one) exists at the path; a folder is no file.
bool Plat_FileExists(const std::string& path);
// Deletes the one file the path names; every failure is swallowed. Never removes a folder.
void Plat_DeleteFile(const std::string& path);

// The directory part: everything up to and including the last separator ("" when none).
std::string_view Plat_DirPart(std::string_view path);
// The file name: everything after the last separator (the whole path when none).
std::string_view Plat_FileName(std::string_view path);
// The folder part of an output's name: outputDir with a separator after it, or the input's own
// directory part when outputDir is empty.
std::string Plat_OutputDirPart(std::string_view inputPath, std::string_view outputDir);
// Position of the last directory separator, or npos. "/" on Linux; "\" or "/" on Windows.
std::size_t Plat_LastSeparator(std::string_view path);
