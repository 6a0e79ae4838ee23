// Outputs in a folder that others share: a symbolic link planted at an output's name, an old
// output that cannot be replaced, two conversions of one input at once, and mode 0 followed by
// mode 1 in the same second.
#include "tests/fault_support.h"

#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* kEnv = "SOURCE_DATE_EPOCH=1247623029 TZ=UTC XDG_CONFIG_HOME=/nonexistent";

// The names the fixed clock gives (2009-07-15 01:57:09 UTC).
const std::string kText = "20090715015709_a.log.txt";
const std::string kMarker = "20090715015709_20090715015709_a.log.xml";
const std::string kPage = "20090715015709_20090715015709_a.log.htm";
const std::string kKml = "20090715015709_20090715015709_a.log.kml";
const std::string kTxtMarker = "20090715015709_t.xml";
const std::string kTxtPage = "20090715015709_t.htm";
const std::string kTxtKml = "20090715015709_t.kml";


// Runs the command line in `dir`; gives its exit status.
int Cli(const fs::path& dir, const std::string& args, const std::string& env = kEnv) {
    const std::string cmd = "cd '" + dir.string() + "' && env " + env + " '" BRACKENFOLD_CLI_PATH "' " + args +
                            " >/dev/null 2>&1";
    int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The visible entries of a folder: a link as its target, a file as its length and a hash of its
// bytes (a failure then prints what differs, not whole files).
std::map<std::string, std::string> Visible(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.front() == '.') continue;
        if (e.is_symlink()) {
            out[name] = "-> " + fs::read_symlink(e.path()).string();
            continue;
        }
        const std::string bytes = ReadFile(e.path().string());
        out[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
}

std::set<std::string> Hidden(const fs::path& dir) {
    std::set<std::string> out;
    for (const std::string& e : Entries(dir))
        if (e.front() == '.') out.insert(e);
    return out;
}

// What a plain run of the mode leaves in a folder of its own.
std::map<std::string, std::string> PlainRun(const ScratchDir& scratch, int mode, const std::string& input,
                                            const std::string& bytes) {
    const fs::path dir = scratch.path / ("plain" + std::to_string(mode));
    fs::create_directories(dir);
    std::ofstream(dir / input, std::ios::binary) << bytes;
    EXPECT_EQ(Cli(dir, "--mode " + std::to_string(mode) + " " + input), 0);
    return Visible(dir);
}

struct LinkRow {
    const char* name;
    int mode;
    std::string linkedName;  // the output name a link is planted at
};

const LinkRow kLinkRows[] = {
    {"mode0_import_text", 0, kText},
    {"mode1_intermediate", 1, kText},
    {"mode1_marker_file", 1, kMarker},
    {"mode1_page", 1, kPage},
    {"mode1_kml", 1, kKml},
    {"mode2_marker_file", 2, kTxtMarker},
    {"mode2_page", 2, kTxtPage},
    {"mode2_kml", 2, kTxtKml},
};

void PrintTo(const LinkRow& row, std::ostream* os) { *os << row.name; }

class LinkAtAnOutputName : public ::testing::TestWithParam<LinkRow> {};

// A link planted at an output's name (to a file in another folder, and to no file) is never
// written through: the file it names is unchanged or not created, and the outputs are what a
// folder without the link gets. An output replaces the link; the intermediate of mode 1, which
// never takes its name in a conversion that succeeds, leaves it alone.
TEST_P(LinkAtAnOutputName, IsReplacedNeverFollowed) {
    const LinkRow& row = GetParam();
    ScratchDir scratch;
    const std::string input = row.mode == 2 ? "t.txt" : "a.log";
    const std::string bytes = row.mode == 2 ? TestImportOf(50) : TestLogOf(50);
    const auto plain = PlainRun(scratch, row.mode, input, bytes);
    for (bool dangling : {false, true}) {
        const fs::path dir = scratch.path / (dangling ? "dangling" : "linked");
        const fs::path elsewhere = scratch.path / (dangling ? "elsewhere-dangling" : "elsewhere");
        fs::create_directories(dir);
        fs::create_directories(elsewhere);
        std::ofstream(dir / input, std::ios::binary) << bytes;
        const fs::path victim = elsewhere / "victim";
        if (!dangling) std::ofstream(victim, std::ios::binary) << "someone else's\n";
        fs::create_symlink(victim, dir / row.linkedName);
        EXPECT_EQ(Cli(dir, "--mode " + std::to_string(row.mode) + " " + input), 0);

        auto want = plain;
        const bool linkStays = row.mode == 1 && row.linkedName == kText;
        if (linkStays) want[row.linkedName] = "-> " + victim.string();
        EXPECT_EQ(Visible(dir), want) << (dangling ? "dangling link" : "link to a file");
        EXPECT_EQ(Hidden(dir), std::set<std::string>{});
        if (dangling) {
            EXPECT_FALSE(fs::exists(victim)) << "created through the link";
        } else {
            EXPECT_EQ(ReadFile(victim.string()), "someone else's\n") << "written through the link";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkAtAnOutputName, ::testing::ValuesIn(kLinkRows),
                         [](const ::testing::TestParamInfo<LinkRow>& p) { return std::string(p.param.name); });

struct OldOutputRow {
    const char* name;
    int mode;
    std::string oldName;  // the old output that cannot be replaced
    std::string box;
    std::set<std::string> left;  // besides the input and the old output
};

std::string Denied(const std::string& name) {
    return "16\tErr番号=70\\nErr内容=書き込みできません。アクセスが拒否されました。 ({DIR}/" + name + ")";
}

const OldOutputRow kOldOutputRows[] = {
    {"mode0_import_text", 0, kText, Denied(kText), {}},
    {"mode2_marker_file", 2, kTxtMarker, Denied(kTxtMarker), {}},
    {"mode2_page", 2, kTxtPage, Denied(kTxtPage), {kTxtMarker}},
    {"mode2_kml", 2, kTxtKml, Denied(kTxtKml), {kTxtMarker, kTxtPage}},
};

void PrintTo(const OldOutputRow& row, std::ostream* os) { *os << row.name; }

class OldOutputThatCannotBeReplaced : public ::testing::TestWithParam<OldOutputRow> {};

// An old output of another user in a shared folder with the sticky bit (as /tmp): the new output
// may not replace it. The conversion fails with that failure's number, the old output keeps its
// bytes (nothing is appended to it), the outputs of the steps before stay, and no temporary file
// is left.
TEST_P(OldOutputThatCannotBeReplaced, FailsAndKeepsIt) {
    const OldOutputRow& row = GetParam();
    if (!RunningAsRoot()) GTEST_SKIP() << "needs root to own the old output and run the drop as another user";
    ScratchDir scratch;
    const fs::path dir = scratch.path / "shared";
    fs::create_directories(dir);
    if (!OthersCanReach(dir)) GTEST_SKIP() << "the drop runs as nobody, who cannot reach " << dir;
    ::chmod(dir.c_str(), 01777);
    const std::string input = row.mode == 2 ? "t.txt" : "a.log";
    const std::string bytes = row.mode == 2 ? TestImportOf(20) : TestLogOf(20);
    std::ofstream(dir / input, std::ios::binary) << bytes;
    ::chmod((dir / input).c_str(), 0644);
    const std::string old = "an old output\r\n";
    std::ofstream(dir / row.oldName, std::ios::binary) << old;
    ::chmod((dir / row.oldName).c_str(), 0666);  // even writable: it must be replaced, not written to

    ChildRun run = RunInChild(
        [&](RecordingSink& sink) {
            FixedClock clock;
            Cmn_Env env{sink, clock};
            ConversionRequest r;
            r.DroppedFiles = {(dir / input).string()};
            r.Mode = static_cast<ConversionMode>(row.mode);
            Main_DispatchDrop(env, r);
        },
        dir.string(), true);
    ASSERT_TRUE(run.exitedCleanly) << run.how;
    EXPECT_EQ(run.boxes, std::vector<std::string>{row.box});
    std::set<std::string> want = row.left;
    want.insert(input);
    want.insert(row.oldName);
    EXPECT_EQ(Entries(dir), want);
    EXPECT_EQ(ReadFile((dir / row.oldName).string()), old);
    EXPECT_EQ(ReadFile((dir / input).string()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, OldOutputThatCannotBeReplaced, ::testing::ValuesIn(kOldOutputRows),
                         [](const ::testing::TestParamInfo<OldOutputRow>& p) { return std::string(p.param.name); });

// Two conversions of one input in the same second (two terminals, or the window and the command
// line) write the same names: both succeed, and each output is one whole document, never two
// documents in one file.
TEST(SharedFolder, TwoConversionsOfOneInputAtOnce) {
    ScratchDir scratch;
    for (int mode : {1, 2}) {
        const std::string input = mode == 2 ? "t.txt" : "a.log";
        const std::string bytes = mode == 2 ? TestImportOf(60000) : TestLogOf(60000);
        const auto plain = PlainRun(scratch, mode, input, bytes);
        for (int round = 0; round < 3; ++round) {
            const fs::path dir = scratch.path / ("both" + std::to_string(mode) + "-" + std::to_string(round));
            fs::create_directories(dir);
            std::ofstream(dir / input, std::ios::binary) << bytes;
            int status[2] = {-1, -1};
            std::thread first([&] { status[0] = Cli(dir, "--mode " + std::to_string(mode) + " " + input); });
            std::thread second([&] { status[1] = Cli(dir, "--mode " + std::to_string(mode) + " " + input); });
            first.join();
            second.join();
            EXPECT_EQ(status[0], 0) << "mode " << mode << ", round " << round;
            EXPECT_EQ(status[1], 0) << "mode " << mode << ", round " << round;
            EXPECT_TRUE(Visible(dir) == plain) << "mode " << mode << ", round " << round;
            EXPECT_EQ(Hidden(dir), std::set<std::string>{});
            fs::remove_all(dir);
        }
    }
}

// Mode 0 and then mode 1 on one log in the same second: the import text that mode 0 made keeps
// its name and its bytes, though mode 1's intermediate file would have that name.
TEST(SharedFolder, ModeZeroThenModeOneInOneSecondKeepsBothProducts) {
    ScratchDir scratch;
    const std::string bytes = TestLogOf(50);
    const auto zero = PlainRun(scratch, 0, "a.log", bytes);
    const auto one = PlainRun(scratch, 1, "a.log", bytes);
    const fs::path dir = scratch.path / "both";
    fs::create_directories(dir);
    std::ofstream(dir / "a.log", std::ios::binary) << bytes;
    EXPECT_EQ(Cli(dir, "--mode 0 a.log"), 0);
    EXPECT_EQ(Cli(dir, "--mode 1 a.log"), 0);
    auto want = one;
    want.insert(zero.begin(), zero.end());
    EXPECT_EQ(Visible(dir), want);
    EXPECT_EQ(Hidden(dir), std::set<std::string>{});
}

}  // namespace
