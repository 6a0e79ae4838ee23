#pragma once
// Where the settings file lives. The program's own folder (/usr/bin) is not writable on Linux,
// so the file goes to the user's configuration folder: $XDG_CONFIG_HOME/brackenfold/, by
// default ~/.config/brackenfold/. The folder is created when the settings are first saved.
#include <string>

// The full path of fileName in the settings folder.
std::string Plat_SettingsPath(const std::string& fileName);
