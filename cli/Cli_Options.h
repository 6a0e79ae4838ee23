#pragma once
// The command line's options, turned into the request the window would build.
#include "app/Main_Dispatch.h"
#include "common/Cmn_Settings.h"

#include <string>
#include <vector>

struct Cli_Options {
    ConversionRequest Request;  // DroppedFiles left empty: each FILE becomes a drop of its own
    std::vector<std::string> Files;
    unsigned Jobs = 1;  // files converted at once; 0: one per core
    std::string OutputDir;  // --output-dir: every output goes there; empty: beside its input
    bool Quiet = false;     // -q: on success only the list of written files
    bool Help = false;
    bool Version = false;
};

// The defaults the window starts with (before the settings file is applied).
ConversionRequest Cli_DefaultRequest();
// The same, with width, height, zoom and key of the settings file when it exists, as the window
// would select them.
ConversionRequest Cli_DefaultRequest(const std::string& settingsPath);

// Parses argv[1..]; on a usage error returns false and sets error to a one-line reason.
bool Cli_Parse(const std::vector<std::string>& args, const ConversionRequest& defaults, Cli_Options& options,
               std::string& error);

// Normalises a value to the text of its list entry ("7" -> "07"), or "" when it is none.
std::string Cli_SizeEntry(const std::string& value);   // "100" to "2000" by 100
std::string Cli_ZoomEntry(const std::string& value);   // "01" to "18"
std::string Cli_ThinEntry(const std::string& value);   // "01" to "99", "100"

// The folder of --output-dir must exist and take new files; else false with a one-line reason.
bool Cli_CheckOutputDir(const std::string& dir, std::string& error);

extern const char* const Cli_UsageText;
