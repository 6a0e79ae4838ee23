// brackenfold-cli as a script sees it: exit status, what goes to stdout and to stderr.
#include "common/Cmn_Version.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one run of the program left behind. The status stays -1 unless the shell ended normally, so
// a crash can never pass for one of the expected codes 0, 1 or 2.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command line in the folder with a fixed clock (2009-07-15 01:57:09 UTC).
// asUser runs it through another program first (setpriv to another user).
CliRun RunCli(const ScratchDir& dir, const std::string& args, const std::string& env = "SOURCE_DATE_EPOCH=1247623029 TZ=UTC",
              const std::string& asUser = {}) {
    // Both captures lie inside the scratch folder while the program runs. The shell opens them
    // before it starts the asUser program, so another user needs no right to create files there.
    const std::string out = dir.file(".out");
    const std::string err = dir.file(".err");
    // The args and env strings go in unquoted, so the shell splits them into words and a caller
    // quotes a name with a space itself, as in --output-dir 'out dir'. asUser is put directly
    // before env and so has to end with a space.
    const std::string cmd = "cd '" + dir.path.string() + "' && " + asUser + "env " + env + " '" BRACKENFOLD_CLI_PATH "' " +
                            args + " >'" + out + "' 2>'" + err + "'";
    CliRun run;
    int raw = std::system(cmd.c_str());
    // std::system gives a wait status, not the exit code, hence the two macros. The shell's own
    // 126 (cannot be run) and 127 (not found) arrive here as ordinary codes.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    // The captures go before the return because callers list the folder with dir.files() and
    // compare it with exact names or counts; a leftover .out or .err would break those checks.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// A header and one position line are enough for a conversion that succeeds. The time is UTC, and
// coordinates are degrees and minutes run together: 3541.2345 is 35 degrees 41.2345 minutes.
const char* kLog =
    "@Sonygps/ver1.0/wgs-84\r\n"
    "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n";

}  // namespace

// The whole of stdout is compared, so the order htm, xml, kml is part of what is checked. The
// stamp stands twice in each name because the intermediate, 20090715015709_0715.log.txt, is
// stamped first and the outputs are named after it with a stamp of their own.
TEST(CommandLineProgram, ACompletedConversionPrintsTheMessageAndTheFilesWritten) {
    ScratchDir dir;
    dir.write("0715.log", kLog);
    CliRun run = RunCli(dir, "--mode 1 0715.log");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "正常に処理が終了しました\n"
              "20090715015709_20090715015709_0715.log.htm\n"
              "20090715015709_20090715015709_0715.log.xml\n"
              "20090715015709_20090715015709_0715.log.kml\n");
    EXPECT_EQ(run.err, "");
}

TEST(CommandLineProgram, TheClockFollowsSourceDateEpochInTheLocalZone) {
    ScratchDir dir;
    dir.write("0715.log", kLog);
    // Tokyo is nine hours ahead of UTC, so 01:57:09 becomes 10:57:09 and the name starts with
    // 20090715105709. With no --mode given, the run writes the .log.txt intermediate.
    CliRun run = RunCli(dir, "0715.log", "SOURCE_DATE_EPOCH=1247623029 TZ=Asia/Tokyo");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("20090715105709_0715.log.txt"), std::string::npos) << run.out;
}

TEST(CommandLineProgram, AnyFailedFileMakesTheStatusOneAndTheOthersStillConvert) {
    ScratchDir dir;
    dir.write("good.log", kLog);
    dir.write("bad.log", "not a GPS-CS1K log\r\n");
    // The good file comes last on purpose for the check: its output shows that neither failure
    // before it ended the run.
    CliRun run = RunCli(dir, "missing.log bad.log good.log");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "正常に処理が終了しました\n20090715015709_good.log.txt\n");
    // Every line names the file it concerns, the FILE as given.
    EXPECT_EQ(run.err,
              "brackenfold-cli: missing.log: 入力ファイルが存在しない\n"
              "brackenfold-cli: bad.log: Err番号=999\n"
              "brackenfold-cli: bad.log: Err内容=入力ファイルのデータが不正です\n"
              "brackenfold-cli: bad.log: bad.log:1\n");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "20090715015709_good.log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "20090715015709_bad.log.txt"));
}

TEST(CommandLineProgram, LinesPassedOverAreToldOnStderrAfterTheMessage) {
    ScratchDir dir;
    // The first line has fix quality 0 and no coordinates, the second is complete, and the third
    // stops in the middle of the latitude without a line end. One line of each unusable kind makes
    // the count of 2 and its split into 1 and 1.
    dir.write("gnss.log",
              "$GNGGA,053011.00,,,,,0,00,99.99,,,,,,*7E\r\n"
              "$GNGGA,053012.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*5B\r\n"
              "$GNGGA,053013.00,3351.9");
    CliRun run = RunCli(dir, "--any-nmea gnss.log");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "正常に処理が終了しました\n20090715015709_gnss.log.txt\n");
    EXPECT_EQ(run.err, "brackenfold-cli: gnss.log: 読み飛ばした行: 2（測位なし 1、途中で切れた行 1）\n");
    // Only the middle line comes through. 05:30:12 UTC plus nine hours is 14:30:12; 3351.9000 is
    // 33 degrees 51.9 minutes, and 0.9 minutes are 54 seconds; S makes it negative. Likewise
    // 15112.6000 gives 151.12.36.00.
    EXPECT_EQ(ReadFile(dir.file("20090715015709_gnss.log.txt")), "14:30:12,-33.51.54.00,151.12.36.00,17,/\r\n");

    // Nothing passed over: nothing more is told.
    dir.write("one.log", "$GNGGA,053012.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*5B\r\n");
    run = RunCli(dir, "--any-nmea one.log");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    // No usable line: the drop fails and leaves nothing, and the count says why.
    dir.write("nofix.log", "$GNGGA,053011.00,,,,,0,00,99.99,,,,,,*7E\r\n");
    run = RunCli(dir, "--mode 1 --any-nmea nofix.log");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "brackenfold-cli: nofix.log: 入力データが存在しません\n"
              "brackenfold-cli: nofix.log: 読み飛ばした行: 1（測位なし 1）\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("20090715015709_nofix.log.txt")));
}

TEST(CommandLineProgram, UsageErrorsWriteNothingAndEndWithTwo) {
    // Besides unknown options and options that do not go together, the list has the empty command
    // line and --output-dir with an empty value. In "--output-dir a.log" the option takes a.log as
    // its folder, which leaves no input.
    for (const char* args : {"--line-only --info a.log", "--earth-times a.log", "--zoom 19 a.log", "--bogus a.log", "",
                             "--mode 2 --any-nmea a.log", "--output-dir a.log", "--output-dir= a.log", "-q=1 a.log"}) {
        // A fresh folder for each row keeps one row's files out of the count of the next.
        ScratchDir dir;
        dir.write("a.log", kLog);
        CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix, not a search through the text.
        EXPECT_EQ(run.err.rfind("brackenfold-cli: ", 0), 0u) << args;
        EXPECT_EQ(dir.files().size(), 1u) << args;
    }
}

TEST(CommandLineProgram, HelpAndVersion) {
    ScratchDir dir;
    CliRun help = RunCli(dir, "--help");
    EXPECT_EQ(help.status, 0);
    for (const char* listed : {"--mode 0|1|2|3", "-h, --help", "-V, --version", "-q, --quiet", "--output-dir DIR"})
        EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
    EXPECT_EQ(RunCli(dir, "-h").out, help.out);
    CliRun version = RunCli(dir, "--version");
    EXPECT_EQ(version.status, 0);
    // The expected text is built from Cmn_Version, so a new version number needs no change here.
    EXPECT_EQ(version.out, std::string("brackenfold-cli ") + Cmn_Version + "\n");
    EXPECT_EQ(RunCli(dir, "-V").out, version.out);
}

// --output-dir: every output of every mode, the intermediate included, goes into the folder with
// the names and bytes it gets beside its input; the input's folder keeps only the input.
TEST(CommandLineProgram, OutputDirTakesEveryOutputOfEveryMode) {
    // The names in written stand in the order the program lists them, since the expected stdout is
    // put together from them line by line.
    struct Case {
        const char* mode;
        const char* sample;
        std::vector<std::string> written;
    };
    const std::string p = "20090715015709_";
    // Modes 1 and 3 carry the stamp twice and keep the input's extension inside the name; mode 2
    // stamps once and drops .txt, so osaka.txt gives osaka.htm.
    const std::vector<Case> cases = {
        {"0", "kyoto.log", {p + "kyoto.log.txt"}},
        {"1", "kyoto.log", {p + p + "kyoto.log.htm", p + p + "kyoto.log.xml", p + p + "kyoto.log.kml"}},
        {"2", "osaka.txt", {p + "osaka.htm", p + "osaka.xml", p + "osaka.kml"}},
        {"3", "nara.csv", {p + p + "nara.csv.htm", p + p + "nara.csv.xml", p + p + "nara.csv.kml"}},
    };
    for (const Case& c : cases) {
        // The run in beside, without --output-dir, supplies the expected names and bytes; dir
        // holds the run that is checked against them.
        ScratchDir beside;
        ScratchDir dir;
        const std::string input = ReadFile(std::string(BRACKENFOLD_SAMPLES_DIR "/") + c.sample);
        beside.write(c.sample, input);
        std::filesystem::create_directories(dir.path / "in");
        // The folder has to exist before the run, as a missing one is a usage error. The space in
        // its name also checks that the path is kept whole.
        std::filesystem::create_directories(dir.path / "out dir");
        dir.write(std::string("in/") + c.sample, input);
        CliRun there = RunCli(dir, std::string("--mode ") + c.mode + " --output-dir 'out dir' in/" + c.sample);
        ASSERT_EQ(there.status, 0) << c.mode << there.err;
        std::string listed = "正常に処理が終了しました\n";
        for (const std::string& w : c.written) listed += "out dir/" + w + "\n";
        EXPECT_EQ(there.out, listed) << c.mode;
        EXPECT_EQ(there.err, "") << c.mode;
        CliRun here = RunCli(beside, std::string("--mode ") + c.mode + " " + c.sample);
        ASSERT_EQ(here.status, 0) << c.mode;
        // The reference is everything beside the input except the input itself. Both runs use the
        // same fixed clock, so even the stamps in the names agree.
        std::map<std::string, std::string> expected = beside.files();
        expected.erase(c.sample);
        std::map<std::string, std::string> got;
        for (const auto& [name, bytes] : dir.files()) {
            // "out dir/" is 8 characters long, so substr(8) leaves the bare name to compare with
            // the reference. Whatever lies elsewhere must be the input, which also catches a
            // forgotten intermediate.
            if (name.rfind("out dir/", 0) == 0) got[name.substr(8)] = bytes;
            else EXPECT_EQ(name, std::string("in/") + c.sample) << "left beside the input in mode " << c.mode;
        }
        EXPECT_EQ(got, expected) << c.mode;
        EXPECT_EQ(ReadFile(dir.file(std::string("in/") + c.sample)), input) << c.mode;
    }
}

// A folder that cannot take the outputs is a usage error before any file is converted: nothing
// is written anywhere, and the line names the folder.
TEST(CommandLineProgram, OutputDirMissingNotAFolderOrReadOnlyStopsBeforeAnyConversion) {
    struct Case {
        std::string what;
        std::string dir;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", "gone", "brackenfold-cli: gone: 出力先フォルダが存在しません (--output-dir: no such folder)\n"},
        {"a file", "a.log", "brackenfold-cli: a.log: 出力先がフォルダではありません (--output-dir: not a folder)\n"},
        {"read-only", "ro", "brackenfold-cli: ro: 出力先フォルダに書き込めません (--output-dir: not writable)\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("a.log", kLog);
        dir.write("b.log", kLog);
        std::string asUser;
        if (c.what == "read-only") {
            std::filesystem::create_directories(dir.path / "ro");
            // The mode is r-xr-xr-x: anyone may enter and list the folder, but nobody may create a
            // file in it.
            std::filesystem::permissions(dir.path / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                              std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                              std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
            // Root writes into any folder: the read-only folder is tried as nobody.
            if (::geteuid() == 0) asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        }
        CliRun run = RunCli(dir, "--mode 1 --output-dir " + c.dir + " a.log b.log", "SOURCE_DATE_EPOCH=1247623029 TZ=UTC", asUser);
        // These codes mean that the program could not be started as the other user, which says
        // nothing about its behaviour. GTEST_SKIP leaves the whole test, so the read-only case
        // belongs last, after the others have been checked.
        if (run.status == 126 || run.status == 127) {
            GTEST_SKIP() << "nobody cannot run " BRACKENFOLD_CLI_PATH " (set TMPDIR and the build folder so others can pass)";
        }
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        // Two inputs are named but exactly one line is expected: the folder is judged once for the
        // run, not once for each file.
        EXPECT_EQ(run.err, c.message) << c.what;
        std::map<std::string, std::string> left = dir.files();
        EXPECT_EQ(left.size(), 2u) << c.what;  // a.log and b.log, nothing else
    }
}

// Two different inputs of one name would write the same names into the one folder, the later over
// the earlier: refused before either converts. The same file named twice is no clash.
TEST(CommandLineProgram, OutputDirRefusesTwoInputsThatWouldOverwriteEachOther) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.path / "a");
    std::filesystem::create_directories(dir.path / "b");
    std::filesystem::create_directories(dir.path / "out");
    dir.write("a/x.log", kLog);
    dir.write("b/x.log", kLog);
    // With the fixed clock both inputs would write out/20090715015709_x.log.txt.
    CliRun run = RunCli(dir, "--output-dir out a/x.log b/x.log");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("brackenfold-cli: b/x.log: a/x.log と同じ名前の出力になります", 0), 0u) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "out"));
    // The two spellings lead to one file, so comparing the arguments as plain text would wrongly
    // refuse this run.
    run = RunCli(dir, "--output-dir out a/x.log ./a/x.log");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "out/20090715015709_x.log.txt"));
}

// -q: on success only the files written; failures still say everything, each line prefixed.
TEST(CommandLineProgram, QuietPrintsOnlyTheFilesWrittenOnSuccess) {
    ScratchDir dir;
    dir.write("good.log", kLog);
    dir.write("bad.log", "not a GPS-CS1K log\r\n");
    dir.write("gnss.log",
              "$GNGGA,053011.00,,,,,0,00,99.99,,,,,,*7E\r\n"
              "$GNGGA,053012.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*5B\r\n");
    CliRun run = RunCli(dir, "-q --mode 1 good.log");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "20090715015709_20090715015709_good.log.htm\n"
              "20090715015709_20090715015709_good.log.xml\n"
              "20090715015709_20090715015709_good.log.kml\n");
    EXPECT_EQ(run.err, "");
    run = RunCli(dir, "--quiet --any-nmea gnss.log");  // what was passed over belongs to the success
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "20090715015709_gnss.log.txt\n");
    EXPECT_EQ(run.err, "");
    // Quiet takes nothing from a failure: all three lines of bad.log still reach stderr, while
    // good.log adds only its file name to stdout.
    run = RunCli(dir, "-q bad.log good.log");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "20090715015709_good.log.txt\n");
    EXPECT_EQ(run.err,
              "brackenfold-cli: bad.log: Err番号=999\n"
              "brackenfold-cli: bad.log: Err内容=入力ファイルのデータが不正です\n"
              "brackenfold-cli: bad.log: bad.log:1\n");
}

// The list of written files is what a script reads: when stdout cannot take it (a full disk), the
// run says so on stderr and fails, also when every conversion went well.
TEST(CommandLineProgram, AListThatCannotBeWrittenToStdoutFailsTheRun) {
    // /dev/full is a Linux device on which every write fails as if the disk were full; other
    // systems may lack it.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* args : {"--mode 1 0715.log", "0715.log", "--version"}) {
        ScratchDir dir;
        dir.write("0715.log", kLog);
        // RunCli sends stdout to a file, so the command is built by hand here and only stderr is
        // captured.
        const std::string err = dir.file(".err");
        const std::string cmd = "cd '" + dir.path.string() + "' && env SOURCE_DATE_EPOCH=1247623029 TZ=UTC '" +
                                BRACKENFOLD_CLI_PATH "' " + args + " >/dev/full 2>'" + err + "'";
        int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << args;
        // The expected code is 1, that of a failed run, and not the 2 of a usage error; --version
        // is held to the same rule although it converts nothing.
        EXPECT_EQ(WEXITSTATUS(raw), 1) << args;
        EXPECT_NE(ReadFile(err).find("brackenfold-cli: 標準出力に書き込めません"), std::string::npos) << args << ReadFile(err);
    }
}
