// Faults of the surroundings, on real files: a folder where an output belongs, a read-only
// folder, an unreadable input, an input that vanishes after the existence test, a disk that fills
// up in each phase, and settings that cannot be saved. Each row states the one box shown and every
// entry left in the folder.
#include "common/Cmn_Settings.h"
#include "output/Bas_GoogleEarth.h"
#include "platform/Plat_LineWriter.h"
#include "tests/fault_support.h"

namespace fs = std::filesystem;

namespace {

// Twenty points: large enough that each phase writes more than the one before it.
std::string Log20() {
    std::string s = "@Sonygps/ver1.0/wgs-84\r\n";
    char line[128];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(line, sizeof line, "$GPGGA,0530%02d,3541.%04d,N,13945.%04d,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n",
                      i, 2345 + i * 37, 1234 + i * 53);
        s += line;
    }
    return s;
}
// The same twenty fixes as another receiver writes them: $GNGGA without a checksum, south and
// west, each after a line without a fix.
std::string AnyLog20() {
    std::string s;
    char line[160];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(line, sizeof line,
                      "$GPGGA,0530%02d.500,,,,,0,00,,,M,0.0,M,,0000\r\n"
                      "$GNGGA,0530%02d,3541.%04d,S,13945.%04d,W,1,05,2.3,50.1,M,35.2,M,,0000\r\n",
                      i, i, 2345 + i * 37, 1234 + i * 53);
        s += line;
    }
    return s;
}
std::string Import20() {
    std::string s;
    char line[128];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(line, sizeof line, "14:30:%02d,35.41.%02d.07,139.45.%02d.40,17,/\r\n", i, 10 + i, 30 + i);
        s += line;
    }
    return s;
}
std::string Export20() {
    std::string s = "経度[世界測地系],緯度[世界測地系]\r\n";
    for (int i = 0; i < 20; ++i) s += std::to_string(503100000 + i * 1000) + "," + std::to_string(128466000 + i * 700) + "\r\n";
    return s;
}

// The names the fixed clock gives to the files of each input.
const std::string kLogInter = "20090715015709_a.log.txt";
const std::string kLogPage = "20090715015709_20090715015709_a.log.htm";
const std::string kLogMarker = "20090715015709_20090715015709_a.log.xml";
const std::string kLogKml = "20090715015709_20090715015709_a.log.kml";
const std::string kTxtPage = "20090715015709_t.htm";
const std::string kTxtMarker = "20090715015709_t.xml";
const std::string kTxtKml = "20090715015709_t.kml";
const std::string kCsvInter = "20090715015709_e.csv.txt";
const std::string kCsvMarker = "20090715015709_20090715015709_e.csv.xml";
const std::string kCsvPage = "20090715015709_20090715015709_e.csv.htm";
const std::string kCsvKml = "20090715015709_20090715015709_e.csv.kml";
const std::string kLogGpx = "20090715015709_20090715015709_a.log.gpx";
const std::string kTxtGpx = "20090715015709_t.gpx";
const std::string kCsvGpx = "20090715015709_20090715015709_e.csv.gpx";

const char* kFiller = "filler.bin";

std::string Report(int number, const std::string& description, const std::string& file) {
    return "16\tErr番号=" + std::to_string(number) + "\\nErr内容=" + description + " ({DIR}/" + file + ")";
}
std::string FolderInTheWay(const std::string& name) { return Report(75, "パス名が無効です。", name); }
std::string Denied(const std::string& name) { return Report(70, "書き込みできません。アクセスが拒否されました。", name); }
std::string NotFound(const std::string& name) { return Report(53, "ファイルが見つかりません。", name); }
std::string DiskFull(const std::string& name) { return Report(61, "ディスクの空き容量が不足しています。", name); }

enum class Fault { FolderAt, ReadOnlyFolder, UnreadableInput, VanishingInput, DiskFull };

struct FaultRow {
    const char* name;
    int mode;
    Fault fault;
    std::string folderAt;     // FolderAt: the output name taken by a folder
    std::uint64_t freePages;  // DiskFull on a small tmpfs: pages left free for the drop
    std::int64_t freeBytes;   // DiskFull without one: bytes each file may take
    std::string box;
    std::set<std::string> left;   // the visible entries left
    std::set<std::string> temps;  // the hidden temporary files left: none, in every row
    bool leafletAndGpx = false;  // the drop asks for the Leaflet page and a GPX file
    bool anyNmea = false;        // the log is read as any receiver's (AnyLog20)
};

const FaultRow kFaultRows[] = {
    // Mode 0: the GPS log's import text is the only output.
    {"mode0_output_name_is_a_folder", 0, Fault::FolderAt, kLogInter, 0, 0, FolderInTheWay(kLogInter), {"a.log", kLogInter + "/"}, {}},
    {"mode0_read_only_folder", 0, Fault::ReadOnlyFolder, "", 0, 0, Denied(kLogInter), {"a.log"}, {}},
    {"mode0_unreadable_input", 0, Fault::UnreadableInput, "", 0, 0, Denied("a.log"), {"a.log"}, {}},
    {"mode0_input_vanishes", 0, Fault::VanishingInput, "", 0, 0, NotFound("a.log"), {}, {}},
    {"mode0_disk_full", 0, Fault::DiskFull, "", 0, 100, DiskFull(kLogInter), {"a.log"}, {}},
    // Mode 1: a later step that fails leaves the intermediate and every finished output.
    {"mode1_output_name_is_a_folder", 1, Fault::FolderAt, kLogInter, 0, 0, FolderInTheWay(kLogInter), {"a.log", kLogInter + "/"}, {}},
    {"mode1_marker_name_is_a_folder", 1, Fault::FolderAt, kLogMarker, 0, 0, FolderInTheWay(kLogMarker), {"a.log", kLogInter, kLogMarker + "/"}, {}},
    {"mode1_page_name_is_a_folder", 1, Fault::FolderAt, kLogPage, 0, 0, FolderInTheWay(kLogPage), {"a.log", kLogInter, kLogMarker, kLogPage + "/"}, {}},
    {"mode1_kml_name_is_a_folder", 1, Fault::FolderAt, kLogKml, 0, 0, FolderInTheWay(kLogKml), {"a.log", kLogInter, kLogMarker, kLogPage, kLogKml + "/"}, {}},
    {"mode1_read_only_folder", 1, Fault::ReadOnlyFolder, "", 0, 0, Denied(kLogInter), {"a.log"}, {}},
    {"mode1_disk_full_in_the_import_text", 1, Fault::DiskFull, "", 0, 100, DiskFull(kLogInter), {"a.log"}, {}},
    {"mode1_disk_full_in_the_marker_file", 1, Fault::DiskFull, "", 1, 1000, DiskFull(kLogMarker), {"a.log", kLogInter}, {}},
    {"mode1_disk_full_in_the_page", 1, Fault::DiskFull, "", 2, 2000, DiskFull(kLogPage), {"a.log", kLogInter, kLogMarker}, {}},
    {"mode1_disk_full_in_the_kml", 1, Fault::DiskFull, "", 3, 5000, DiskFull(kLogKml), {"a.log", kLogInter, kLogMarker, kLogPage}, {}},
    // Mode 2: the dropped import text is read by the marker phase.
    {"mode2_marker_name_is_a_folder", 2, Fault::FolderAt, kTxtMarker, 0, 0, FolderInTheWay(kTxtMarker), {"t.txt", kTxtMarker + "/"}, {}},
    {"mode2_page_name_is_a_folder", 2, Fault::FolderAt, kTxtPage, 0, 0, FolderInTheWay(kTxtPage), {"t.txt", kTxtMarker, kTxtPage + "/"}, {}},
    {"mode2_kml_name_is_a_folder", 2, Fault::FolderAt, kTxtKml, 0, 0, FolderInTheWay(kTxtKml), {"t.txt", kTxtMarker, kTxtPage, kTxtKml + "/"}, {}},
    {"mode2_read_only_folder", 2, Fault::ReadOnlyFolder, "", 0, 0, Denied(kTxtMarker), {"t.txt"}, {}},
    {"mode2_unreadable_input", 2, Fault::UnreadableInput, "", 0, 0, Denied("t.txt"), {"t.txt"}, {}},
    {"mode2_input_vanishes", 2, Fault::VanishingInput, "", 0, 0, NotFound("t.txt"), {}, {}},
    {"mode2_disk_full_in_the_marker_file", 2, Fault::DiskFull, "", 0, 1000, DiskFull(kTxtMarker), {"t.txt"}, {}},
    {"mode2_disk_full_in_the_page", 2, Fault::DiskFull, "", 1, 2000, DiskFull(kTxtPage), {"t.txt", kTxtMarker}, {}},
    {"mode2_disk_full_in_the_kml", 2, Fault::DiskFull, "", 2, 5000, DiskFull(kTxtKml), {"t.txt", kTxtMarker, kTxtPage}, {}},
    // Mode 3: the export reader writes the intermediate.
    {"mode3_output_name_is_a_folder", 3, Fault::FolderAt, kCsvInter, 0, 0, FolderInTheWay(kCsvInter), {"e.csv", kCsvInter + "/"}, {}},
    {"mode3_read_only_folder", 3, Fault::ReadOnlyFolder, "", 0, 0, Denied(kCsvInter), {"e.csv"}, {}},
    {"mode3_unreadable_input", 3, Fault::UnreadableInput, "", 0, 0, Denied("e.csv"), {"e.csv"}, {}},
    {"mode3_input_vanishes", 3, Fault::VanishingInput, "", 0, 0, NotFound("e.csv"), {}, {}},
    {"mode3_disk_full_in_the_import_text", 3, Fault::DiskFull, "", 0, 100, DiskFull(kCsvInter), {"e.csv"}, {}},
    {"mode3_disk_full_in_the_marker_file", 3, Fault::DiskFull, "", 1, 1000, DiskFull(kCsvMarker), {"e.csv", kCsvInter}, {}},
    {"mode3_disk_full_in_the_page", 3, Fault::DiskFull, "", 2, 2000, DiskFull(kCsvPage), {"e.csv", kCsvInter, kCsvMarker}, {}},
    {"mode3_disk_full_in_the_kml", 3, Fault::DiskFull, "", 3, 5000, DiskFull(kCsvKml), {"e.csv", kCsvInter, kCsvMarker, kCsvPage}, {}},
    // The Leaflet page and the GPX file: a failed step loses its own file only.
    {"mode1_leaflet_page_name_is_a_folder", 1, Fault::FolderAt, kLogPage, 0, 0, FolderInTheWay(kLogPage), {"a.log", kLogInter, kLogMarker, kLogPage + "/"}, {}, true},
    {"mode1_gpx_name_is_a_folder", 1, Fault::FolderAt, kLogGpx, 0, 0, FolderInTheWay(kLogGpx), {"a.log", kLogInter, kLogMarker, kLogPage, kLogKml, kLogGpx + "/"}, {}, true},
    {"mode2_gpx_name_is_a_folder", 2, Fault::FolderAt, kTxtGpx, 0, 0, FolderInTheWay(kTxtGpx), {"t.txt", kTxtMarker, kTxtPage, kTxtKml, kTxtGpx + "/"}, {}, true},
    {"mode2_disk_full_in_the_leaflet_page", 2, Fault::DiskFull, "", 1, 2000, DiskFull(kTxtPage), {"t.txt", kTxtMarker}, {}, true},
    {"mode3_gpx_name_is_a_folder", 3, Fault::FolderAt, kCsvGpx, 0, 0, FolderInTheWay(kCsvGpx), {"e.csv", kCsvInter, kCsvMarker, kCsvPage, kCsvKml, kCsvGpx + "/"}, {}, true},
    // A log of any receiver: the faults of the files are told as without the option.
    {"mode0_any_receiver_output_name_is_a_folder", 0, Fault::FolderAt, kLogInter, 0, 0, FolderInTheWay(kLogInter), {"a.log", kLogInter + "/"}, {}, false, true},
    {"mode0_any_receiver_unreadable_input", 0, Fault::UnreadableInput, "", 0, 0, Denied("a.log"), {"a.log"}, {}, false, true},
    {"mode0_any_receiver_input_vanishes", 0, Fault::VanishingInput, "", 0, 0, NotFound("a.log"), {}, {}, false, true},
    {"mode0_any_receiver_disk_full", 0, Fault::DiskFull, "", 0, 100, DiskFull(kLogInter), {"a.log"}, {}, false, true},
    {"mode1_any_receiver_disk_full_in_the_marker_file", 1, Fault::DiskFull, "", 1, 1000, DiskFull(kLogMarker), {"a.log", kLogInter}, {}, false, true},
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

// A clock that removes the dropped file when the converter asks it the time: after the
// existence test, before the input is opened.
struct VanishingClock : Plat_Clock {
    std::string victim;
    Plat_DateTime now() override {
        ::unlink(victim.c_str());
        return {"20090715", "015709"};
    }
};

class Faults : public ::testing::TestWithParam<FaultRow> {};

TEST_P(Faults, OneBoxAndOnlyTheFilesItsRuleKeeps) {
    const FaultRow& row = GetParam();
    ScratchDir scratch;
    const fs::path work = scratch.path / "drop";
    // A small tmpfs of its own fills up for real and can be made read-only even for root.
    std::optional<SmallDisk> disk;
    if (row.fault == Fault::DiskFull || (row.fault == Fault::ReadOnlyFolder && RunningAsRoot())) {
        disk.emplace(work);
        if (!disk->mounted()) disk.reset();
    }
    fs::create_directories(work);

    std::string inputName, bytes;
    switch (row.mode) {
    case 0: case 1: inputName = "a.log"; bytes = row.anyNmea ? AnyLog20() : Log20(); break;
    case 2: inputName = "t.txt"; bytes = Import20(); break;
    default: inputName = "e.csv"; bytes = Export20(); break;
    }
    const std::string input = (work / inputName).string();
    std::ofstream(input, std::ios::binary) << bytes;

    bool unprivileged = false;
    switch (row.fault) {
    case Fault::FolderAt: fs::create_directory(work / row.folderAt); break;
    case Fault::ReadOnlyFolder:
        if (disk) {
            ASSERT_TRUE(disk->remountReadOnly());
        } else {
            // Without a read-only mount the folder's bits do it, for a user that is not root.
            fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            unprivileged = true;
        }
        break;
    case Fault::UnreadableInput:
        fs::permissions(work, fs::perms::all);
        fs::permissions(input, fs::perms::none);
        unprivileged = true;  // root reads any file
        break;
    case Fault::VanishingInput: break;
    case Fault::DiskFull:
        if (disk) {
            ASSERT_TRUE(disk->leaveFree(row.freePages, kFiller));
        }
        break;
    }

    if (unprivileged && RunningAsRoot() && !OthersCanReach(work))
        GTEST_SKIP() << "the drop runs as nobody, who cannot reach " << work << " (set TMPDIR to a folder others can pass)";
    const bool limitBytes = row.fault == Fault::DiskFull && !disk;
    ChildRun run = RunInChild(
        [&](RecordingSink& sink) {
            if (limitBytes) Plat_LineWriter::setFailAfterBytes(row.freeBytes);
            FixedClock fixed;
            VanishingClock vanishing;
            vanishing.victim = input;
            Cmn_Env env{sink, row.fault == Fault::VanishingInput ? static_cast<Plat_Clock&>(vanishing) : fixed};
            ConversionRequest r;
            r.DroppedFiles = {input};
            r.Mode = static_cast<ConversionMode>(row.mode);
            r.AnyNmea = row.anyNmea;
            if (row.leafletAndGpx) {
                r.PageStyle = StoG_PageStyle::Leaflet;
                r.WriteGpx = true;
            }
            Main_DispatchDrop(env, r);
        },
        work.string(), unprivileged);
    ASSERT_TRUE(run.exitedCleanly) << run.how;

    EXPECT_EQ(run.boxes, std::vector<std::string>{row.box}) << (disk ? "on a small tmpfs" : "with a writer limit");
    std::set<std::string> left = Entries(work), temps;
    for (auto it = left.begin(); it != left.end();)
        if (it->front() == '.') {
            temps.insert(*it);
            it = left.erase(it);
        } else {
            ++it;
        }
    EXPECT_EQ(temps, row.temps) << "temporary files left";
    left.erase(kFiller);
    EXPECT_EQ(left, row.left);
    // A marker file that stays is the complete one: its step ended before the failure.
    for (const std::string& name : left) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
        const std::string marker = ReadFile((work / name).string());
        EXPECT_EQ(marker.rfind("<markers>\r\n", 0), 0u) << name;
        EXPECT_TRUE(marker.ends_with("\r\n</markers>\r\n")) << name;
        std::size_t points = 0;
        for (std::size_t at = marker.find("  <marker "); at != std::string::npos; at = marker.find("  <marker ", at + 1)) ++points;
        EXPECT_EQ(points, 20u) << name;
    }
    if (row.left.count(inputName)) {
        std::error_code ec;  // the unreadable input is made readable again to compare it
        fs::permissions(input, fs::perms::owner_read, fs::perm_options::add, ec);
        EXPECT_EQ(ReadFile(input), bytes) << "the input changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Faults, ::testing::ValuesIn(kFaultRows),
                         [](const ::testing::TestParamInfo<FaultRow>& p) { return std::string(p.param.name); });

// Empty pieces, also views without any data behind them, write nothing and are no fault (the
// sanitizer build checks what the copy is given).
TEST(LineWriter, EmptyPiecesWriteNothing) {
    ScratchDir dir;
    const std::string path = dir.file("out.txt");
    Plat_LineWriter out(path);
    out.writeLine(std::string_view(), "a", std::string_view(), std::string());
    out.write(std::string_view());
    out.writeLine(std::string_view());
    out.close();
    EXPECT_EQ(ReadFile(path), "a\r\n\r\n");
}

// The KML writer given a marker file it cannot use: the box, and no KML file left beside the
// marker file, which stays as it was.
struct KmlRow {
    const char* name;
    std::string marker;  // bytes of the marker file; empty: there is none
    bool markerIsFolder;
    std::int64_t freeBytes;
    std::string box;
};

const std::string kMarker3 =
    "<markers>\r\n"
    "  <marker time=\"143012\" lat=\"35.687242\" lng=\"139.752056\"/>\r\n"
    "  <marker time=\"143013\" lat=\"35.687409\" lng=\"139.752222\"/>\r\n"
    "  <marker time=\"143014\" lat=\"35.687575\" lng=\"139.752389\"/>\r\n"
    "</markers>\r\n";

const KmlRow kKmlRows[] = {
    {"marker_file_missing", "", false, -1, NotFound("m.xml")},
    {"marker_path_is_a_folder", "", true, -1, Report(75, "パス名が無効です。", "m.xml")},
    {"quotes_give_a_negative_length", "<markers>\r\n  <marker time=\"1\" lat=\"2/>\r\n</markers>\r\n", false, -1,
     "16\tErr番号=5\\nErr内容=プロシージャの呼び出し、または引数が不正です。 ({DIR}/m.xml 2行目)"},
    {"disk_full_in_the_header", kMarker3, false, 100, DiskFull("m.kml")},
    {"disk_full_in_the_body", kMarker3, false, 1500, DiskFull("m.kml")},
};

void PrintTo(const KmlRow& row, std::ostream* os) { *os << row.name; }

class KmlFaults : public ::testing::TestWithParam<KmlRow> {};

TEST_P(KmlFaults, TheKmlFileIsRemovedAndTheMarkerFileKept) {
    const KmlRow& row = GetParam();
    ScratchDir dir;
    const std::string marker = dir.file("m.xml");
    if (row.markerIsFolder) fs::create_directory(marker);
    else if (!row.marker.empty()) dir.write("m.xml", row.marker);
    ChildRun run = RunInChild(
        [&](RecordingSink& sink) {
            Plat_LineWriter::setFailAfterBytes(row.freeBytes);
            FixedClock clock;
            Cmn_Env env{sink, clock};
            (void)GoogleEarth_Convert(env, marker, true, true, true, "7");
        },
        dir.path.string(), false);
    ASSERT_TRUE(run.exitedCleanly) << run.how;
    EXPECT_EQ(run.boxes, std::vector<std::string>{row.box});
    std::set<std::string> want;
    if (row.markerIsFolder) want.insert("m.xml/");
    else if (!row.marker.empty()) want.insert("m.xml");
    EXPECT_EQ(Entries(dir.path), want);
    if (!row.marker.empty()) {
        EXPECT_EQ(ReadFile(marker), row.marker);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KmlFaults, ::testing::ValuesIn(kKmlRows),
                         [](const ::testing::TestParamInfo<KmlRow>& p) { return std::string(p.param.name); });

// Saving the settings where they cannot go: one box "設定ファイル出力エラー" after the first refused
// write, and nothing changed after it.
enum class SettingsFault { ReadOnlyFile, ReadOnlyFolder, ReadOnlyFolderWritableFile, PathIsAFolder, FolderIsAFile };

struct SettingsRow {
    const char* name;
    SettingsFault fault;
    const char* before;  // the settings file before the save; nullptr: there is none
    std::string box;     // empty: saved without a box
    const char* after;   // the settings file after the save; nullptr: there is none
};

const char* kOldSettings = "[WIDTH]\r\nSIZE=100\r\n";
const std::string kSettingsError = "16\t設定ファイル出力エラー";

const SettingsRow kSettingsRows[] = {
    {"read_only_file", SettingsFault::ReadOnlyFile, kOldSettings, kSettingsError, kOldSettings},
    {"read_only_folder_without_a_file", SettingsFault::ReadOnlyFolder, nullptr, kSettingsError, nullptr},
    {"read_only_folder_with_a_file_that_is_not", SettingsFault::ReadOnlyFolderWritableFile, kOldSettings, "",
     "[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=k\r\n"},
    {"settings_name_is_a_folder", SettingsFault::PathIsAFolder, nullptr, kSettingsError, nullptr},
    {"settings_folder_is_a_file", SettingsFault::FolderIsAFile, nullptr, kSettingsError, nullptr},
};

void PrintTo(const SettingsRow& row, std::ostream* os) { *os << row.name; }

class SettingsFaults : public ::testing::TestWithParam<SettingsRow> {};

TEST_P(SettingsFaults, OneBoxAndNothingChanged) {
    const SettingsRow& row = GetParam();
    ScratchDir scratch;
    const fs::path folder = scratch.path / "brackenfold";
    const char* kNotAFolder = "not a folder";
    // Root writes through permission bits; a read-only tmpfs stops it where the row allows one.
    std::optional<SmallDisk> disk;
    const bool wholeFolderReadOnly = row.fault == SettingsFault::ReadOnlyFile || row.fault == SettingsFault::ReadOnlyFolder;
    if (wholeFolderReadOnly && RunningAsRoot()) {
        disk.emplace(folder);
        if (!disk->mounted()) disk.reset();
    }
    if (row.fault == SettingsFault::FolderIsAFile) std::ofstream(folder, std::ios::binary) << kNotAFolder;
    else fs::create_directories(folder);
    const std::string path = (folder / "Wayquill.ini").string();
    if (row.before) std::ofstream(path, std::ios::binary) << row.before;

    bool unprivileged = false;
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto passable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    switch (row.fault) {
    case SettingsFault::ReadOnlyFile:
    case SettingsFault::ReadOnlyFolder:
        if (disk) {
            ASSERT_TRUE(disk->remountReadOnly());
        } else {
            if (row.before) fs::permissions(path, readOnly);
            fs::permissions(folder, row.fault == SettingsFault::ReadOnlyFolder ? readOnly | passable : fs::perms::all);
            unprivileged = true;
        }
        break;
    case SettingsFault::ReadOnlyFolderWritableFile:
        fs::permissions(path, fs::perms::all);
        fs::permissions(folder, readOnly | passable);
        unprivileged = true;
        break;
    case SettingsFault::PathIsAFolder: fs::create_directory(path); break;
    case SettingsFault::FolderIsAFile: break;
    }
    if (unprivileged && RunningAsRoot() && !OthersCanReach(folder))
        GTEST_SKIP() << "the save runs as nobody, who cannot reach " << folder;

    ChildRun run = RunInChild(
        [&](RecordingSink& sink) {
            FixedClock clock;
            Cmn_Env env{sink, clock};
            Cmn_WriteSettings(env, path, "k", "1200", "900", "07");
        },
        scratch.path.string(), unprivileged);
    ASSERT_TRUE(run.exitedCleanly) << run.how;
    std::vector<std::string> want;
    if (!row.box.empty()) want.push_back(row.box);
    EXPECT_EQ(run.boxes, want);
    if (row.fault == SettingsFault::FolderIsAFile) {
        EXPECT_EQ(ReadFile(folder.string()), kNotAFolder);
        EXPECT_EQ(Entries(scratch.path), std::set<std::string>{"brackenfold"});
    } else if (row.fault == SettingsFault::PathIsAFolder) {
        EXPECT_EQ(Entries(folder), std::set<std::string>{"Wayquill.ini/"});
        EXPECT_TRUE(Entries(path).empty());
    } else if (row.after) {
        EXPECT_EQ(Entries(folder), std::set<std::string>{"Wayquill.ini"});
        EXPECT_EQ(ReadFile(path), row.after);
    } else {
        EXPECT_TRUE(Entries(folder).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsFaults, ::testing::ValuesIn(kSettingsRows),
                         [](const ::testing::TestParamInfo<SettingsRow>& p) { return std::string(p.param.name); });

}  // namespace
