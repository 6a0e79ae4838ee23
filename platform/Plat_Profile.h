#pragma once
// Profile strings: the INI reading and writing the settings rely on, as the Windows profile
// functions do it. Sections and keys match without regard to (ASCII) case; the first matching
// section and key count; blanks around names and values are ignored; lines starting with ";" are
// comments. Lines the layer does not touch stay byte for byte and in their order.
#include <cstddef>
#include <string>
#include <vector>

// The value of key in section, or defaultValue when the file, the section or the key is missing
// or the file cannot be read. Like the fixed buffer of the Windows call, at most bufferSize - 1
// bytes come back (a longer value, or a longer default, is cut).
std::string Plat_GetProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                  std::size_t bufferSize, const std::string& path);

struct Plat_ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};

// Sets every key in its section to its value, in one replacement of the file: a temporary file
// beside it, synced and renamed over it, so that a crash leaves the old file or the new one.
// Creates the file, its folder, the section and the key as needed; an existing value is replaced
// in place and other lines stay. The file is always readable by its owner only. When the path is
// a symbolic link, the link's target is replaced and the link stays. Returns false when it could
// not write; the file is then as it was. A name or value holding a line break, a section name
// holding "]" and a key holding "=" are refused, since the file could not give them back.
bool Plat_WriteProfileStrings(const std::vector<Plat_ProfileEntry>& entries, const std::string& path);
// The same for one key.
bool Plat_WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                             const std::string& path);
