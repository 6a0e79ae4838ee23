/*
 * Reads and writes the settings file through the platform's profile functions, and refuses a
 * second running copy. Both readers go through Cmn_ReadOne, which replaces an unusable value with
 * the entry's fallback, so they raise no box. The writer gathers all values into one list and
 * hands it over in a single call, showing a box when that fails. The section and key names of the
 * four main settings sit in one set of constants used by reading and writing alike, so the two
 * cannot drift apart.
 */
#include "Cmn_Settings.h"

#include "Cmn_Texts.h"
#include "platform/Plat_Profile.h"

#include <new>
#include <utility>

namespace {

struct Cmn_SettingsEntry {
    const char* section;
    const char* key;
    const char* fallback;
};

constexpr Cmn_SettingsEntry Cmn_WidthEntry{"WIDTH", "SIZE", "2000"};
constexpr Cmn_SettingsEntry Cmn_HeightEntry{"HEIGHT", "SIZE", "1200"};
constexpr Cmn_SettingsEntry Cmn_ZoomEntry{"ZOOM", "SIZE", "18"};
constexpr Cmn_SettingsEntry Cmn_KeyEntry{"KEY", "KEY", ""};

// The read asks for "ERROR" as its default through a buffer of 255 bytes.
constexpr const char* Cmn_SettingsMissing = "ERROR";
constexpr std::size_t Cmn_SettingsBuffer = 255;

void Cmn_ReadOne(const std::string& path, const Cmn_SettingsEntry& entry, std::string& out) {
    try {
        out = Plat_GetProfileString(entry.section, entry.key, Cmn_SettingsMissing, Cmn_SettingsBuffer, path);
    } catch (...) {
        // A value that cannot be read keeps what the caller put in; the fallback below applies.
    }
    // A stored text "ERROR" cannot be told from a missing value, so both give the fallback. After
    // a failed read, a non-empty value already in out survives this test: with "800" in it, width
    // stays "800" and does not become "2000".
    if (out.empty() || out == Cmn_SettingsMissing) out = entry.fallback;
}

}  // namespace

// The key comes first among the parameters though it is read last. All four are plain strings, so
// the compiler will not notice swapped arguments.
void Cmn_ReadSettings(const std::string& path, std::string& key, std::string& width, std::string& height,
                      std::string& zoom) {
    Cmn_ReadOne(path, Cmn_WidthEntry, width);
    Cmn_ReadOne(path, Cmn_HeightEntry, height);
    Cmn_ReadOne(path, Cmn_ZoomEntry, zoom);
    Cmn_ReadOne(path, Cmn_KeyEntry, key);
}

void Cmn_WriteSettings(Cmn_Env& env, const std::string& path, const std::string& key, const std::string& width,
                       const std::string& height, const std::string& zoom,
                       const std::vector<Cmn_ExtraSetting>& extra) {
    try {
        // One replacement of the file for all of them: a refusal leaves it as it was, not half saved.
        std::vector<Plat_ProfileEntry> entries = {
            {Cmn_WidthEntry.section, Cmn_WidthEntry.key, width},
            {Cmn_HeightEntry.section, Cmn_HeightEntry.key, height},
            {Cmn_ZoomEntry.section, Cmn_ZoomEntry.key, zoom},
            {Cmn_KeyEntry.section, Cmn_KeyEntry.key, key},
        };
        // Growing the list may run out of memory, but that happens before the write call, so the
        // file is still untouched when the handler below reports number 7.
        for (const Cmn_ExtraSetting& more : extra) entries.push_back({more.section, more.key, more.value});
        if (!Plat_WriteProfileStrings(entries, path)) Cmn_ShowMessage(env, Cmn_MsgSettingsWriteError, Plat_BoxStop);
    } catch (const std::bad_alloc&) {
        Cmn_ReportFailure(env, Cmn_MakeFailure(Cmn_ErrOutOfMemory, {}, 0));
    }
}

std::string Cmn_ReadExtraSetting(const std::string& path, const char* section, const char* key,
                                 const char* fallback) {
    // Starts empty, so a failed read ends in the fallback too. The fallback must not be null,
    // because it is assigned to a string.
    std::string value;
    Cmn_ReadOne(path, {section, key, fallback}, value);
    return value;
}

bool Cmn_CheckSingleInstance(Cmn_Env& env, Plat_InstanceQuery& instances) {
    if (!instances.anotherInstanceRunning()) return true;
    Cmn_ShowMessage(env, Cmn_MsgAlreadyRunning, Plat_BoxStop);
    return false;
}
