// Every output is on the disk before the completion message: traced with strace, each file is
// synced once (not per block) under its temporary name, then renamed over its final name; the
// folder is synced once after the last rename in it, and only after all of that does the message
// reach stdout.
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

bool StraceWorks() {
    static const bool works = std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
    return works;
}

std::string Folder(const std::string& path) { return fs::path(path).parent_path().string(); }

// The start of a command line that runs the program: a fixed clock and time zone, no settings,
// and the sanitizer's options of the test run with `asanExtra` added.
std::string CliEnv(const std::string& asanExtra = {}) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return "env SOURCE_DATE_EPOCH=1247623029 TZ=UTC XDG_CONFIG_HOME=/nonexistent ASAN_OPTIONS='" +
           std::string(asan ? asan : "") + asanExtra + "' ";
}

// strace -y lines, read by hand: "fsync(3</dir/.name.x>) = 0", "rename("/a", "/b") = 0" (also
// renameat, renameat2) and "write(1</dev/...>, "\346...", n) = n".
bool Succeeded(const std::string& line) {
    const std::size_t eq = line.rfind("= ");
    return eq != std::string::npos && line.compare(eq, 3, "= 0") == 0;
}

bool SyncLine(const std::string& line, std::string& path) {
    if (line.rfind("fsync(", 0) != 0 && line.rfind("fdatasync(", 0) != 0) return false;
    const std::size_t lt = line.find('<'), gt = line.find(">)");
    if (lt == std::string::npos || gt == std::string::npos || gt < lt || !Succeeded(line)) return false;
    path = line.substr(lt + 1, gt - lt - 1);
    return true;
}

bool RenameLine(const std::string& line, std::string& from, std::string& to) {
    if (line.rfind("rename(", 0) != 0 && line.rfind("renameat(", 0) != 0 && line.rfind("renameat2(", 0) != 0)
        return false;
    std::string quoted[2];
    std::size_t pos = 0;
    for (std::string& q : quoted) {
        const std::size_t open = line.find('"', pos);
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) return false;
        q = line.substr(open + 1, close - open - 1);
        pos = close + 1;
    }
    from = quoted[0];
    to = quoted[1];
    return Succeeded(line);
}

// The completion message: stdout gets text that starts with a byte beyond ASCII (shown in octal).
bool MessageLine(const std::string& line) {
    return line.rfind("write(1<", 0) == 0 && line.find(", \"\\3") != std::string::npos;
}

// Mapple export data of `records` points, each at a position of its own.
std::string ExportOf(int records) {
    std::string s = "経度[世界測地系],緯度[世界測地系]\r\n";
    for (int i = 0; i < records; ++i) s += std::to_string(503100000 + i * 37) + "," + std::to_string(128466000 + i * 11) + "\r\n";
    return s;
}

class FsyncOrder : public ::testing::TestWithParam<int> {};

TEST_P(FsyncOrder, EachOutputIsSyncedOnceThenRenamedAndTheFolderSyncedOnceAtTheEnd) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    const int mode = GetParam();
    // Large enough that every file takes several blocks of the writer, so a sync per block would show.
    constexpr int kRecords = 40000;  // some 3 MB of GPS log, 7 MB of KML
    ScratchDir dir;
    const fs::path work = dir.path / "work";
    fs::create_directories(work);
    std::string input;
    switch (mode) {
    case 0: case 1: input = dir.write("work/a.log", TestLogOf(kRecords)); break;
    case 2: input = dir.write("work/t.txt", TestImportOf(kRecords)); break;
    default: input = dir.write("work/e.csv", ExportOf(kRecords)); break;
    }
    const std::string trace = dir.file("trace.txt");
    // LeakSanitizer cannot work under a tracer; the sanitizer build checks leaks everywhere else.
    const std::string cmd = CliEnv(":detect_leaks=0") + "strace -y -o '" + trace +
                            "' -e trace=fsync,fdatasync,rename,renameat,renameat2,write -e signal=none '" BRACKENFOLD_CLI_PATH
                            "' --mode " + std::to_string(mode) + " '" + input + "' >'" + dir.file("stdout") + "' 2>/dev/null";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;

    std::map<std::string, int> syncs;       // path -> syncs so far
    std::set<std::string> renamed;          // final names put in place
    std::string awaitingFolderSync;         // folder of the last rename, until it is synced
    bool messageWritten = false;
    const std::string folder = work.string();
    std::istringstream lines(ReadFile(trace));
    std::string path, from, to;
    for (std::string line; std::getline(lines, line);) {
        if (SyncLine(line, path)) {
            ++syncs[path];
            if (path == awaitingFolderSync) awaitingFolderSync.clear();
        } else if (RenameLine(line, from, to)) {
            EXPECT_EQ(fs::path(from).filename().string().front(), '.') << "renamed from a name that is not hidden: " << line;
            EXPECT_EQ(Folder(from), Folder(to)) << line;
            EXPECT_EQ(syncs[from], 1) << "synced " << syncs[from] << " times before its rename: " << from;
            EXPECT_EQ(syncs[folder], 0) << "the folder was synced before the last rename: " << line;
            EXPECT_FALSE(messageWritten) << "renamed after the message: " << line;
            awaitingFolderSync = Folder(to);
            renamed.insert(fs::path(to).filename().string());
        } else if (MessageLine(line)) {
            EXPECT_EQ(awaitingFolderSync, "") << "the message before the folder was synced";
            messageWritten = true;
        }
    }
    EXPECT_TRUE(messageWritten) << "no completion message traced";
    EXPECT_EQ(awaitingFolderSync, "") << "the last rename's folder was not synced";
    // One journal commit for all the names, not one per output.
    EXPECT_EQ(syncs[folder], 1) << "the folder was synced " << syncs[folder] << " times";
    // Every file the run left came to its name by a rename.
    for (const auto& e : fs::directory_iterator(work)) {
        const std::string name = e.path().filename().string();
        if (e.path() == fs::path(input)) continue;
        EXPECT_TRUE(renamed.count(name)) << name << " was written under its final name";
    }
    EXPECT_GE(renamed.size(), mode == 0 ? 1u : 3u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FsyncOrder, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& p) { return "mode" + std::to_string(p.param); });

// The import text that mode 1 writes on the way is read back and, as a rule, removed: it never
// goes to the disk then. When a later step fails (here a folder stands at the KML's name) it is
// kept under its name, and then like every output it is synced once before its rename.
TEST(FsyncOrder, TheIntermediateIsSyncedOnlyWhenItIsKept) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    ScratchDir dir;
    const fs::path work = dir.path / "work";
    fs::create_directories(work);
    const std::string input = dir.write("work/a.log", TestLogOf(20000));
    const std::string trace = dir.file("trace.txt");
    auto run = [&] {
        const std::string cmd = CliEnv(":detect_leaks=0") + "strace -y -o '" + trace +
                                "' -e trace=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat -e signal=none '"
                                BRACKENFOLD_CLI_PATH "' --mode 1 '" + input + "' >/dev/null 2>&1";
        return std::system(cmd.c_str());
    };
    // The hidden name the import text is written under: ".<its name>.<random>".
    auto isIntermediate = [](const std::string& path) {
        const std::string name = fs::path(path).filename().string();
        return name.front() == '.' && name.find("_a.log.txt.") != std::string::npos;
    };
    struct Seen {
        int syncs = 0;            // syncs of the intermediate
        bool renamed = false;     // put under its name
        bool renamedAfterSync = false;
        bool folderSyncedLast = true;  // no rename after the folder's last sync
    };
    auto read = [&] {
        Seen seen;
        std::istringstream lines(ReadFile(trace));
        std::string path, from, to;
        for (std::string line; std::getline(lines, line);) {
            if (SyncLine(line, path)) {
                if (isIntermediate(path)) ++seen.syncs;
                if (path == work.string()) seen.folderSyncedLast = true;
            } else if (RenameLine(line, from, to)) {
                seen.folderSyncedLast = false;
                if (isIntermediate(from)) {
                    seen.renamed = true;
                    seen.renamedAfterSync = seen.syncs == 1;
                }
            }
        }
        return seen;
    };

    int raw = run();
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    Seen seen = read();
    EXPECT_EQ(seen.syncs, 0) << "the import text of a complete conversion was synced";
    EXPECT_FALSE(seen.renamed);
    std::string kml, importText;
    for (const auto& e : fs::directory_iterator(work)) {
        if (e.path().extension() == ".kml") kml = e.path().string();
        if (e.path() != fs::path(input)) fs::remove(e.path());
    }
    ASSERT_FALSE(kml.empty());

    fs::create_directory(kml);  // the KML cannot take its name: the conversion fails in its step
    raw = run();
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0);
    seen = read();
    EXPECT_TRUE(seen.renamed) << "the import text was not kept under its name";
    EXPECT_TRUE(seen.renamedAfterSync) << "kept without being synced once before its rename (" << seen.syncs << " syncs)";
    // The files that stay after the failure (marker file, page, import text) have their names on
    // the disk too.
    EXPECT_TRUE(seen.folderSyncedLast) << "a rename after the folder's last sync";
    for (const auto& e : fs::directory_iterator(work))
        if (e.path().extension() == ".txt") importText = e.path().string();
    ASSERT_FALSE(importText.empty());
    // Whole: the import text that mode 0 makes of the same log.
    const fs::path other = dir.path / "other";
    fs::create_directories(other);
    const std::string copy = dir.write("other/a.log", TestLogOf(20000));
    raw = std::system((CliEnv() + "'" BRACKENFOLD_CLI_PATH "' --mode 0 '" + copy + "' >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    const std::string product = (other / fs::path(importText).filename()).string();
    ASSERT_TRUE(fs::exists(product));
    EXPECT_EQ(ReadFile(importText), ReadFile(product));
}

// A folder that cannot be synced at the end (the disk fails) is a failure, never the completion
// message: the error names the last output, the command line lists no file and ends with 1, and
// the outputs stay whole, as a run on a sound disk leaves them.
TEST(FsyncOrder, AFolderThatCannotBeSyncedIsAFailureAndTheOutputsStayWhole) {
    for (int mode : {0, 1}) {
        ScratchDir dir;
        fs::create_directories(dir.path / "eio");
        fs::create_directories(dir.path / "sound");
        const std::string input = dir.write("eio/a.log", TestLogOf(3000));
        dir.write("sound/a.log", TestLogOf(3000));
        auto run = [&](const std::string& folder, bool failing) {
            // A preloaded library comes before the sanitizer's runtime, which then must not object.
            const std::string cmd = CliEnv(":verify_asan_link_order=0") +
                                    (failing ? "LD_PRELOAD='" BRACKENFOLD_DIRSYNC_EIO_PATH "' " : "") + "'" BRACKENFOLD_CLI_PATH
                                    "' --mode " + std::to_string(mode) + " '" + dir.file(folder + "/a.log") + "' >'" +
                                    dir.file(folder + ".out") + "' 2>'" + dir.file(folder + ".err") + "'";
            return std::system(cmd.c_str());
        };
        int raw = run("sound", false);
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << mode;
        raw = run("eio", true);
        ASSERT_TRUE(WIFEXITED(raw)) << mode;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << mode;
        EXPECT_EQ(ReadFile(dir.file("eio.out")), "") << mode << ": announced as written";
        std::map<std::string, std::string> sound, failed;
        std::string last;  // the output put in place last: the import text, or the KML
        for (const auto& [name, bytes] : dir.files()) {
            if (name.rfind("sound/", 0) == 0) sound[name.substr(6)] = bytes;
            if (name.rfind("eio/", 0) == 0) failed[name.substr(4)] = bytes;
            const std::string ext = fs::path(name).extension().string();
            if (name.rfind("sound/", 0) == 0 && ext == (mode == 0 ? ".txt" : ".kml")) last = name.substr(6);
        }
        ASSERT_FALSE(last.empty()) << mode;
        const std::string err = ReadFile(dir.file("eio.err"));
        EXPECT_NE(err.find("Err番号=57"), std::string::npos) << mode << ": " << err;
        EXPECT_NE(err.find("(" + dir.file("eio/" + last) + ")"), std::string::npos) << mode << ": " << err;
        EXPECT_EQ(failed, sound) << mode;
        EXPECT_EQ(failed.size(), mode == 0 ? 2u : 4u) << mode;
    }
}

}  // namespace
