// A settings file of any content: read at start-up, then saved over and read back, as the window
// does when the user presses the save button. Reading never shows a box and always gives the four
// values within their 254 bytes; saving keeps every value the file could hold and changes no other
// setting.
#include "common/Bas_Cmn.h"
#include "common/Cmn_Settings.h"
#include "platform/Plat_Profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void ReadAndCheck(const std::string& path, std::string& key, std::string& width, std::string& height,
                  std::string& zoom) {
    key.clear(), width.clear(), height.clear(), zoom.clear();
    Cmn_ReadSettings(path, key, width, height, zoom);
    for (const std::string* v : {&key, &width, &height, &zoom}) {
        fuzz::Check(v->size() <= 254, "a value longer than 254 bytes came back");
        fuzz::Check(*v != "ERROR", "the missing-value marker came back as a value");
    }
    fuzz::Check(!width.empty() && !height.empty() && !zoom.empty(), "a size without its fallback");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch& s = fuzz::Scratch::get();
    const std::string name = "Wayquill.ini";
    const std::string path = s.prepare(name, data, size);
    const std::uint32_t h = fuzz::Hash(data, size);
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};

    std::string key, width, height, zoom;
    ReadAndCheck(path, key, width, height, zoom);
    fuzz::Check(sink.boxes.empty(), "reading the settings showed a box");
    fuzz::Check(ReadFile(path) == std::string(reinterpret_cast<const char*>(data), size), "reading changed the file");
    // A setting the program does not own, before and after the save.
    const std::string other = Plat_GetProfileString("OTHER", "X", "none", 255, path);

    // The sizes are list texts. The key is the text after the input's last line end, without the
    // line breaks and tabs a one-line box cannot hold, trimmed of blanks as the window trims it.
    static const char* const kWidth[] = {"1200", "100", "2000", "300"};
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string newKey;
    for (char c : input.substr(input.rfind('\n') == std::string::npos ? 0 : input.rfind('\n') + 1))
        if (c != '\r' && c != '\0' && c != '\t') newKey += c;
    newKey.erase(0, newKey.find_first_not_of(' ') == std::string::npos ? newKey.size() : newKey.find_first_not_of(' '));
    newKey.erase(newKey.find_last_not_of(' ') + 1);
    if (h & 1) newKey += std::string(300, 'k');  // comes back cut to 254 bytes
    const std::string newWidth = kWidth[(h >> 2) & 3];
    Cmn_WriteSettings(env, path, newKey, newWidth, "900", "07");
    const auto files = s.files();
    std::set<std::string> names;
    for (const auto& kv : files) names.insert(kv.first);
    fuzz::Check(names == std::set<std::string>{name, fuzz::kBystander}, "saving touched another file");
    fuzz::Check(files.at(fuzz::kBystander) == fuzz::kBystanderBytes, "saving changed another file");
    fuzz::Check(sink.boxes.empty(), "saving to a writable file showed a box");

    ReadAndCheck(path, key, width, height, zoom);
    fuzz::Check(width == newWidth, "the width did not come back");
    fuzz::Check(height == "900" && zoom == "07", "a size did not come back");
    // A key that reads "ERROR" counts as missing.
    fuzz::Check(key == (newKey == "ERROR" ? "" : newKey.substr(0, 254)), "the key did not come back");
    fuzz::Check(Plat_GetProfileString("OTHER", "X", "none", 255, path) == other, "saving changed another setting");
    return 0;
}
