// brackenfold-cli as a script sees it: exit status, what goes to stdout and to stderr.
#include "common/Cmn_Version.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command line in the folder with a fixed clock (2009-07-15 01:57:09 UTC).
CliRun RunCli(const ScratchDir& dir, const std::string& args, const std::string& env = "SOURCE_DATE_EPOCH=1247623029 TZ=UTC") {
    const std::string out = dir.file(".out");
    const std::string err = dir.file(".err");
    const std::string cmd = "cd '" + dir.path.string() + "' && env " + env + " '" BRACKENFOLD_CLI_PATH "' " + args +
                            " >'" + out + "' 2>'" + err + "'";
    CliRun run;
    int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

const char* kLog =
    "@Sonygps/ver1.0/wgs-84\r\n"
    "$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n";

}  // namespace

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
    CliRun run = RunCli(dir, "0715.log", "SOURCE_DATE_EPOCH=1247623029 TZ=Asia/Tokyo");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("20090715105709_0715.log.txt"), std::string::npos) << run.out;
}

TEST(CommandLineProgram, AnyFailedFileMakesTheStatusOneAndTheOthersStillConvert) {
    ScratchDir dir;
    dir.write("good.log", kLog);
    dir.write("bad.log", "not a GPS-CS1K log\r\n");
    CliRun run = RunCli(dir, "missing.log bad.log good.log");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "正常に処理が終了しました\n20090715015709_good.log.txt\n");
    EXPECT_EQ(run.err,
              "入力ファイルが存在しない\n"
              "Err番号=999\nErr内容=入力ファイルのデータが不正です\n"
              "  bad.log:1\n");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "20090715015709_good.log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "20090715015709_bad.log.txt"));
}

TEST(CommandLineProgram, LinesPassedOverAreToldOnStderrAfterTheMessage) {
    ScratchDir dir;
    dir.write("gnss.log",
              "$GNGGA,053011.00,,,,,0,00,99.99,,,,,,*7E\r\n"
              "$GNGGA,053012.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*5B\r\n"
              "$GNGGA,053013.00,3351.9");
    CliRun run = RunCli(dir, "--any-nmea gnss.log");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "正常に処理が終了しました\n20090715015709_gnss.log.txt\n");
    EXPECT_EQ(run.err, "読み飛ばした行: 2（測位なし 1、途中で切れた行 1）\n");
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
    EXPECT_EQ(run.err, "入力データが存在しません\n読み飛ばした行: 1（測位なし 1）\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("20090715015709_nofix.log.txt")));
}

TEST(CommandLineProgram, UsageErrorsWriteNothingAndEndWithTwo) {
    for (const char* args : {"--line-only --info a.log", "--earth-times a.log", "--zoom 19 a.log", "--bogus a.log", "",
                             "--mode 2 --any-nmea a.log"}) {
        ScratchDir dir;
        dir.write("a.log", kLog);
        CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_NE(run.err.find("brackenfold-cli: "), std::string::npos) << args;
        EXPECT_EQ(dir.files().size(), 1u) << args;
    }
}

TEST(CommandLineProgram, HelpAndVersion) {
    ScratchDir dir;
    CliRun help = RunCli(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--mode 0|1|2|3"), std::string::npos);
    CliRun version = RunCli(dir, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("brackenfold-cli ") + Cmn_Version + "\n");
}

// The list of written files is what a script reads: when stdout cannot take it (a full disk), the
// run says so on stderr and fails, also when every conversion went well.
TEST(CommandLineProgram, AListThatCannotBeWrittenToStdoutFailsTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* args : {"--mode 1 0715.log", "0715.log", "--version"}) {
        ScratchDir dir;
        dir.write("0715.log", kLog);
        const std::string err = dir.file(".err");
        const std::string cmd = "cd '" + dir.path.string() + "' && env SOURCE_DATE_EPOCH=1247623029 TZ=UTC '" +
                                BRACKENFOLD_CLI_PATH "' " + args + " >/dev/full 2>'" + err + "'";
        int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << args;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << args;
        EXPECT_NE(ReadFile(err).find("brackenfold-cli: 標準出力に書き込めません"), std::string::npos) << args << ReadFile(err);
    }
}
