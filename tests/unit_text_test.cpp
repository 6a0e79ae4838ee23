// Number pictures, number reading and escaping: the rules every output line depends on.
#include "common/Cmn_Text.h"
#include "common/Bas_Cmn.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

TEST(NumberPictures, Deg6DropsTheLeadingZeroAndRoundsToSixDecimals) {
    // Whether the zero is dropped depends on the rounded number: 0.99999996 rounds up to 1.000000
    // and keeps its digit. The zero also goes after a minus sign, so -0.5 gives "-.500000".
    struct Case { double value; const char* text; } cases[] = {
        {35.6872416, "35.687242"}, {139.7, "139.700000"}, {0.5, ".500000"}, {0, ".000000"},
        {-0.5, "-.500000"}, {-35.25, "-35.250000"}, {0.99999996, "1.000000"}, {123456.0, "123456.000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_PictureDeg6(c.value), c.text) << c.value;
}

TEST(NumberPictures, TwoIntegerDigitsAndTwoDecimals) {
    // Two integer digits are a minimum, not a limit, so 123.456 keeps all three. A carry is not
    // wrapped: 59.997 becomes "60.00", not "00.00".
    struct Case { double value; const char* text; } cases[] = {
        {14.07, "14.07"}, {6.0, "06.00"}, {0, "00.00"}, {59.997, "60.00"}, {7.404, "07.40"}, {123.456, "123.46"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_Picture00_00(c.value), c.text) << c.value;
    EXPECT_EQ(Cmn_Picture00(5), "05");
    EXPECT_EQ(Cmn_Picture00(139), "139");
    // The sign does not count as one of the two digits.
    EXPECT_EQ(Cmn_Picture00(-1), "-01");
}

namespace {

// The library's own fixed text: what the quick rounding of the pictures has to agree with.
std::string LibraryFixed(double value, int decimals) {
    // Fixed text of the largest double has 309 integer digits; with a sign, the point and six
    // decimals that is 317 characters, so every value fits.
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the end of the text has to come from the returned
    // pointer.
    return std::string(buf, p);
}

}  // namespace

TEST(NumberPictures, QuickRoundingAgreesWithTheLibraryEverywhere) {
    // Exact halves (k / 128 at six decimals, k / 8 at two) round to even; the rest are values
    // just beside a rounding step, huge and tiny values, and a spread of ordinary ones.
    std::vector<double> values = {0.125, 0.375, 0.625, 2.005, 0.0078125, 0.0234375, 35.0078125, 139.9921875,
                                  59.995, 59.994999999999997, 60.0, 1e-7, 4.5e-7, 5e-7, 1e-101, 1e-99,
                                  4.4e9, 4.6e9, 9.9e13, 1e15, 1e300, 0.9999995, 0.99999949999999995};
    // A fixed start value gives the same numbers on each run, so a failure can be repeated. It
    // must not be zero, because the shifts and exclusive ors below would then yield nothing but
    // zeros.
    std::uint64_t state = 88172645463325252ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2 to the
        // 53rd, so unit lies from 0 up to but not including 1.
        double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
        values.push_back(unit * 60.0);
        values.push_back(unit * 180.0);
        values.push_back(static_cast<double>(next() % 100000000) / 1e6);  // six-decimal texts read back
        values.push_back(static_cast<double>(next() % 6000) / 100.0);
    }
    for (double v : values) {
        std::string deg6 = LibraryFixed(v, 6);
        // Turns the library's text into the picture's form. The comparison is anchored at the
        // start, so "0.5" loses its zero while "10.5" stays whole. The values are all positive, so
        // no sign has to be skipped.
        if (deg6.compare(0, 2, "0.") == 0) deg6.erase(0, 1);
        // Ends the test at the first difference; with more than 800000 values, one rounding
        // mistake could otherwise print a flood of failures.
        ASSERT_EQ(Cmn_PictureDeg6(v), deg6) << v;
        std::string two = LibraryFixed(v, 2);
        // With one integer digit the point is at index 1, so one zero goes in front: "7.40"
        // becomes "07.40". With two or more digits nothing is added.
        if (two.find('.') < 2) two.insert(0, 2 - two.find('.'), '0');
        ASSERT_EQ(Cmn_Picture00_00(v), two) << v;
    }
}

TEST(DecimalReading, QuickReadingAgreesWithTheLibrary) {
    // Up to fifteen digits the text is read by one division; beyond, by the library.
    const char* texts[] = {"0.2345", "14.07", "0.1", "0.3", "999999999999999", "99999999.9999999",
                           "0.000000000000001", "123456789012345.6", "0.99999995", "35.41", "2.675"};
    for (const char* t : texts) {
        double quick = 0;
        ASSERT_TRUE(Cmn_ParseDecimal(t, quick)) << t;
        double library = 0;
        std::from_chars(t, t + std::strlen(t), library, std::chars_format::fixed);
        // Compared for exact equality, not for closeness. A whole number of up to fifteen digits
        // and the power of ten it is divided by are both exact doubles, so the one division is
        // rounded once and must give the same double as the library.
        EXPECT_EQ(quick, library) << t;
    }
    std::uint64_t state = 2463534242ull;
    for (int i = 0; i < 100000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The remainder keeps the number to at most fifteen digits, which is the range of the
        // quick way.
        std::string digits = std::to_string(state % 1000000000000000ull);
        // The point may fall before the first digit or after the last, so texts such as ".123" and
        // "123." are tried too.
        std::size_t point = state % (digits.size() + 1);
        std::string text = digits.substr(0, point) + "." + digits.substr(point);
        double quick = 0;
        double library = 0;
        ASSERT_TRUE(Cmn_ParseDecimal(text, quick)) << text;
        std::from_chars(text.data(), text.data() + text.size(), library, std::chars_format::fixed);
        ASSERT_EQ(quick, library) << text;
    }
}

TEST(NumberPictures, PlainNumberHasNoExponentOrPoint) {
    EXPECT_EQ(Cmn_PlainNumber(7000), "7000");
    EXPECT_EQ(Cmn_PlainNumber(270000), "270000");
    EXPECT_EQ(Cmn_PlainNumber(1500), "1500");
}

TEST(DecimalReading, AcceptsPlainDecimalsOnly) {
    // The whole text must be a number with at least one digit: ".5" and "5." pass, "." alone does
    // not. Blanks and exponents are refused here, although Main_StoredIndex accepts both in stored
    // settings.
    struct Case { const char* text; bool ok; double value; } cases[] = {
        {"41", true, 41}, {"14.07", true, 14.07}, {"-35", true, -35}, {"+5", true, 5}, {".5", true, 0.5},
        {"5.", true, 5}, {"503100000.0", true, 503100000}, {"", false, 0}, {"-", false, 0}, {".", false, 0},
        {"1e5", false, 0}, {" 5", false, 0}, {"5 ", false, 0}, {"0x10", false, 0}, {"14.07.1", false, 0},
        {"nan", false, 0}, {"inf", false, 0}, {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        double v = -999;
        EXPECT_EQ(Cmn_ParseDecimal(c.text, v), c.ok) << c.text;
        // The value is compared for accepted texts only; what a refused text leaves in v is not
        // laid down here.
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
    // The vector is reused, so each call has to clear it first; the sizes would add up otherwise.
    // A separator at the end opens one more empty field: "a,,b," gives "a", "", "b" and "".
    Cmn_Split("a,,b,", ',', f);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(f[3], "");
}

TEST(Escaping, XmlTextEscapesSpecialsAndReplacesWhatXmlCannotHold) {
    // Each byte that is not part of a valid character gets its own U+FFFD, so the overlong pair
    // gives two and the surrogate three. The length 5 keeps the zero byte inside the string.
    // Literals are split after \xff because a following "b" would be read as another hex digit.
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
    // Unescaping is a single pass: "&amp;amp;" becomes "&amp;" and is not resolved again. An
    // unknown name such as "&x;" stays as it is.
    EXPECT_EQ(Cmn_XmlUnescape("R&amp;D &lt;&gt;&quot;&apos;&amp;amp; &x;"), "R&D <>\"'&amp; &x;");
}

TEST(Escaping, CdataCannotBeEnded) {
    // The section is closed after the two brackets and a new one opened before the ">", so the end
    // mark never appears in one piece. A parser that joins both sections gets "a]]>b" back.
    EXPECT_EQ(Cmn_CdataText("a]]>b"), "a]]]]><![CDATA[>b");
    EXPECT_EQ(Cmn_CdataText("<b>&"), "<b>&");
}

TEST(Escaping, ScriptAddressIsFetchedAsExactlyTheFile) {
    // The percent sign itself has to be encoded, or "%c" in a file name would be taken for the
    // start of an escape. "#" and "?" would end the path. Valid characters beyond ASCII stay
    // readable, while a stray byte becomes its own escape, %FF.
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

TEST(Escaping, HtmlTextHoldsNothingAnHtmlParserCallsAnError) {
    // A valid character that HTML does not allow is replaced as a whole, so the two bytes of
    // U+0085 give one U+FFFD, whereas two stray bytes give two.
    struct Case { std::string in; std::string out; } cases[] = {
        {"R&D <日本> \"q\" 'a'", "R&amp;D &lt;日本&gt; &quot;q&quot; 'a'"},
        {"\x93\xFA track", "\xEF\xBF\xBD\xEF\xBF\xBD track"},  // Shift_JIS bytes
        {"a\x01" "b\x7F", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},             // C0 control, DEL
        {"\xC2\x85x", "\xEF\xBF\xBDx"},                              // C1 control U+0085
        {"\xEF\xB7\x90|\xF0\x9F\xBF\xBF", "\xEF\xBF\xBD|\xEF\xBF\xBD"},  // noncharacters U+FDD0, U+1FFFF
        {"\xE2\x80\xA8", "\xE2\x80\xA8"},                           // U+2028 is text in HTML
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_HtmlText(c.in), c.out) << c.in;
}

TEST(Escaping, NothingCanEndAScriptStringOrTheScript) {
    // An HTML parser looks for the closing script tag without regard to script strings, so angle
    // brackets are written as script escapes, which leave the string's value unchanged. U+2028 and
    // U+2029 are escaped too, since older script engines take them for line ends inside a string.
    struct Case { std::string in; std::string out; } cases[] = {
        {"143012", "143012"},
        {"</script>", "\\u003C/script\\u003E"},
        {"\"'\\", "\\u0022\\u0027\\u005C"},
        {"<!-- & -->", "\\u003C!-- \\u0026 --\\u003E"},
        {"a\r\nb\t", "a\\u000D\\u000Ab\\u0009"},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
        {"京都\x96", "京都\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmn_ScriptText(c.in), c.out) << c.in;
}

TEST(ErrorReport, TwoLabelledLinesWithNothingTrimmed) {
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    // Both labels appear even when there is nothing to put after them.
    Cmn_ShowError(env, "", "");
    Cmn_ShowError(env, "999", "入力ファイルのデータが不正です");
    Cmn_ShowError(env, "5", "two\r\nlines");
    ASSERT_EQ(sink.boxes.size(), 3u);
    EXPECT_EQ(sink.boxes[0].text, "Err番号=\r\nErr内容=");
    EXPECT_EQ(sink.boxes[1].text, "Err番号=999\r\nErr内容=入力ファイルのデータが不正です");
    EXPECT_EQ(sink.boxes[2].text, "Err番号=5\r\nErr内容=two\r\nlines");
    for (const auto& b : sink.boxes) {
        EXPECT_EQ(b.flags, 16);
        // The three bytes are the UTF-8 form of U+3000, the ideographic space.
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
    // The folder is empty, so a plain filesystem remove would delete it; the helper has to leave
    // folders alone.
    Cmn_DeleteFile(dir.file("folder"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "folder"));
    Cmn_DeleteFile(f);
    EXPECT_FALSE(Cmn_FileExists(f));
}

TEST(FailureNumbers, FileAccessGetsFixedNumbersNeverErrno) {
    // The number depends on the operation as well as on the error: ENOENT gives 53 when opening,
    // where the file is missing, but 76 when creating, where it is the folder that is missing.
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
