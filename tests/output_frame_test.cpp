// The output frame on its own: what a step leaves, for one output and for several written in
// one pass, on success and on each kind of failure its body can raise.
#include "common/Cmn_Output.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

enum class Raise { Nothing, Fault, Failure, IoError, OutOfMemory };

struct FrameRow {
    const char* name;
    Raise raise;
    bool completed;
    std::map<std::string, std::string> left;  // every file afterwards, with its bytes
    std::string box;                          // the one box, or none
};

const FrameRow kFrameRows[] = {
    {"both_outputs_complete", Raise::Nothing, true,
     {{"in.txt", "one\r\ntwo\r\n"}, {"a.out", "A one\r\nA two\r\n"}, {"b.out", "B one\r\nB two\r\n"}, {"keep.txt", "k"}}, ""},
    // A bad line: its number at the line the input stands on, with the fixed text for 9.
    {"fault_at_the_line", Raise::Fault, false, {{"in.txt", "one\r\ntwo\r\n"}, {"keep.txt", "k"}},
     "Err番号=9\r\nErr内容=入力ファイルのデータが不正です"},
    {"failure_as_it_is", Raise::Failure, false, {{"in.txt", "one\r\ntwo\r\n"}, {"keep.txt", "k"}},
     "Err番号=13\r\nErr内容=型が一致しません。"},
    {"file_failure_by_its_number", Raise::IoError, false, {{"in.txt", "one\r\ntwo\r\n"}, {"keep.txt", "k"}},
     "Err番号=61\r\nErr内容=ディスクの空き容量が不足しています。 ({DIR}/b.out)"},
    {"memory_runs_out", Raise::OutOfMemory, false, {{"in.txt", "one\r\ntwo\r\n"}, {"keep.txt", "k"}},
     "Err番号=7\r\nErr内容=メモリが不足しています。"},
};

void PrintTo(const FrameRow& row, std::ostream* os) { *os << row.name; }

class Frame : public ::testing::TestWithParam<FrameRow> {};

TEST_P(Frame, AStepLeavesAllItsOutputsOrNone) {
    const FrameRow& row = GetParam();
    ScratchDir dir;
    const std::string input = dir.write("in.txt", "one\r\ntwo\r\n");
    dir.write("a.out", "old A");  // replaced, or gone after a failure
    dir.write("cleared.htm", "old page");
    dir.write("keep.txt", "k");  // not the step's: stays whatever happens
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    const Cmn_OutputPlan plan{{dir.file("a.out"), dir.file("b.out")}, {dir.file("cleared.htm")}, Plat_ProgressStep::Kml};
    const bool completed = Cmn_WriteOutput(env, plan, [&](Cmn_Step& s) {
        Cmn_Input& in = s.openInput(input);
        std::string_view line;
        while (in.next(line)) {
            s.out(0).writeLine("A ", line);
            s.out(1).writeLine("B ", line);
            if (in.lineNumber() < 2) continue;
            switch (row.raise) {
            case Raise::Nothing: break;
            case Raise::Fault: throw Cmn_Fault{Cmn_ErrIndexOutOfRange};
            case Raise::Failure: throw Cmn_MakeFailure(Cmn_ErrTypeMismatch, {}, 0);
            case Raise::IoError: throw Plat_IoError(Plat_IoOp::Write, ENOSPC, dir.file("b.out"));
            case Raise::OutOfMemory: throw std::bad_alloc();
            }
        }
    });
    EXPECT_EQ(completed, row.completed);
    EXPECT_EQ(dir.files(), row.left);
    std::string box = row.box;
    if (auto at = box.find("{DIR}"); at != std::string::npos) box.replace(at, 5, dir.path.string());
    if (box.empty()) {
        EXPECT_TRUE(sink.boxes.empty());
        return;
    }
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, box);
    if (row.raise == Raise::Fault) {
        EXPECT_EQ(sink.boxes[0].file, input);
        EXPECT_EQ(sink.boxes[0].line, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Frame, ::testing::ValuesIn(kFrameRows),
                         [](const ::testing::TestParamInfo<FrameRow>& p) { return std::string(p.param.name); });

// An output that cannot be created loses the ones created before it in the same step.
TEST(Frame, AnOutputThatCannotBeCreatedLosesTheOthersOfItsStep) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path / "b.out");
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    bool bodyRan = false;
    EXPECT_FALSE(Cmn_WriteOutput(env, {{dir.file("a.out"), dir.file("b.out")}, {}, Plat_ProgressStep::Kml},
                                 [&](Cmn_Step&) { bodyRan = true; }));
    EXPECT_FALSE(bodyRan);
    EXPECT_TRUE(dir.files().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "b.out"));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text.rfind("Err番号=75\r\n", 0), 0u) << sink.boxes[0].text;
}

// A name taken away while the step runs (a folder put there) fails the step when its file is put
// in place, and the output put in place before it goes again: all or none holds at the end too.
TEST(Frame, ANameThatCannotBeReplacedAtTheEndLosesTheOthersOfItsStep) {
    ScratchDir dir;
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    EXPECT_FALSE(Cmn_WriteOutput(env, {{dir.file("a.out"), dir.file("b.out")}, {}, Plat_ProgressStep::Kml},
                                 [&](Cmn_Step& s) {
                                     s.out(0).writeLine("A");
                                     s.out(1).writeLine("B");
                                     std::filesystem::create_directory(dir.path / "b.out");
                                 }));
    EXPECT_TRUE(dir.files().empty());
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text.rfind("Err番号=75\r\n", 0), 0u) << sink.boxes[0].text;
}

// A held output (an intermediate file) is finished but does not take its name; the file that
// stands there (another conversion's product) stays through success and failure alike.
TEST(Frame, AHeldOutputLeavesItsNameAlone) {
    for (bool fail : {false, true}) {
        ScratchDir dir;
        dir.write("a.txt", "a product of its own");
        RecordingSink sink;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        Plat_OutputFile held;
        const bool completed =
            Cmn_WriteOutput(env, {{dir.file("a.txt")}, {}, Plat_ProgressStep::GpsLog, &held}, [&](Cmn_Step& s) {
                s.out().writeLine("held");
                if (fail) throw Cmn_Fault{Cmn_ErrTypeMismatch};
            });
        EXPECT_EQ(completed, !fail);
        EXPECT_EQ(ReadFile(dir.file("a.txt")), "a product of its own") << (fail ? "failed" : "completed");
        EXPECT_EQ(held.pending(), !fail);
        if (!fail) {
            EXPECT_EQ(ReadFile(held.tempPath()), "held\r\n");
            held.publish();
            EXPECT_EQ(ReadFile(dir.file("a.txt")), "held\r\n");
        }
        EXPECT_EQ(dir.files().size(), 1u);
    }
}

}  // namespace
