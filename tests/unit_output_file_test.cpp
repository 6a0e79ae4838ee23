// The output file that is whole under its final name or not there: what it does with whatever
// stands at that name, the temporary file's name and mode, the mode the file ends with, and the
// interrupts that take the temporary files away.
#include "platform/Plat_Cleanup.h"
#include "platform/Plat_IoError.h"
#include "platform/Plat_LineWriter.h"
#include "platform/Plat_OutputFile.h"
#include "platform/Plat_Profile.h"
#include "tests/fault_support.h"

#include <csignal>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Hidden entries of a folder: the temporary files.
std::set<std::string> Hidden(const fs::path& dir) {
    std::set<std::string> out;
    for (const std::string& e : Entries(dir))
        if (e.front() == '.') out.insert(e);
    return out;
}

enum class AtName { Nothing, OldFile, LinkToFile, DanglingLink, Folder };

struct ReplaceRow {
    const char* name;
    AtName at;
    int err;  // 0: published; else the errno of the failure
};

const ReplaceRow kReplaceRows[] = {
    {"nothing", AtName::Nothing, 0},
    {"an_old_output", AtName::OldFile, 0},
    {"a_link_to_a_file_elsewhere", AtName::LinkToFile, 0},
    {"a_dangling_link", AtName::DanglingLink, 0},
    {"a_folder", AtName::Folder, EISDIR},
};

void PrintTo(const ReplaceRow& row, std::ostream* os) { *os << row.name; }

class Replaces : public ::testing::TestWithParam<ReplaceRow> {};

// What stands at the final name is replaced as a whole and never written through; a folder there
// fails before any line is written, and nothing is left beside it.
TEST_P(Replaces, WhateverStandsAtTheFinalName) {
    const ReplaceRow& row = GetParam();
    ScratchDir dir;
    fs::create_directory(dir.path / "out");
    fs::create_directory(dir.path / "elsewhere");
    const std::string final = dir.file("out/a.txt");
    const std::string victim = dir.file("elsewhere/victim.txt");
    switch (row.at) {
    case AtName::Nothing: break;
    case AtName::OldFile: dir.write("out/a.txt", "old\r\nold\r\nold\r\n"); break;
    case AtName::LinkToFile:
        dir.write("elsewhere/victim.txt", "theirs\r\n");
        fs::create_symlink(victim, final);
        break;
    case AtName::DanglingLink: fs::create_symlink(victim, final); break;
    case AtName::Folder: fs::create_directory(final); break;
    }
    try {
        Plat_LineWriter out(final);
        EXPECT_EQ(row.err, 0) << "created though it should fail";
        out.writeLine("one");
        out.writeLine("two");
        out.close();
        EXPECT_FALSE(fs::is_symlink(final));
        EXPECT_EQ(ReadFile(final), "one\r\ntwo\r\n");
    } catch (const Plat_IoError& e) {
        EXPECT_EQ(e.err(), row.err) << std::strerror(e.err());
        EXPECT_EQ(e.op(), Plat_IoOp::Create);
        EXPECT_EQ(e.path(), final) << "the failure names the final file";
    }
    EXPECT_EQ(Hidden(dir.path / "out"), std::set<std::string>{});
    EXPECT_EQ(Plat_TemporaryCount(), 0);
    if (row.at == AtName::LinkToFile) {
        EXPECT_EQ(ReadFile(victim), "theirs\r\n") << "written through the link";
    }
    if (row.at == AtName::DanglingLink) {
        EXPECT_FALSE(fs::exists(victim)) << "created through the link";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Replaces, ::testing::ValuesIn(kReplaceRows),
                         [](const ::testing::TestParamInfo<ReplaceRow>& p) { return std::string(p.param.name); });

// Until it is closed the output is a hidden file beside the final name, the owner's alone; the
// final name keeps what it held (here an old output) until the rename.
TEST(OutputFile, WrittenUnderAHiddenNameBesideTheFinalOne) {
    ScratchDir dir;
    const std::string final = dir.write("a.txt", "old\r\n");
    Plat_LineWriter out(final);
    out.writeLine("new");
    const std::string temp = out.tempPath();
    EXPECT_EQ(fs::path(temp).parent_path(), dir.path);
    EXPECT_EQ(fs::path(temp).filename().string().rfind(".a.txt.", 0), 0u) << temp;
    EXPECT_GT(fs::path(temp).filename().string().size(), std::string(".a.txt.").size());
    struct stat st {};
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Plat_TemporaryCount(), 1);
    EXPECT_EQ(ReadFile(final), "old\r\n");
    out.close();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(ReadFile(final), "new\r\n");
    EXPECT_EQ(Plat_TemporaryCount(), 0);
}

// A failure's clean-up removes the temporary file and leaves the final name alone.
TEST(OutputFile, AbandonRemovesOnlyTheTemporaryFile) {
    ScratchDir dir;
    const std::string final = dir.write("a.txt", "old\r\n");
    {
        Plat_LineWriter out(final);
        out.writeLine("half");
        out.abandon();
    }
    {
        Plat_LineWriter out(final);
        out.writeLine("half");
    }  // left without close, as when a failure unwinds past it
    EXPECT_EQ(Entries(dir.path), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(final), "old\r\n");
    EXPECT_EQ(Plat_TemporaryCount(), 0);
}

// A file finished but not yet published stays hidden and registered; it can then be put under
// another name of the folder, or thrown away.
TEST(OutputFile, FinishedFilesArePublishedLaterOrDiscarded) {
    ScratchDir dir;
    Plat_OutputFile kept;
    {
        Plat_LineWriter out(dir.file("part.txt"));
        out.writeLine("whole");
        kept = out.finishUnpublished();
    }
    EXPECT_TRUE(kept.pending());
    EXPECT_EQ(Plat_TemporaryCount(), 1);
    EXPECT_EQ(ReadFile(kept.tempPath()), "whole\r\n");
    EXPECT_FALSE(fs::exists(dir.file("part.txt")));
    kept.publishAs(dir.file("other.txt"));
    EXPECT_EQ(Entries(dir.path), std::set<std::string>{"other.txt"});
    EXPECT_EQ(ReadFile(dir.file("other.txt")), "whole\r\n");

    Plat_OutputFile dropped;
    {
        Plat_LineWriter out(dir.file("part.txt"));
        out.writeLine("whole");
        dropped = out.finishUnpublished();
    }
    dropped.discard();
    EXPECT_EQ(Entries(dir.path), std::set<std::string>{"other.txt"});
    EXPECT_EQ(Plat_TemporaryCount(), 0);
}

// The folder syncs of a conversion wait for its end. A folder that cannot be synced then (here
// it has been moved away, so its name no longer opens) is a failure naming the last file put in
// it, and the files stay, whole: only their names are not known to be on the disk. A folder of
// the same conversion that can be synced is no failure.
TEST(FolderSyncs, AFolderThatCannotBeSyncedFailsNamingItsLastFileAndItsFilesStay) {
    ScratchDir dir;
    fs::create_directories(dir.path / "out");
    fs::create_directories(dir.path / "fine");
    {
        Plat_FolderSyncs syncs;
        for (const char* name : {"out/a.txt", "fine/c.txt", "out/b.txt"}) {
            Plat_LineWriter out(dir.file(name));
            out.writeLine(name);
            out.close();
        }
        fs::rename(dir.path / "out", dir.path / "moved");
        try {
            syncs.syncNow();
            ADD_FAILURE() << "a folder that cannot be opened was synced";
        } catch (const Plat_IoError& e) {
            EXPECT_EQ(e.op(), Plat_IoOp::Write);
            EXPECT_EQ(e.err(), ENOENT);
            EXPECT_EQ(e.path(), dir.file("out/b.txt"));
        }
        syncs.syncNow();  // nothing is waiting any more
    }
    EXPECT_EQ(ReadFile(dir.file("moved/a.txt")), "out/a.txt\r\n");
    EXPECT_EQ(ReadFile(dir.file("moved/b.txt")), "out/b.txt\r\n");
    EXPECT_EQ(ReadFile(dir.file("fine/c.txt")), "fine/c.txt\r\n");
    EXPECT_EQ(Plat_TemporaryCount(), 0);
}

// The longest name a folder takes still gets its temporary file (its name is cut, not the
// final one).
TEST(OutputFile, LongestNameStillWorks) {
    ScratchDir dir;
    const std::string name(255, 'n');
    Plat_LineWriter out(dir.file(name));
    out.writeLine("x");
    EXPECT_LE(fs::path(out.tempPath()).filename().string().size(), 255u);
    out.close();
    EXPECT_EQ(Entries(dir.path), std::set<std::string>{name});
}

// Runs `body` in a child with the given umask and gives its exit status (or 128 + signal).
int InChild(mode_t mask, const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::umask(mask);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The finished file gets the mode any new file of the user gets, whatever umask is set. The
// umask is read once a process, so each one is tried in a program of its own.
TEST(OutputFile, FinishedFileHasTheModeOfANewFile) {
    for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}}) {
        ScratchDir dir;
        dir.write("a.log", "@Sonygps/ver1.0/wgs-84\r\n$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n");
        char umaskText[8];
        std::snprintf(umaskText, sizeof umaskText, "%03o", static_cast<unsigned>(mask));
        const std::string cmd = "cd '" + dir.path.string() + "' && umask " + umaskText +
                                " && env SOURCE_DATE_EPOCH=1247623029 TZ=UTC XDG_CONFIG_HOME=/nonexistent '"
                                BRACKENFOLD_CLI_PATH "' a.log >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        struct stat st {};
        const std::string out = dir.file("20090715015709_a.log.txt");
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "umask " << umaskText;
    }
}

// An interrupt while files are being written removes their temporary files (an open one and a
// finished one) and ends the process with 128 + the signal; what is already under its final
// name stays whole.
TEST(Interrupts, RemoveTemporaryFilesAndEndWithTheShellsStatus) {
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchDir dir;
        int rc = InChild(022, [&] {
            Plat_InstallInterruptHandlers();
            Plat_LineWriter done(dir.file("done.txt"));
            done.writeLine("whole");
            done.close();
            Plat_LineWriter first(dir.file("first.txt"));
            first.writeLine("finished, not published");
            Plat_OutputFile kept = first.finishUnpublished();
            Plat_LineWriter halfway(dir.file("open.txt"));
            halfway.writeLine("half");
            ::raise(signo);
            return 0;  // not reached
        });
        EXPECT_EQ(rc, 128 + signo) << strsignal(signo);
        EXPECT_EQ(Entries(dir.path), std::set<std::string>{"done.txt"}) << strsignal(signo);
        EXPECT_EQ(ReadFile(dir.file("done.txt")), "whole\r\n");
    }
}

// The table of temporary files is what the handler reads: slots come back when files are put in
// place or removed, and a full table refuses a new file instead of forgetting one.
TEST(Interrupts, TableSlotsAreReused) {
    std::vector<int> slots;
    for (int i = 0; i < Plat_CleanupSlots; ++i) slots.push_back(Plat_RegisterTemporary("/nonexistent/t" + std::to_string(i)));
    EXPECT_EQ(Plat_RegisterTemporary("/nonexistent/one-too-many"), -1);
    ScratchDir dir;
    EXPECT_THROW(Plat_OutputFile(dir.file("a.txt")), Plat_IoError);
    EXPECT_TRUE(Entries(dir.path).empty());
    for (int s : slots) Plat_ForgetTemporary(s);
    EXPECT_EQ(Plat_TemporaryCount(), 0);
    EXPECT_EQ(Plat_RegisterTemporary(std::string(Plat_CleanupPathMax, 'p')), -1) << "a path too long for the table";
}

// ---- The settings file, saved the same way ----

std::string Mode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "missing";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03o", st.st_mode & 0777);
    return buf;
}

const std::vector<Plat_ProfileEntry> kFour = {
    {"WIDTH", "SIZE", "1200"}, {"HEIGHT", "SIZE", "900"}, {"ZOOM", "SIZE", "07"}, {"KEY", "KEY", "secret"}};
const char* kFourText = "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=secret\r\n";

// A settings file that others could read becomes the owner's alone once the key is saved in it.
TEST(ProfileSave, AlwaysTheOwnersAlone) {
    ScratchDir dir;
    const std::string path = dir.write("Wayquill.ini", "[WIDTH]\r\nSIZE=100\r\n");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(Plat_WriteProfileStrings(kFour, path));
    EXPECT_EQ(Mode(path), "600");
    EXPECT_EQ(ReadFile(path), kFourText);
    EXPECT_EQ(Hidden(dir.path), std::set<std::string>{});
}

// A settings file kept elsewhere behind a link (as dotfile managers do): the target gets the new
// text, and the link stays a link. A link to a file not yet there creates that file.
TEST(ProfileSave, ALinkStaysALink) {
    ScratchDir dir;
    fs::create_directories(dir.path / "dotfiles");
    fs::create_directories(dir.path / "config");
    const std::string target = dir.write("dotfiles/Wayquill.ini", "; mine\r\n[WIDTH]\r\nSIZE=100\r\n");
    const std::string link = dir.file("config/Wayquill.ini");
    fs::create_symlink("../dotfiles/Wayquill.ini", link);
    ASSERT_TRUE(Plat_WriteProfileStrings(kFour, link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target), std::string("; mine\r\n[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=secret\r\n"));
    EXPECT_EQ(Mode(target), "600");
    EXPECT_EQ(Hidden(dir.path / "config"), std::set<std::string>{});
    EXPECT_EQ(Hidden(dir.path / "dotfiles"), std::set<std::string>{});

    const std::string dangling = dir.file("config/new.ini");
    fs::create_symlink(dir.file("dotfiles/new.ini"), dangling);
    ASSERT_TRUE(Plat_WriteProfileStrings(kFour, dangling));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadFile(dir.file("dotfiles/new.ini")), kFourText);
}

// All values go in one replacement: a value the file cannot hold refuses the whole save, and the
// file keeps every byte it had.
TEST(ProfileSave, OneReplacementForAllValues) {
    ScratchDir dir;
    const std::string path = dir.write("Wayquill.ini", "[WIDTH]\r\nSIZE=100\r\n");
    std::vector<Plat_ProfileEntry> bad = kFour;
    bad.back().value = "ab\ncd";
    EXPECT_FALSE(Plat_WriteProfileStrings(bad, path));
    EXPECT_EQ(ReadFile(path), "[WIDTH]\r\nSIZE=100\r\n");
    EXPECT_EQ(Entries(dir.path), std::set<std::string>{"Wayquill.ini"});
}

}  // namespace
