// The command line stopped in the middle of a large conversion, by SIGKILL, SIGTERM and SIGINT,
// at several points of each mode. Whatever the moment, every file under a final name must be
// byte for byte what a whole run writes, the input must be unchanged, and after SIGTERM and
// SIGINT no temporary file may be left; SIGKILL can leave only hidden temporary files.
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A fixed clock, so every run of a mode writes the same names.
const char* kEpoch = "SOURCE_DATE_EPOCH=1247623029";

// Where to stop a run: once a hidden temporary file whose name holds `part` has grown to
// `bytes` (0: as soon as it exists).
struct KillPoint {
    const char* name;
    const char* part;
    std::uintmax_t bytes;
};

struct ModeCase {
    int mode;
    const char* input;  // the name of the input in the folder
    const char* kind;   // what the generator makes: log, import, export
    const char* size;   // the generator's size of the log the track comes from
    std::vector<KillPoint> points;
};

// The mode 0 log is larger: mode 0 runs several times faster than the others.
const ModeCase kModes[] = {
    {0, "big.log", "log", "96M", {{"text_begun", ".log.txt.", 0}, {"text_half", ".log.txt.", 12u << 20}}},
    {1, "big.log", "log", "24M", {{"text_begun", ".log.txt.", 0}, {"marker_begun", ".xml.", 0}, {"kml_half", ".kml.", 40u << 20}}},
    {2, "big.txt", "import", "24M", {{"marker_begun", ".xml.", 0}, {"marker_half", ".xml.", 4u << 20}, {"kml_half", ".kml.", 40u << 20}}},
    {3, "big.csv", "export", "24M", {{"text_begun", ".csv.txt.", 0}, {"marker_begun", ".xml.", 0}, {"kml_half", ".kml.", 40u << 20}}},
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

const int kSignals[] = {SIGKILL, SIGTERM, SIGINT};

// A file's bytes as their length and a hash: the outputs of a large run are too big to keep.
struct Digest {
    std::size_t size = 0;
    std::size_t hash = 0;
    bool operator==(const Digest&) const = default;
};

std::map<std::string, Digest> VisibleFiles(const fs::path& dir) {
    std::map<std::string, Digest> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.front() == '.') continue;
        const std::string bytes = ReadFile(e.path().string());
        out[name] = {bytes.size(), std::hash<std::string>{}(bytes)};
    }
    return out;
}

std::set<std::string> HiddenFiles(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().front() == '.') out.insert(e.path().filename().string());
    return out;
}

// True once a hidden file holding `part` in its name exists with at least `bytes` bytes.
bool Reached(const fs::path& dir, const KillPoint& point) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.front() != '.' || name.find(point.part) == std::string::npos) continue;
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) >= point.bytes) return true;
    }
    return false;
}

// Starts the command line in `dir` on `input`; its stdout goes to dir/../stdout.
pid_t StartCli(const fs::path& dir, int mode, const std::string& input) {
    const std::string out = (dir.parent_path() / "stdout").string();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(120);
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(121);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, 2);
        const std::string modeText = std::to_string(mode);
        const char* argv[] = {BRACKENFOLD_CLI_PATH, "--mode", modeText.c_str(), input.c_str(), nullptr};
        const char* envp[] = {kEpoch, "TZ=UTC", "XDG_CONFIG_HOME=/nonexistent", nullptr};
        ::execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        ::_exit(122);
    }
    return pid;
}

struct Inputs {
    fs::path dir;
    std::map<std::string, std::string> bytes;  // input name -> its bytes
};

class KillTable : public ::testing::TestWithParam<ModeCase> {
protected:
    static void SetUpTestSuite() { scratch_ = new ScratchDir; }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    static ScratchDir* scratch_;
};
ScratchDir* KillTable::scratch_ = nullptr;

TEST_P(KillTable, OnlyWholeFilesUnderFinalNames) {
    const ModeCase& c = GetParam();
    const fs::path base = scratch_->path / ("mode" + std::to_string(c.mode));
    fs::create_directories(base / "source");
    const fs::path source = base / "source" / c.input;
    const std::string gen = std::string(BRACKENFOLD_BENCH_GEN_PATH) + " " + c.kind + " " + c.size + " '" + source.string() + "'";
    ASSERT_EQ(std::system(gen.c_str()), 0) << gen;
    const Digest inputBytes = VisibleFiles(source.parent_path())[c.input];

    // What a whole run leaves.
    const fs::path whole = base / "whole";
    fs::create_directories(whole);
    fs::copy_file(source, whole / c.input);
    pid_t pid = StartCli(whole, c.mode, c.input);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the whole run failed";
    const std::map<std::string, Digest> reference = VisibleFiles(whole);
    ASSERT_GE(reference.size(), 2u);
    EXPECT_EQ(HiddenFiles(whole), std::set<std::string>{});
    fs::remove_all(whole);

    for (const KillPoint& point : c.points) {
        for (int signo : kSignals) {
            const std::string row = "mode " + std::to_string(c.mode) + ", " + point.name + ", " + strsignal(signo);
            const fs::path run = base / "run";
            fs::remove_all(run);
            fs::create_directories(run);
            fs::copy_file(source, run / c.input);
            pid = StartCli(run, c.mode, c.input);
            bool reached = false;
            bool ended = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!reached && std::chrono::steady_clock::now() < deadline) {
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    break;
                }
                reached = Reached(run, point);
                if (!reached) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (reached) ::kill(pid, signo);
            else if (!ended) ::kill(pid, SIGKILL);
            if (!ended) ::waitpid(pid, &status, 0);
            EXPECT_TRUE(reached) << row << ": the run ended before the point (make the input larger)";
            if (!reached) continue;

            if (signo == SIGKILL) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << row;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signo) << row << ": status " << status;
                EXPECT_EQ(HiddenFiles(run), std::set<std::string>{}) << row << ": temporary files left";
            }
            EXPECT_EQ(ReadFile((base / "stdout").string()).find("正常に処理が終了しました"), std::string::npos)
                << row << ": completion announced";
            for (const auto& [name, bytes] : VisibleFiles(run)) {
                if (name == c.input) {
                    EXPECT_TRUE(bytes == inputBytes) << row << ": the input changed";
                    continue;
                }
                auto it = reference.find(name);
                EXPECT_TRUE(it != reference.end()) << row << ": " << name << " is no file of a whole run";
                if (it != reference.end()) {
                    EXPECT_TRUE(bytes == it->second) << row << ": " << name << " differs from a whole run's ("
                                                     << bytes.size << " bytes, " << it->second.size << " whole)";
                }
            }
            fs::remove_all(run);
        }
    }
    fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Modes, KillTable, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& p) { return "mode" + std::to_string(p.param.mode); });

}  // namespace
