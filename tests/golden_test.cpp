// Reference cases: an input folder, the options of the drop, and the exact files and messages
// that must follow. Each case lives in tests/golden/<name>/:
//   args          one command-line argument per line (options, then the dropped file names)
//   input/        the files laid out before the drop
//   expected/     every file that must be there afterwards, inputs included, byte for byte
//   messages.txt  the boxes shown, one per line: flags, a tab, the text (CR LF written as \n;
//                 the scratch folder written as {DIR})
// BRACKENFOLD_BLESS=1 rewrites expected/ and messages.txt from what the code does now; a
// rewritten case is read line by line before it is committed.
#include "app/Main_Dispatch.h"
#include "cli/Cli_Options.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> GoldenCases() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(BRACKENFOLD_GOLDEN_DIR))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string MessageLine(const Plat_BoxMessage& m, const std::string& dir) {
    std::string text;
    for (std::size_t i = 0; i < m.text.size(); ++i) {
        if (m.text.compare(i, 2, "\r\n") == 0) {
            text += "\\n";
            ++i;
        } else if (m.text.compare(i, dir.size(), dir) == 0) {
            text += "{DIR}";
            i += dir.size() - 1;
        } else {
            text += m.text[i];
        }
    }
    // A note stands on the line under the text, as the window's box shows it.
    if (!m.note.empty()) text += "\\n" + m.note;
    return std::to_string(m.flags) + "\t" + text;
}

std::string Escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n\n";
        else out += static_cast<char>(c);
    }
    return out;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputsAndMessagesMatch) {
    const fs::path caseDir = fs::path(BRACKENFOLD_GOLDEN_DIR) / GetParam();
    ScratchDir dir;
    if (fs::exists(caseDir / "input")) fs::copy(caseDir / "input", dir.path, fs::copy_options::recursive);
    const std::map<std::string, std::string> before = dir.files();

    std::vector<std::string> args;
    {
        std::ifstream in(caseDir / "args");
        for (std::string line; std::getline(in, line);) args.push_back(line);
    }
    Cli_Options options;
    std::string error;
    ASSERT_TRUE(Cli_Parse(args, Cli_DefaultRequest(), options, error)) << error;

    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    for (const std::string& file : options.Files) {
        ConversionRequest request = options.Request;
        request.DroppedFiles = {(dir.path / file).string()};
        Main_DispatchDrop(env, request);
    }

    std::string messages;
    for (const auto& box : sink.boxes) {
        EXPECT_EQ(box.title, "Dunmarrow\xE3\x80\x80発");
        messages += MessageLine(box, dir.path.string()) + "\n";
    }
    const std::map<std::string, std::string> after = dir.files();

    if (const char* bless = std::getenv("BRACKENFOLD_BLESS"); bless && std::string(bless) == "1") {
        fs::remove_all(caseDir / "expected");
        fs::create_directories(caseDir / "expected");
        for (const auto& [name, bytes] : after) {
            fs::create_directories((caseDir / "expected" / name).parent_path());
            std::ofstream(caseDir / "expected" / name, std::ios::binary) << bytes;
        }
        std::ofstream(caseDir / "messages.txt", std::ios::binary) << messages;
        GTEST_SKIP() << "blessed";
    }

    EXPECT_EQ(messages, ReadFile((caseDir / "messages.txt").string()));
    std::map<std::string, std::string> expected;
    if (fs::exists(caseDir / "expected")) {
        for (const auto& e : fs::recursive_directory_iterator(caseDir / "expected"))
            if (e.is_regular_file())
                expected[fs::relative(e.path(), caseDir / "expected").string()] = ReadFile(e.path().string());
    }
    std::vector<std::string> names, wanted;
    for (const auto& kv : after) names.push_back(kv.first);
    for (const auto& kv : expected) wanted.push_back(kv.first);
    EXPECT_EQ(names, wanted) << "the files left in the folder";
    for (const auto& [name, bytes] : expected) {
        auto it = after.find(name);
        if (it == after.end()) continue;
        EXPECT_EQ(Escaped(it->second), Escaped(bytes)) << name;
    }
    // The dropped input is never changed.
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        ASSERT_NE(it, after.end()) << name << " vanished";
        EXPECT_EQ(it->second, bytes) << name << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(GoldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name;
                             for (char c : param.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
