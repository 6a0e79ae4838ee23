// The profile-string layer, the settings file, the selections stored values give, and the
// command line's defaults taken from the settings file.
#include "app/Main_Lists.h"
#include "cli/Cli_Options.h"
#include "common/Bas_Cmn.h"
#include "common/Cmn_Settings.h"
#include "common/Cmn_Texts.h"
#include "platform/Plat_Profile.h"
#include "platform/Plat_SettingsPath.h"
#include "test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One lookup: file is the whole text of the settings file, section and key are what is asked for,
// and expected is the answer. An expected "dflt" means that the lookup fell through to the
// caller's default.
struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(ProfileRead, Table) {
    // A key that is present with nothing after the equals sign answers an empty string, not the
    // default. The line is split at its first equals sign, so "KEY=a=b" gives "a=b". Of two
    // sections with the same name the second is not searched, even when the first lacks the key.
    const ReadCase cases[] = {
        {"plain", "[WIDTH]\r\nSIZE=1500\r\n", "WIDTH", "SIZE", "1500"},
        {"section and key in other case", "[width]\r\nsize=1500\r\n", "WIDTH", "SIZE", "1500"},
        {"mixed case asked", "[WIDTH]\r\nSIZE=1500\r\n", "Width", "Size", "1500"},
        {"LF line ends", "[WIDTH]\nSIZE=1500\n", "WIDTH", "SIZE", "1500"},
        {"no line end at the end", "[WIDTH]\r\nSIZE=1500", "WIDTH", "SIZE", "1500"},
        {"blanks around names and value", "[ WIDTH ]\r\n  SIZE =  1500  \r\n", "WIDTH", "SIZE", "1500"},
        {"missing key", "[WIDTH]\r\nOTHER=1\r\n", "WIDTH", "SIZE", "dflt"},
        {"missing section", "[HEIGHT]\r\nSIZE=1\r\n", "WIDTH", "SIZE", "dflt"},
        {"key of another section", "[HEIGHT]\r\nSIZE=900\r\n[WIDTH]\r\nX=1\r\n", "WIDTH", "SIZE", "dflt"},
        {"key before any section", "SIZE=5\r\n[WIDTH]\r\n", "WIDTH", "SIZE", "dflt"},
        {"empty value", "[ZOOM]\r\nSIZE=\r\n", "ZOOM", "SIZE", ""},
        {"value with equals sign", "[KEY]\r\nKEY=a=b\r\n", "KEY", "KEY", "a=b"},
        {"first of two keys", "[WIDTH]\r\nSIZE=1\r\nSIZE=2\r\n", "WIDTH", "SIZE", "1"},
        {"only the first matching section", "[WIDTH]\r\nX=1\r\n[WIDTH]\r\nSIZE=2\r\n", "WIDTH", "SIZE", "dflt"},
        {"comment line", "[WIDTH]\r\n;SIZE=1\r\nSIZE=2\r\n", "WIDTH", "SIZE", "2"},
        {"line without equals sign", "[WIDTH]\r\nSIZE\r\n", "WIDTH", "SIZE", "dflt"},
        {"empty file", "", "WIDTH", "SIZE", "dflt"},
        {"not text", "\x01\x02\xff[", "WIDTH", "SIZE", "dflt"},
    };
    ScratchDir dir;
    for (const ReadCase& c : cases) {
        // The rows share one file name, so this write has to replace the text that the row before
        // left there.
        std::string path = dir.write("s.ini", c.file);
        EXPECT_EQ(Plat_GetProfileString(c.section, c.key, "dflt", 255, path), c.expected) << c.name;
    }
    // A file that is missing and a path that names a folder both answer the default; the caller
    // gets no separate sign of failure.
    EXPECT_EQ(Plat_GetProfileString("WIDTH", "SIZE", "dflt", 255, dir.file("missing.ini")), "dflt");
    EXPECT_EQ(Plat_GetProfileString("WIDTH", "SIZE", "dflt", 255, dir.path.string()), "dflt") << "a folder";
}

TEST(ProfileRead, ValueCutToBuffer) {
    ScratchDir dir;
    std::string value(300, 'k');
    // The letters run through the alphabet again and again, so a cut at the wrong place shows as a
    // different last letter. A value of one repeated letter would show a wrong length but not a
    // wrong start.
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
    std::string path = dir.write("s.ini", "[KEY]\r\nKEY=" + value + "\r\n");
    // The size counts one place for a terminator, so the answer holds at most size - 1 bytes: 255
    // gives 254 and 4 gives "abc". The default goes through the same cut, so size 3 turns "ERROR"
    // into "ER".
    EXPECT_EQ(Plat_GetProfileString("KEY", "KEY", "ERROR", 255, path), value.substr(0, 254));
    EXPECT_EQ(Plat_GetProfileString("KEY", "KEY", "ERROR", 4, path), "abc");
    EXPECT_EQ(Plat_GetProfileString("KEY", "NONE", "ERROR", 3, path), "ER") << "the default is cut as well";
}

// One write: before is the text of the file at the start, and after is compared with the whole
// file byte by byte, so a change to a line that the write has no business with fails the row too.
// An empty before is an empty file, which is not the same case as no file.
struct WriteCase {
    const char* name;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(ProfileWrite, Table) {
    // A replacement keeps everything up to and including the equals sign and the line's own end;
    // blanks after the sign go with the old value, so "  SIZE = 07" becomes "  SIZE =10". A new
    // key goes after the last filled line of its section, ahead of the blank lines that part it
    // from the next. A last line ending in a lone CR gets the missing LF, not a second line end.
    // New lines follow the file's line ends, with CR LF where there are none yet.
    const WriteCase cases[] = {
        {"creates the file", nullptr, "WIDTH", "SIZE", "1200", "[WIDTH]\r\nSIZE=1200\r\n"},
        {"replaces in place", "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n", "WIDTH", "SIZE", "300",
         "[WIDTH]\r\nSIZE=300\r\n[HEIGHT]\r\nSIZE=900\r\n"},
        {"replaces without regard to case", "[width]\r\nsize=1200\r\n", "WIDTH", "SIZE", "300", "[width]\r\nsize=300\r\n"},
        {"keeps comments, other keys and order",
         "; mine\r\n[KEY]\r\nOTHER=x\r\nKEY=old\r\n\r\n[ZOOM]\r\nSIZE=07\r\n", "key", "key", "new",
         "; mine\r\n[KEY]\r\nOTHER=x\r\nKEY=new\r\n\r\n[ZOOM]\r\nSIZE=07\r\n"},
        {"keeps blanks before the equals sign", "[ZOOM]\r\n  SIZE = 07\r\n", "ZOOM", "SIZE", "10",
         "[ZOOM]\r\n  SIZE =10\r\n"},
        {"adds the key at the end of its section", "[WIDTH]\r\nA=1\r\n\r\n[HEIGHT]\r\nSIZE=900\r\n", "WIDTH", "SIZE",
         "5", "[WIDTH]\r\nA=1\r\nSIZE=5\r\n\r\n[HEIGHT]\r\nSIZE=900\r\n"},
        {"adds a section at the end", "[WIDTH]\r\nSIZE=1200\r\n", "KEY", "KEY", "abc",
         "[WIDTH]\r\nSIZE=1200\r\n[KEY]\r\nKEY=abc\r\n"},
        {"ends an unfinished last line first", "[WIDTH]\r\nSIZE=1200", "HEIGHT", "SIZE", "900",
         "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n"},
        {"key into a last section without line end", "[WIDTH]", "WIDTH", "SIZE", "1",
         "[WIDTH]\r\nSIZE=1\r\n"},
        {"key after a last line that ends in a lone CR", "[WIDTH]\r\nA=1\r", "WIDTH", "SIZE", "1",
         "[WIDTH]\r\nA=1\r\nSIZE=1\r\n"},
        {"section after a last line that ends in a lone CR", "[WIDTH]\r\nSIZE=1200\r", "HEIGHT", "SIZE", "900",
         "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n"},
        {"follows LF line ends", "[WIDTH]\nSIZE=1200\n", "ZOOM", "SIZE", "07", "[WIDTH]\nSIZE=1200\n[ZOOM]\nSIZE=07\n"},
        {"keeps the line end of a replaced line", "[WIDTH]\nSIZE=1200\n", "WIDTH", "SIZE", "1", "[WIDTH]\nSIZE=1\n"},
        {"empty value", "[KEY]\r\nKEY=abc\r\n", "KEY", "KEY", "", "[KEY]\r\nKEY=\r\n"},
        {"empty file", "", "WIDTH", "SIZE", "1", "[WIDTH]\r\nSIZE=1\r\n"},
    };
    ScratchDir dir;
    for (const WriteCase& c : cases) {
        std::string path = dir.file("s.ini");
        // The file of the row before has to go first, because a row with a null before expects to
        // start with no file. For the first row there is nothing to delete, which must do no harm.
        Cmn_DeleteFile(path);
        if (c.before) dir.write("s.ini", c.before);
        EXPECT_TRUE(Plat_WriteProfileString(c.section, c.key, c.value, path)) << c.name;
        EXPECT_EQ(ReadFile(path), c.after) << c.name;
        // Reads the value back through the read function with the names as the caller spelled
        // them, so the two functions have to agree on case, on blanks and on what an empty value
        // means.
        EXPECT_EQ(Plat_GetProfileString(c.section, c.key, "dflt", 255, path), c.value) << c.name;
    }
}

TEST(ProfileWrite, RefusesWhatTheFileCouldNotGiveBack) {
    ScratchDir dir;
    std::string path = dir.write("s.ini", "[KEY]\r\nKEY=old\r\n");
    // Each row would read back as something else. A CR or LF in a part would split the line, "]"
    // would end the section name early, "=" in a key would move the split between key and value, a
    // leading ";" would make the line a comment, and an empty key has no name to be found by.
    const char* refused[][3] = {
        {"KEY", "KEY", "a\r\nb"}, {"KEY", "KEY", "a\n"}, {"K\nY", "KEY", "v"}, {"KEY", "K\rY", "v"},
        {"A]B", "KEY", "v"},      {"KEY", "A=B", "v"},  {"KEY", "", "v"},     {"KEY", ";KEY", "v"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(Plat_WriteProfileString(r[0], r[1], r[2], path)) << r[0] << "/" << r[1] << "/" << r[2];
        // Compared after each row, so a refused write that still touched the file is reported at
        // the row that did it.
        EXPECT_EQ(ReadFile(path), "[KEY]\r\nKEY=old\r\n");
    }
}

TEST(ProfileWrite, NewFileAndFolderForTheOwnerOnly) {
    ScratchDir dir;
    // Neither a nor b exists yet, so the write has to create both folders before it can create the
    // file.
    std::string path = dir.file("a/b/s.ini");
    ::umask(022);
    ASSERT_TRUE(Plat_WriteProfileString("WIDTH", "SIZE", "1", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds. Under the umask 022 set above, a
    // file created with the usual mode 0666 would come out as 0644, so 0600 shows that the mode
    // was asked for.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ProfileWrite, FailuresAnswerFalseAndChangeNothing) {
    ScratchDir dir;
    // The folder of the file is a regular file: holds for root as well.
    std::string blocker = dir.write("blocker", "x");
    EXPECT_FALSE(Plat_WriteProfileString("WIDTH", "SIZE", "1", blocker + "/s.ini"));
    EXPECT_EQ(ReadFile(blocker), "x");
    // The path names a folder.
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_FALSE(Plat_WriteProfileString("WIDTH", "SIZE", "1", dir.file("folder.ini")));
    // A read-only file or folder is a row of the fault table, which runs it for root as well.
}

TEST(Settings, ReadTable) {
    struct Case {
        const char* name;
        const char* file;
        const char* width;
        const char* height;
        const char* zoom;
        const char* key;
    };
    // Each value has its own fallback: 2000 for the width, 1200 for the height, 18 for the zoom
    // and an empty key. It is used when the value is missing, empty or exactly "ERROR"; "error" in
    // small letters counts as a stored value. Nothing is checked for being a number here, so
    // "12x0" and "-3" pass through, and judging them is left to Main_StoredIndex.
    const Case cases[] = {
        {"only WIDTH", "[WIDTH]\r\nSIZE=1500\r\n", "1500", "1200", "18", ""},
        {"all four", "[WIDTH]\r\nSIZE=300\r\n[HEIGHT]\r\nSIZE=400\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=abc\r\n", "300",
         "400", "07", "abc"},
        {"empty values", "[WIDTH]\r\nSIZE=\r\n[HEIGHT]\r\nSIZE=\r\n[ZOOM]\r\nSIZE=\r\n[KEY]\r\nKEY=\r\n", "2000", "1200",
         "18", ""},
        {"ERROR in capitals", "[WIDTH]\r\nSIZE=ERROR\r\n[ZOOM]\r\nSIZE=ERROR\r\n[KEY]\r\nKEY=ERROR\r\n", "2000", "1200",
         "18", ""},
        {"error in small letters", "[ZOOM]\r\nSIZE=error\r\n", "2000", "1200", "error", ""},
        {"damaged values come back as stored", "[WIDTH]\r\nSIZE=12x0\r\n[ZOOM]\r\nSIZE=-3\r\n", "12x0", "1200", "-3", ""},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        std::string path = dir.write("Wayquill.ini", c.file);
        std::string key, width, height, zoom;
        // The key comes first in the arguments, although it is the last section in a saved file.
        // All four outputs are strings, so a swapped pair would compile and show up only in these
        // comparisons.
        Cmn_ReadSettings(path, key, width, height, zoom);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(zoom, c.zoom) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
    }
}

TEST(Settings, KeyOf300BytesComesBackAs254) {
    ScratchDir dir;
    std::string key(300, 'x');
    // Index 253 holds the last byte that fits and index 254 the first that is dropped. The two
    // different marks make a cut that is off by one visible at the end of the result.
    key[253] = 'E';
    key[254] = 'F';
    std::string path = dir.write("Wayquill.ini", "[KEY]\r\nKEY=" + key + "\r\n");
    std::string k, w, h, z;
    Cmn_ReadSettings(path, k, w, h, z);
    EXPECT_EQ(k, key.substr(0, 254));
    EXPECT_EQ(k.back(), 'E');
}

TEST(Settings, WriteCreatesFileInOrderAndReadsBack) {
    ScratchDir dir;
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    std::string path = dir.file("conf/brackenfold/Wayquill.ini");
    Cmn_WriteSettings(env, path, "abc", "1200", "900", "07");
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(ReadFile(path), "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=abc\r\n");
    // A second save replaces the values where they stand, so the order of the sections stays. An
    // empty key is written as "KEY=", which wipes the stored "abc" instead of leaving it in place.
    Cmn_WriteSettings(env, path, "", "300", "900", "18");
    EXPECT_EQ(ReadFile(path), "[WIDTH]\r\nSIZE=300\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=18\r\n[KEY]\r\nKEY=\r\n");
    // The starting "junk" proves that reading assigns the key even when the stored one is empty;
    // an output left untouched would still hold it.
    std::string k = "junk", w, h, z;
    Cmn_ReadSettings(path, k, w, h, z);
    EXPECT_EQ(k, "") << "an empty key saved reads back empty";
    EXPECT_EQ(z, "18");
}

TEST(Settings, RefusedWriteShowsOneBoxAndStops) {
    ScratchDir dir;
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    // A key that the file cannot hold: all values go in one replacement, so none is written and
    // the file stays as it was; one box. (Files and folders in the way of the settings are rows
    // of the fault table.)
    std::string path = dir.write("Wayquill.ini", "[WIDTH]\r\nSIZE=100\r\n");
    // The line feed is in the key, the last of the four values. Written one at a time, the width,
    // height and zoom would already be in the file by the time the key was refused.
    Cmn_WriteSettings(env, path, "ab\ncd", "300", "400", "05");
    // An assertion that ends the test, because the lines below index the first box and must not
    // run on an empty list.
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, Cmn_MsgSettingsWriteError);
    EXPECT_EQ(sink.boxes[0].flags, 16);
    EXPECT_EQ(sink.boxes[0].title, Cmn_BoxTitle);
    EXPECT_EQ(ReadFile(path), "[WIDTH]\r\nSIZE=100\r\n");
}

// The settings hold the API key: a file others could read becomes the owner's alone when saved,
// and a settings file that is a link to a dotfiles folder stays a link, its target replaced.
TEST(Settings, SavedForTheOwnerOnlyAndThroughALink) {
    ScratchDir dir;
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    const char* saved = "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=k\r\n";
    const std::string open = dir.write("open.ini", "[WIDTH]\r\nSIZE=100\r\n");
    ::chmod(open.c_str(), 0644);
    Cmn_WriteSettings(env, open, "k", "1200", "900", "07");
    struct stat st {};
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    // The file existed with mode 0644, so saving has to narrow the rights of an existing file as
    // well, not just choose them for a new one.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(open), saved);

    std::filesystem::create_directories(dir.path / "dotfiles");
    const std::string target = dir.write("dotfiles/Wayquill.ini", "[WIDTH]\r\nSIZE=100\r\n");
    const std::string link = dir.file("Wayquill.ini");
    std::filesystem::create_symlink(target, link);
    Cmn_WriteSettings(env, link, "k", "1200", "900", "07");
    // is_symlink looks at the link itself and does not follow it. A save that renamed a new file
    // over the path would leave a regular file here and the old text in the target.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), saved);
    EXPECT_TRUE(sink.boxes.empty());
}

TEST(Settings, TheAnyReceiverSettingFollowsTheFour) {
    ScratchDir dir;
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    const std::string path = dir.file("Wayquill.ini");
    EXPECT_EQ(Cmn_ReadExtraSetting(path, Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "0"), "0") << "no file";
    // The last argument is a list of section, key and value triples, written after the four fixed
    // settings. The section is new to the file, so it lands at the end as [NMEA].
    Cmn_WriteSettings(env, path, "k", "1200", "900", "07", {{Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "1"}});
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(ReadFile(path),
              "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=k\r\n[NMEA]\r\nANY=1\r\n");
    EXPECT_EQ(Cmn_ReadExtraSetting(path, Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "0"), "1");
    Cmn_WriteSettings(env, path, "k", "1200", "900", "07", {{Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "0"}});
    EXPECT_EQ(Cmn_ReadExtraSetting(path, Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "0"), "0");
    // A file of the four alone (saved before the setting existed) reads as off.
    const std::string older = dir.write("older.ini", "[WIDTH]\r\nSIZE=300\r\n[KEY]\r\nKEY=\r\n");
    EXPECT_EQ(Cmn_ReadExtraSetting(older, Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "0"), "0");
    const std::string error = dir.write("error.ini", "[NMEA]\r\nANY=ERROR\r\n");
    // The word ERROR counts as no value here too, just as it does for the four settings, so the
    // caller's fallback "0" comes back.
    EXPECT_EQ(Cmn_ReadExtraSetting(error, Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "0"), "0");

    // A refused write of the four stops before the setting: still one box.
    std::string blocker = dir.write("brackenfold", "not a folder");
    Cmn_WriteSettings(env, blocker + "/Wayquill.ini", "k", "1200", "900", "07", {{Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "1"}});
    // The sink is shared by all the saves of this test and was empty after the first one, so the
    // count also covers the later saves that went through.
    EXPECT_EQ(sink.boxes.size(), 1u);
}

// Stands in for the platform's query with an answer fixed at construction, so both outcomes can be
// tested without a second running process.
struct FakeInstances : Plat_InstanceQuery {
    bool running;
    explicit FakeInstances(bool r) : running(r) {}
    bool anotherInstanceRunning() override { return running; }
};

TEST(SingleInstance, AnswersAndTells) {
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    FakeInstances none(false);
    // True means that the program may go on, and nothing is shown. False means that another
    // instance runs, and the user has then already been told by one box, so the caller need not
    // show its own.
    EXPECT_TRUE(Cmn_CheckSingleInstance(env, none));
    EXPECT_TRUE(sink.boxes.empty());
    FakeInstances other(true);
    EXPECT_FALSE(Cmn_CheckSingleInstance(env, other));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "既に起動されています。");
    EXPECT_EQ(sink.boxes[0].flags, 16);
    // The character between the two words is the ideographic space U+3000, not an ordinary blank;
    // a plain space would fail the comparison.
    EXPECT_EQ(sink.boxes[0].title, "Dunmarrow\u3000発");
}

TEST(StoredIndex, Table) {
    struct Case {
        const char* value;
        // The step between two entries of the list: 100 for the image sizes, 1 for the zoom.
        double divisor;
        int count;
        int expected;
    };
    // The index is value / divisor - 1, rounded with halves going to the even number, and must lie
    // in 0 to count - 1. The subtraction comes before the rounding: 1250 gives 11.5 and so 12,
    // while 1150 gives 10.5 and so 10. At the edges 50 gives -0.5, which rounds to 0, but 49 gives
    // -1 and 2050 gives 20, both out of range. Blanks around the number, a plus sign and an
    // exponent are accepted; thousands commas, full-width digits, infinities and overflow are not.
    const Case cases[] = {
        {"1200", 100, 20, 11}, {"1250", 100, 20, 12}, {"1150", 100, 20, 10}, {"1249", 100, 20, 11},
        {"1251", 100, 20, 12}, {"100", 100, 20, 0},   {"2000", 100, 20, 19}, {"2049", 100, 20, 19},
        {"2050", 100, 20, -7}, {"2051", 100, 20, -7}, {"2100", 100, 20, -7}, {"150", 100, 20, 0},
        {"160", 100, 20, 1},   {"60", 100, 20, 0},    {"50", 100, 20, 0},    {"49", 100, 20, -7},
        {"0", 100, 20, -7},    {"-100", 100, 20, -7}, {"1200.0", 100, 20, 11}, {" 1200 ", 100, 20, 11},
        {"+1200", 100, 20, 11}, {"1.2e3", 100, 20, 11}, {"10", 1, 18, 9},    {"07", 1, 18, 6},
        {"7", 1, 18, 6},       {"18", 1, 18, 17},     {"19", 1, 18, -7},     {"1.5", 1, 18, 0},
        {"2.5", 1, 18, 2},     {"ERROR", 100, 20, -7}, {"", 100, 20, -7},    {"12x0", 100, 20, -7},
        {"inf", 100, 20, -7},  {"nan", 100, 20, -7},  {"1e400", 100, 20, -7}, {"-", 1, 18, -7},
        {"1,200", 100, 20, -7}, {"０７", 1, 18, -7},
    };
    for (const Case& c : cases) {
        // The fallback -7 can never be a valid index, so a refused value cannot be mistaken for a
        // selected entry.
        EXPECT_EQ(Main_StoredIndex(c.value, c.divisor, c.count, -7), c.expected) << "\"" << c.value << "\"";
    }
}

TEST(StoredIndex, SelectionsKeepDefaultsForUnusableValues) {
    // Three ways to be unusable: no number at all, far above the list, and below it, since a zoom
    // of 0 gives index -1. The defaults kept are 1200, 900 and 07, which differ from the fallbacks
    // that Cmn_ReadSettings gives for missing values.
    Main_StoredSelection s = Main_SelectionFromSettings("k", "junk", "99999", "0");
    EXPECT_EQ(Main_SizeEntry(s.Width), "1200");
    EXPECT_EQ(Main_SizeEntry(s.Height), "900");
    EXPECT_EQ(Main_ZoomEntry(s.Zoom), "07");
    EXPECT_EQ(s.Key, "k");
    // Indexes start at 0 while the entries start at 1. Entries are padded to two digits, and the
    // hundredth simply grows to three.
    EXPECT_EQ(Main_ThinEntry(98), "99");
    EXPECT_EQ(Main_ThinEntry(99), "100");
}

TEST(SettingsPath, FollowsXdgConfigHome) {
    // Copied into strings before the first setenv, because the pointer that getenv returns may no
    // longer be valid once the environment changes.
    std::string oldXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    ::setenv("HOME", "/h/me", 1);
    EXPECT_EQ(Plat_SettingsPath("Wayquill.ini"), "/x/conf/brackenfold/Wayquill.ini");
    ::setenv("XDG_CONFIG_HOME", "/x/conf/", 1);
    // A trailing slash in the variable must not double the separator in the path.
    EXPECT_EQ(Plat_SettingsPath("Wayquill.ini"), "/x/conf/brackenfold/Wayquill.ini");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative folder is ignored as if the variable were unset, so the path does not depend on
    // the current directory.
    EXPECT_EQ(Plat_SettingsPath("Wayquill.ini"), "/h/me/.config/brackenfold/Wayquill.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Plat_SettingsPath("Wayquill.ini"), "/h/me/.config/brackenfold/Wayquill.ini");
    // Puts the environment back for the tests that follow; an empty copy means unset. The checks
    // above do not end the test when they fail, so these lines are reached in that case too.
    if (oldXdg.empty()) ::unsetenv("XDG_CONFIG_HOME"); else ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    if (oldHome.empty()) ::unsetenv("HOME"); else ::setenv("HOME", oldHome.c_str(), 1);
}

TEST(CliDefaults, ComeFromTheSettingsFileOnceItExists) {
    ScratchDir dir;
    std::string path = dir.file("Wayquill.ini");
    // No file has been written yet, so these are the program's own defaults and not the fallbacks
    // of a settings file.
    ConversionRequest builtIn = Cli_DefaultRequest(path);
    EXPECT_EQ(builtIn.Width, "1200");
    EXPECT_EQ(builtIn.Height, "900");
    EXPECT_EQ(builtIn.ZoomText, "07");
    EXPECT_EQ(builtIn.Key, "");

    dir.write("Wayquill.ini", "[WIDTH]\r\nSIZE=1250\r\n[HEIGHT]\r\nSIZE=junk\r\n[ZOOM]\r\nSIZE=10\r\n[KEY]\r\nKEY=abc\r\n");
    ConversionRequest stored = Cli_DefaultRequest(path);
    // The stored value goes through the list of sizes: 1250 gives index 12, whose entry is 1300.
    // The unusable height keeps the selection's default 900; it does not become the 1200 used for
    // a missing height.
    EXPECT_EQ(stored.Width, "1300");
    EXPECT_EQ(stored.Height, "900");
    EXPECT_EQ(stored.ZoomText, "10");
    EXPECT_EQ(stored.Key, "abc");
    // The settings file holds no such value, so the built-in default stays.
    EXPECT_EQ(stored.ThinText, "01");

    // Missing values take the settings file's fallbacks, as the window would show them.
    dir.write("Wayquill.ini", "[KEY]\r\nKEY=x\r\n");
    ConversionRequest fallbacks = Cli_DefaultRequest(path);
    // Once a file exists, even one with nothing but a key, the width is 2000 and no longer the
    // 1200 used without a file.
    EXPECT_EQ(fallbacks.Width, "2000");
    EXPECT_EQ(fallbacks.Height, "1200");
    EXPECT_EQ(fallbacks.ZoomText, "18");

    Cli_Options o;
    std::string err;
    // The defaults passed in are the stored ones from above, not the fallbacks, which is why the
    // width below is still 1300.
    ASSERT_TRUE(Cli_Parse({"--zoom", "3", "x.log"}, stored, o, err)) << err;
    EXPECT_EQ(o.Request.ZoomText, "03") << "an option still wins over the settings file";
    EXPECT_EQ(o.Request.Width, "1300");
}

TEST(CliDefaults, TheProgramReadsTheSettingsFolder) {
    ScratchDir dir;
    dir.write("0715.log", "@Sonygps/ver1.0/wgs-84\r\n$GPGGA,053012,3541.2345,N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n");
    std::filesystem::create_directories(dir.path / "conf/brackenfold");
    // The width appears in the file alone, while the height is also given on the command line, so
    // one run shows both where the defaults come from and that an option wins.
    dir.write("conf/brackenfold/Wayquill.ini", "[WIDTH]\r\nSIZE=1250\r\n[HEIGHT]\r\nSIZE=300\r\n[KEY]\r\nKEY=STORED\r\n");
    // The cd makes the relative log name resolve in the scratch folder, where the page is written
    // as well. The variables are set for this one process. The fixed epoch with TZ=UTC is
    // 2009-07-15 01:57:09, which makes the output name below predictable.
    std::string cmd = "cd '" + dir.path.string() + "' && env XDG_CONFIG_HOME='" + dir.file("conf") +
                      "' SOURCE_DATE_EPOCH=1247623029 TZ=UTC '" BRACKENFOLD_CLI_PATH "' --mode 1 --height 400 0715.log"
                      " >/dev/null";
    // Ends the test on a failed run, since there would be no page to look into.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string page = ReadFile(dir.file("20090715015709_20090715015709_0715.log.htm"));
    EXPECT_NE(page.find("width: 1300px; height: 400px"), std::string::npos) << page;
    EXPECT_NE(page.find("key=STORED"), std::string::npos);
}

}  // namespace
