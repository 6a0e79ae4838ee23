// Number pictures, number reading and escaping: the rules every output line depends on.
#include "common/Cmn_Text.h"
#include "common/Bas_Cmn.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

TEST(NumberPictures, Deg6DropsTheLeadingZeroAndRoundsToSixDecimals) {
    struct Case { double value; const char* text; } cases[] = {
        {35.6872416, "35.687242"}, {139.7, "139.700000"}, {0.5, ".500000"}, {0, ".000000"},
        {-0.5, "-.500000"}, {-35.25, "-35.250000"}, {0.99999996, "1.000000"}, {123456.0, "123456.000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_PictureDeg6(c.value), c.text) << c.value;
}

TEST(NumberPictures, TwoIntegerDigitsAndTwoDecimals) {
    struct Case { double value; const char* text; } cases[] = {
        {14.07, "14.07"}, {6.0, "06.00"}, {0, "00.00"}, {59.997, "60.00"}, {7.404, "07.40"}, {123.456, "123.46"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_Picture00_00(c.value), c.text) << c.value;
    EXPECT_EQ(Cmn_Picture00(5), "05");
    EXPECT_EQ(Cmn_Picture00(139), "139");
    EXPECT_EQ(Cmn_Picture00(-1), "-01");
}

TEST(NumberPictures, PlainNumberHasNoExponentOrPoint) {
    EXPECT_EQ(Cmn_PlainNumber(7000), "7000");
    EXPECT_EQ(Cmn_PlainNumber(270000), "270000");
    EXPECT_EQ(Cmn_PlainNumber(1500), "1500");
}

TEST(DecimalReading, AcceptsPlainDecimalsOnly) {
    struct Case { const char* text; bool ok; double value; } cases[] = {
        {"41", true, 41}, {"14.07", true, 14.07}, {"-35", true, -35}, {"+5", true, 5}, {".5", true, 0.5},
        {"5.", true, 5}, {"503100000.0", true, 503100000}, {"", false, 0}, {"-", false, 0}, {".", false, 0},
        {"1e5", false, 0}, {" 5", false, 0}, {"5 ", false, 0}, {"0x10", false, 0}, {"14.07.1", false, 0},
        {"nan", false, 0}, {"inf", false, 0}, {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        double v = -999;
        EXPECT_EQ(Cmn_ParseDecimal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Split, EmptyTextHasNoFieldAndEmptyFieldsCount) {
    std::vector<std::string_view> f;
    Cmn_Split("", ',', f);
    EXPECT_TRUE(f.empty());
    Cmn_Split("abc", ',', f);
    EXPECT_EQ(f.size(), 1u);
    Cmn_Split("a,,b,", ',', f);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(f[3], "");
}

TEST(Escaping, XmlTextEscapesSpecialsAndReplacesWhatXmlCannotHold) {
    struct Case { std::string in, out; } cases[] = {
        {"track_01-a.b c.log", "track_01-a.b c.log"},
        {"日本語のログ.log", "日本語のログ.log"},
        {"R&D <1> \"q\"", "R&amp;D &lt;1&gt; &quot;q&quot;"},
        {std::string("a\xff" "b"), "a\xEF\xBF\xBD" "b"},
        {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate
        {"tab\tok", "tab\tok"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_XmlText(c.in), c.out) << c.in;
    EXPECT_EQ(Cmn_XmlUnescape("R&amp;D &lt;&gt;&quot;&apos;&amp;amp; &x;"), "R&D <>\"'&amp; &x;");
}

TEST(Escaping, CdataCannotBeEnded) {
    EXPECT_EQ(Cmn_CdataText("a]]>b"), "a]]]]><![CDATA[>b");
    EXPECT_EQ(Cmn_CdataText("<b>&"), "<b>&");
}

TEST(Escaping, ScriptAddressIsFetchedAsExactlyTheFile) {
    struct Case { std::string in, out; } cases[] = {
        {"20090715015709_0715.log.xml", "20090715015709_0715.log.xml"},
        {"my track 日本.xml", "my track 日本.xml"},
        {"a#b%c?d.xml", "a%23b%25c%3Fd.xml"},
        {"q\"s'<x>&\\.xml", "q%22s%27%3Cx%3E%26%5C.xml"},
        {"]]>.xml", "]]%3E.xml"},
        {"line\nbreak.xml", "line%0Abreak.xml"},
        {std::string("bad\xff.xml"), "bad%FF.xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_ScriptUrlText(c.in), c.out) << c.in;
}

TEST(ErrorReport, TwoLabelledLinesWithNothingTrimmed) {
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    Cmn_ShowError(env, "", "");
    Cmn_ShowError(env, "999", "入力ファイルのデータが不正です");
    Cmn_ShowError(env, "5", "two\r\nlines");
    ASSERT_EQ(sink.boxes.size(), 3u);
    EXPECT_EQ(sink.boxes[0].text, "Err番号=\r\nErr内容=");
    EXPECT_EQ(sink.boxes[1].text, "Err番号=999\r\nErr内容=入力ファイルのデータが不正です");
    EXPECT_EQ(sink.boxes[2].text, "Err番号=5\r\nErr内容=two\r\nlines");
    for (const auto& b : sink.boxes) {
        EXPECT_EQ(b.flags, 16);
        EXPECT_EQ(b.title, "Dunmarrow\xE3\x80\x80発");
    }
}

TEST(FileHelpers, ExistenceIsForFilesAndDeletionNeverFails) {
    ScratchDir dir;
    std::string f = dir.write("a.txt", "x");
    std::filesystem::create_directory(dir.path / "folder");
    EXPECT_TRUE(Cmn_FileExists(f));
    EXPECT_FALSE(Cmn_FileExists(dir.file("folder")));
    EXPECT_FALSE(Cmn_FileExists(dir.file("missing")));
    EXPECT_FALSE(Cmn_FileExists(""));
    Cmn_DeleteFile(dir.file("missing"));
    Cmn_DeleteFile(dir.file("folder"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "folder"));
    Cmn_DeleteFile(f);
    EXPECT_FALSE(Cmn_FileExists(f));
}

TEST(FailureNumbers, FileAccessGetsFixedNumbersNeverErrno) {
    struct Case { Plat_IoOp op; int err; int number; } cases[] = {
        {Plat_IoOp::Open, ENOENT, 53}, {Plat_IoOp::Open, EACCES, 70}, {Plat_IoOp::Create, EROFS, 70},
        {Plat_IoOp::Open, EISDIR, 75}, {Plat_IoOp::Write, ENOSPC, 61}, {Plat_IoOp::Read, EIO, 57},
        {Plat_IoOp::Create, ENOTDIR, 76},
    };
    for (const auto& c : cases) {
        Cmn_Failure f = Cmn_FromIoError(Plat_IoError(c.op, c.err, "/tmp/x.log"));
        EXPECT_EQ(f.number(), c.number) << c.err;
        EXPECT_NE(f.description().find("/tmp/x.log"), std::string::npos);
    }
    EXPECT_EQ(Cmn_FromIoError(Plat_IoError(Plat_IoOp::Create, ENOENT, "/no/such/dir/x.txt")).number(), 76);
}
