/*
 * Builds the path from the first absolute folder among XDG_CONFIG_HOME, HOME and the password
 * entry, creating nothing.
 */
#include "Plat_SettingsPath.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string Plat_SettingsPath(const std::string& fileName) {
    std::string base;
    // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        // Without an absolute home the bare name is returned, relative to the current directory.
        if (!home || home[0] != '/') return fileName;
        base = std::string(home);
        // A home of "/" gives "/.config", not "//.config".
        if (base.back() != '/') base += '/';
        base += ".config";
    }
    if (base.back() != '/') base += '/';
    return base + "brackenfold/" + fileName;
}
