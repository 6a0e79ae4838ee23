// Inputs beyond the reference cases: stray NUL bytes and broken UTF-8 in every field, a 10 MB
// line without a line end, CR-only line ends, UTF-16, empty and very long fields, signs and
// exponents, thousands of blank lines. Each row states the box its rule gives and the files
// left; every drop runs in a child process that must end by itself, within a fixed memory bound.
#include "output/Bas_GoogleEarth.h"
#include "tests/fault_support.h"

namespace fs = std::filesystem;

namespace {

constexpr long kMemoryBoundKb = 64 * 1024;
constexpr std::size_t kTenMb = 10 * 1024 * 1024;
constexpr std::size_t kOneMb = 1024 * 1024;

const std::string kHeader = "@Sonygps/ver1.0/wgs-84\r\n";
const std::vector<std::string> kGga = {"$GPGGA", "053012", "3541.2345", "N", "13945.1234", "E", "1", "05",
                                       "2.3", "50.1", "M", "35.2", "M", "", "0000*7E"};
const std::vector<std::string> kImportFields = {"14:30:12", "35.41.14.07", "139.45.07.40", "17", "/"};
const std::vector<std::string> kExportFields = {"503100000", "128466000", "x"};
const std::string kExportHeader = "経度[世界測地系],緯度[世界測地系]";
const std::vector<std::string> kMarkerValues = {"143012", "35.687242", "139.752056"};

std::string Join(const std::vector<std::string>& fields) {
    std::string s;
    for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "," : "") + fields[i];
    return s;
}
std::vector<std::string> With(std::vector<std::string> fields, std::size_t i, const std::string& poison) {
    fields[i] += poison;
    return fields;
}
std::string Marker(const std::vector<std::string>& v) {
    return "<markers>\r\n  <marker time=\"" + v[0] + "\" lat=\"" + v[1] + "\" lng=\"" + v[2] + "\"/>\r\n</markers>\r\n";
}
std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The files each kind of input leaves, by outcome.
const std::string kLogInter = "20090715015709_a.log.txt";
const std::set<std::string> kLogDone = {"a.log", "20090715015709_20090715015709_a.log.htm",
                                        "20090715015709_20090715015709_a.log.xml",
                                        "20090715015709_20090715015709_a.log.kml"};
const std::set<std::string> kLogNoData = {"a.log", kLogInter, "20090715015709_20090715015709_a.log.xml"};
const std::set<std::string> kTxtDone = {"t.txt", "20090715015709_t.htm", "20090715015709_t.xml", "20090715015709_t.kml"};
const std::set<std::string> kTxtNoData = {"t.txt", "20090715015709_t.xml"};
const std::set<std::string> kCsvDone = {"e.csv", "20090715015709_20090715015709_e.csv.htm",
                                        "20090715015709_20090715015709_e.csv.xml",
                                        "20090715015709_20090715015709_e.csv.kml"};
const std::set<std::string> kMarkerDone = {"m.xml", "m.kml"};

const std::string kDone = "64\t正常に処理が終了しました";
const std::string kNoData = "48\t入力データが存在しません";
const std::string kInvalid9 = "16\tErr番号=9\\nErr内容=入力ファイルのデータが不正です";
const std::string kRejected = "16\tErr番号=999\\nErr内容=入力ファイルのデータが不正です";
std::string Failure(int number, const std::string& text, const std::string& file, int line) {
    return "16\tErr番号=" + std::to_string(number) + "\\nErr内容=" + text + " ({DIR}/" + file + " " +
           std::to_string(line) + "行目)";
}
std::string Mismatch(const std::string& file, int line) { return Failure(13, "型が一致しません。", file, line); }
std::string BadArgument(const std::string& file, int line) {
    return Failure(5, "プロシージャの呼び出し、または引数が不正です。", file, line);
}
std::string PastTheEnd(const std::string& file, int line) {
    return Failure(62, "ファイルにこれ以上データがありません。", file, line);
}

constexpr int kMarkerFile = -1;  // not a drop: the marker file goes to the KML writer

struct BadInput {
    std::string name;
    int mode;
    std::string bytes;
    std::string box;  // empty: no box (the KML writer shows none on success)
    std::set<std::string> left;
};

void PrintTo(const BadInput& row, std::ostream* os) { *os << row.name; }

std::vector<BadInput> Rows() {
    std::vector<BadInput> rows;
    const std::pair<const char*, std::string> poisons[] = {{"nul", std::string(1, '\0')}, {"bad_utf8", "\xFF\xFE\xC3"}};

    // Every field of a GGA line, through the whole chain of mode 1. The unused fields, the
    // hemisphere letters and the minutes and seconds of the time are copied or ignored as
    // they stand; only the two coordinates are read as numbers.
    for (const auto& [pname, poison] : poisons) {
        for (std::size_t i = 0; i < kGga.size(); ++i) {
            std::string box = kDone;
            std::set<std::string> left = kLogDone;
            if (i == 0) box = kNoData, left = kLogNoData;  // no longer "$GPGGA": passed over
            if (i == 2 || i == 4) box = Mismatch("a.log", 2), left = {"a.log"};
            rows.push_back({std::string("gps_") + pname + "_in_field_" + std::to_string(i), 1,
                            kHeader + Join(With(kGga, i, poison)) + "\r\n", box, left});
        }
        rows.push_back({std::string("gps_") + pname + "_in_the_header_beside_the_marks", 1,
                        "@Sonygps" + poison + "/ver1.0/wgs-84\r\n" + Join(kGga) + "\r\n", kDone, kLogDone});
        rows.push_back({std::string("gps_") + pname + "_inside_a_header_mark", 1,
                        "@Sony" + poison + "gps/ver1.0/wgs-84\r\n" + Join(kGga) + "\r\n", kRejected, {"a.log"}});

        // Import text, mode 2: the time keeps only characters 1-2, 4-5 and 7-8; code and mark are
        // stored, never read as numbers.
        for (std::size_t i = 0; i < kImportFields.size(); ++i) {
            const bool coordinate = i == 1 || i == 2;
            rows.push_back({std::string("import_") + pname + "_in_field_" + std::to_string(i + 1), 2,
                            Join(With(kImportFields, i, poison)) + "\r\n", coordinate ? Mismatch("t.txt", 1) : kDone,
                            coordinate ? std::set<std::string>{"t.txt"} : kTxtDone});
        }
        // Export data, mode 3: longitude, latitude, and a field beyond them.
        for (std::size_t i = 0; i < kExportFields.size(); ++i) {
            const bool coordinate = i < 2;
            rows.push_back({std::string("export_") + pname + "_in_field_" + std::to_string(i + 1), 3,
                            kExportHeader + "\r\n" + Join(With(kExportFields, i, poison)) + "\r\n",
                            coordinate ? Mismatch("e.csv", 2) : kDone,
                            coordinate ? std::set<std::string>{"e.csv"} : kCsvDone});
        }
        rows.push_back({std::string("export_") + pname + "_after_the_header", 3,
                        kExportHeader + poison + "\r\n" + Join(kExportFields) + "\r\n", kDone, kCsvDone});
        rows.push_back({std::string("export_") + pname + "_inside_the_header", 3,
                        "経度[世界" + poison + "測地系],緯度[世界測地系]\r\n" + Join(kExportFields) + "\r\n", kRejected,
                        {"e.csv"}});
        // Marker file values reach the KML as text, escaped and cleaned.
        for (std::size_t i = 0; i < kMarkerValues.size(); ++i)
            rows.push_back({std::string("marker_") + pname + "_in_value_" + std::to_string(i + 1), kMarkerFile,
                            Marker(With(kMarkerValues, i, poison)), "", kMarkerDone});
    }

    // One line of 10 MB without a line end.
    rows.push_back({"gps_10mb_line_of_another_sentence", 0, kHeader + "$GPRMC," + std::string(kTenMb, 'x'), kDone,
                    {"a.log", kLogInter}});
    rows.push_back({"gps_10mb_latitude_fraction", 1,
                    kHeader + "$GPGGA,053012,3541." + std::string(kTenMb, '1') + ",N,13945.1234,E,1,05,2.3,50.1,M,35.2,M,,0000*7E",
                    kDone, kLogDone});
    rows.push_back({"import_10mb_mark", 2, Join(kImportFields) + std::string(kTenMb, 'x'), kDone, kTxtDone});
    rows.push_back({"import_10mb_of_digits", 2, std::string(kTenMb, '1'), kRejected, {"t.txt"}});
    rows.push_back({"export_10mb_latitude", 3, kExportHeader + "\r\n503100000," + std::string(kTenMb, '1'),
                    Mismatch("e.csv", 2), {"e.csv"}});
    rows.push_back({"marker_10mb_time", kMarkerFile,
                    "<markers>\r\n  <marker time=\"" + std::string(kTenMb, 'a') + "\" lat=\"1\" lng=\"2\"/>", "", kMarkerDone});

    // CR-only line ends: only LF ends a line, so each file is one line.
    const std::string twoGga = Join(kGga) + "\r" + Join(With(kGga, 1, "")) + "\r";
    rows.push_back({"gps_cr_only_is_a_header_alone", 1, "@Sonygps/ver1.0/wgs-84\r" + twoGga, PastTheEnd("a.log", 2), {"a.log"}});
    rows.push_back({"import_cr_only_is_one_line", 2, Join(kImportFields) + "\r" + Join(kImportFields) + "\r", kDone, kTxtDone});
    rows.push_back({"export_cr_only_is_a_header_alone", 3, kExportHeader + "\r503100000,128466000\r",
                    PastTheEnd("e.csv", 2), {"e.csv"}});

    // UTF-16 (little-endian with a byte-order mark), as some editors save.
    rows.push_back({"gps_utf16", 1, Utf16(kHeader + Join(kGga) + "\r\n"), kRejected, {"a.log"}});
    rows.push_back({"import_utf16", 2, Utf16(Join(kImportFields) + "\r\n"), kRejected, {"t.txt"}});
    rows.push_back({"export_utf16", 3, Utf16("x\r\n503100000,128466000\r\n"), kRejected, {"e.csv"}});

    // Empty fields.
    rows.push_back({"gps_all_fields_empty", 1, kHeader + "$GPGGA,,,,,,,,,,,,,,\r\n", BadArgument("a.log", 2), {"a.log"}});
    rows.push_back({"import_coordinates_empty", 2, "14:30:12,,,,\r\n", BadArgument("t.txt", 1), {"t.txt"}});
    rows.push_back({"export_both_empty", 3, kExportHeader + "\r\n,\r\n", Mismatch("e.csv", 2), {"e.csv"}});
    rows.push_back({"marker_values_empty", kMarkerFile, Marker({"", "", ""}), "", kMarkerDone});

    // Very long fields that are still numbers.
    rows.push_back({"gps_1mb_hour", 1, kHeader + Join(With(kGga, 1, "")).replace(7, 0, std::string(kOneMb, '0')) + "\r\n",
                    kDone, kLogDone});
    rows.push_back({"import_1mb_seconds", 2, "14:30:12,35.41.14." + std::string(kOneMb, '0') + ",139.45.07.40,17,/\r\n",
                    kDone, kTxtDone});
    rows.push_back({"export_1mb_decimals", 3, kExportHeader + "\r\n503100000." + std::string(kOneMb, '0') + ",128466000\r\n",
                    kDone, kCsvDone});

    {
        const std::string huge = "179" + std::string(306, '0');  // near the largest number
        rows.push_back({"import_degrees_and_minutes_beyond_any_number", 2,
                        "14:30:12," + huge + "." + huge + ".00.00,139.45.07.40,17,/\r\n", Mismatch("t.txt", 1), {"t.txt"}});
    }

    // Signs and exponents: a sign is part of a decimal number, an exponent is not.
    rows.push_back({"gps_latitude_with_exponent", 1, kHeader + Join(With(kGga, 2, "e2")) + "\r\n", Mismatch("a.log", 2), {"a.log"}});
    {
        auto f = kGga;
        f[2] = "+3541.2345";
        f[4] = "-13945.1234";
        rows.push_back({"gps_signed_coordinates", 1, kHeader + Join(f) + "\r\n", kDone, kLogDone});
        f = kGga;
        f[1] = "+53012";
        rows.push_back({"gps_signed_time", 1, kHeader + Join(f) + "\r\n", Mismatch("a.log", 2), {"a.log"}});
    }
    rows.push_back({"import_signed_degrees", 2, "14:30:12,+35.41.14.07,-139.45.07.40,17,/\r\n", kDone, kTxtDone});
    rows.push_back({"import_exponent_in_minutes", 2, "14:30:12,3.5e1.41.14.07,139.45.07.40,17,/\r\n", Mismatch("t.txt", 1), {"t.txt"}});
    rows.push_back({"export_exponents", 3, kExportHeader + "\r\n5.031e8,1.28466e8\r\n", Mismatch("e.csv", 2), {"e.csv"}});
    rows.push_back({"export_signed", 3, kExportHeader + "\r\n+503100000,-128466000\r\n", kDone, kCsvDone});
    rows.push_back({"marker_exponent", kMarkerFile, Marker({"143012", "3.5e1", "-1.4e2"}), "", kMarkerDone});

    // Thousands of blank lines.
    rows.push_back({"gps_blank_lines", 1, kHeader + Repeat("\r\n", 5000), kInvalid9, {"a.log"}});
    rows.push_back({"import_only_blank_lines", 2, Repeat("\r\n", 5000) + Repeat("    \r\n", 5000), kNoData, kTxtNoData});
    rows.push_back({"import_one_line_among_blank_lines", 2,
                    Repeat("\r\n", 5000) + Join(kImportFields) + "\r\n" + Repeat("  \n", 5000), kDone, kTxtDone});
    rows.push_back({"export_blank_lines", 3, kExportHeader + "\r\n" + Repeat("\r\n", 5000), kInvalid9, {"e.csv"}});
    rows.push_back({"marker_blank_lines", kMarkerFile, Repeat("\r\n", 5000), "", kMarkerDone});
    return rows;
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, TheRulesMessageAndNothingLost) {
    const BadInput& row = GetParam();
    ScratchDir dir;
    std::string name;
    switch (row.mode) {
    case kMarkerFile: name = "m.xml"; break;
    case 0: case 1: name = "a.log"; break;
    case 2: name = "t.txt"; break;
    default: name = "e.csv"; break;
    }
    const std::string input = dir.write(name, row.bytes);
    ChildRun run = RunInChild(
        [&](RecordingSink& sink) {
            FixedClock clock;
            Cmn_Env env{sink, clock};
            if (row.mode == kMarkerFile) {
                (void)GoogleEarth_Convert(env, input, true, true, true, "7");
                return;
            }
            ConversionRequest r;
            r.DroppedFiles = {input};
            r.Mode = static_cast<ConversionMode>(row.mode);
            r.Iti = "1";
            Main_DispatchDrop(env, r);
        },
        dir.path.string(), false, 60);
    ASSERT_TRUE(run.exitedCleanly) << run.how;

    std::vector<std::string> want;
    if (!row.box.empty()) want.push_back(row.box);
    EXPECT_EQ(run.boxes, want);
    EXPECT_EQ(Entries(dir.path), row.left);
    EXPECT_EQ(ReadFile(input), row.bytes) << "the input changed";
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers keep freed memory aside, so the bound holds for the plain build only.
    EXPECT_LT(run.peakGrowthKb, kMemoryBoundKb) << "kB beyond the start";
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputs, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<BadInput>& p) { return p.param.name; });

}  // namespace
