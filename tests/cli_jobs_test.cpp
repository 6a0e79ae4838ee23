// Many files at once (--jobs): the files, messages and exit status of one file after the other.
#include "cli/Cli_Options.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct JobsRun {
    int status = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
};

// Runs the command line in the folder with a fixed clock (2009-07-15 01:57:09 UTC).
JobsRun RunCli(const ScratchDir& dir, const std::vector<std::string>& args) {
    const std::string out = (dir.path.parent_path() / (dir.path.filename().string() + ".out")).string();
    const std::string err = (dir.path.parent_path() / (dir.path.filename().string() + ".err")).string();
    std::string cmd = "cd " + ShellQuoted(dir.path.string()) + " && env SOURCE_DATE_EPOCH=1247623029 TZ=UTC '" BRACKENFOLD_CLI_PATH "'";
    for (const std::string& a : args) cmd += " " + ShellQuoted(a);
    cmd += " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    JobsRun run;
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    fs::remove(out);
    fs::remove(err);
    run.files = dir.files();
    return run;
}

// A set of inputs and the options they are converted with.
struct Batch {
    std::vector<std::string> options;
    // name of a folder in the scratch folder -> the folder whose files are copied into it
    std::vector<std::pair<std::string, fs::path>> folders;
    std::vector<std::string> files;  // relative to the scratch folder
};

// The reference cases, those of the same options in one batch, each case in a folder of its own.
std::vector<Batch> ReferenceBatches() {
    std::map<std::vector<std::string>, Batch> byOptions;
    std::vector<fs::path> cases;
    for (const auto& e : fs::directory_iterator(BRACKENFOLD_GOLDEN_DIR))
        if (e.is_directory()) cases.push_back(e.path());
    std::sort(cases.begin(), cases.end());
    for (const fs::path& c : cases) {
        std::vector<std::string> args;
        std::ifstream in(c / "args");
        for (std::string line; std::getline(in, line);) args.push_back(line);
        Cli_Options parsed;
        std::string error;
        EXPECT_TRUE(Cli_Parse(args, Cli_DefaultRequest(), parsed, error)) << c << ": " << error;
        // The file names close the arguments.
        std::vector<std::string> options(args.begin(), args.end() - static_cast<std::ptrdiff_t>(parsed.Files.size()));
        Batch& b = byOptions[options];
        b.options = options;
        const std::string folder = c.filename().string();
        b.folders.emplace_back(folder, c / "input");
        for (const std::string& f : parsed.Files) b.files.push_back(folder + "/" + f);
    }
    std::vector<Batch> batches;
    for (auto& [options, b] : byOptions) {
        // The first file again, by the same name and by another: it must wait for itself.
        const std::string first = b.files.front();
        b.files.push_back(first);
        b.files.insert(b.files.begin() + 1, "./" + first);
        batches.push_back(std::move(b));
    }
    return batches;
}

JobsRun RunBatch(const Batch& b, const std::string& jobs) {
    ScratchDir dir;
    for (const auto& [folder, from] : b.folders) {
        fs::create_directories(dir.path / folder);
        if (fs::exists(from)) fs::copy(from, dir.path / folder, fs::copy_options::recursive);
    }
    std::vector<std::string> args = {"-j", jobs};
    args.insert(args.end(), b.options.begin(), b.options.end());
    args.insert(args.end(), b.files.begin(), b.files.end());
    return RunCli(dir, args);
}

void ExpectSameRun(const Batch& b, const JobsRun& one, const JobsRun& many, const std::string& jobs) {
    std::string what = "-j " + jobs + " with";
    for (const std::string& o : b.options) what += " " + o;
    EXPECT_EQ(many.status, one.status) << what;
    EXPECT_EQ(many.out, one.out) << what;
    EXPECT_EQ(many.err, one.err) << what;
    std::vector<std::string> names, wanted;
    for (const auto& kv : many.files) names.push_back(kv.first);
    for (const auto& kv : one.files) wanted.push_back(kv.first);
    EXPECT_EQ(names, wanted) << what << ": the files left";
    for (const auto& [name, bytes] : one.files) {
        auto it = many.files.find(name);
        if (it != many.files.end()) {
            EXPECT_TRUE(it->second == bytes) << what << ": " << name << " differs";
        }
    }
}

}  // namespace

TEST(CommandLineJobs, ManyAtOnceGiveTheFilesAndMessagesOfOneAfterTheOther) {
    for (const Batch& b : ReferenceBatches()) {
        const JobsRun one = RunBatch(b, "1");
        // Every case's folder holds what the case expects, its second conversion included.
        for (const auto& [folder, from] : b.folders) {
            const fs::path expected = from.parent_path() / "expected";
            std::map<std::string, std::string> wanted;
            if (fs::exists(expected))
                for (const auto& e : fs::recursive_directory_iterator(expected))
                    if (e.is_regular_file()) wanted[folder + "/" + fs::relative(e.path(), expected).string()] = ReadFile(e.path().string());
            std::map<std::string, std::string> got;
            for (const auto& [name, bytes] : one.files)
                if (name.rfind(folder + "/", 0) == 0) got[name] = bytes;
            EXPECT_TRUE(got == wanted) << folder;
        }
        for (const char* jobs : {"8", "0"}) ExpectSameRun(b, one, RunBatch(b, jobs), jobs);
    }
}

TEST(CommandLineJobs, InputsWithOutputsOfTheSameNamesTakeTurns) {
    // Mode 2 names its outputs after the input without its extension: x.txt and x.dat write the
    // same three files, the last one named keeps them.
    ScratchDir src;
    src.write("x.txt", "09:30:15,35.41.14.07,139.45.07.40,17,/\r\n");
    src.write("x.dat", "09:30:15,35.41.14.07,139.45.07.40,17,/\r\n09:30:16,35.41.15.07,139.45.08.40,17,/\r\n");
    src.write("y.txt", "09:30:17,35.41.16.07,139.45.09.40,17,/\r\n");
    Batch b;
    b.options = {"--mode", "2"};
    b.folders = {{"in", src.path}};
    for (int i = 0; i < 4; ++i) b.files.insert(b.files.end(), {"in/x.txt", "in/y.txt", "in/x.dat"});
    const JobsRun one = RunBatch(b, "1");
    EXPECT_EQ(one.status, 0);
    EXPECT_NE(one.files.at("in/20090715015709_x.xml").find("093016"), std::string::npos);
    ExpectSameRun(b, one, RunBatch(b, "8"), "8");
}

TEST(CommandLineJobs, JobsTakeAWholeNumber) {
    ScratchDir dir;
    dir.write("a.log", "@Sonygps/ver1.0/wgs-84\r\n");
    for (const char* bad : {"x", "-1", "", "1.5", "99999"}) {
        JobsRun run = RunCli(dir, {"--jobs", bad, "a.log"});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
        EXPECT_NE(run.err.find("brackenfold-cli: --jobs"), std::string::npos) << bad << ": " << run.err;
    }
    JobsRun noValue = RunCli(dir, {"a.log", "-j"});
    EXPECT_EQ(noValue.status, 2);
    for (const std::vector<std::string>& good :
         {std::vector<std::string>{"-j3", "a.log"}, {"--jobs=2", "a.log"}, {"-j", "0", "a.log"}}) {
        JobsRun run = RunCli(dir, good);
        EXPECT_EQ(run.status, 1) << good[0];  // the log holds its header alone
        EXPECT_NE(run.err.find("Err番号=62"), std::string::npos) << good[0] << ": " << run.err;
    }
}
