#pragma once
// The one frame every converter writes through: it clears and creates the outputs, owns their
// line writers and the input being read, tells progress, and cleans up after a failure in one
// order. A converter hands it a plan (what it writes) and a body (its algorithm: read a line,
// build a line, write it) and only throws when something is wrong.
#include "common/Bas_Cmn.h"
#include "platform/Plat_LineReader.h"
#include "platform/Plat_LineWriter.h"
#include "platform/Plat_OutputFile.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Progress is told on every input line whose number is a multiple of this.
inline constexpr std::uint64_t Cmn_ProgressEvery = 1 << 16;

// What one writing step writes. It is also what stays after a failure: a failed step loses
// exactly its own outputs (partial or not); the names in clearFirst are only deleted before
// it starts, and every file completed by an earlier step stays as it is.
//
// Every output is written as a hidden temporary file beside its name and put in place whole
// when the step succeeds (synced, then renamed over whatever stood at the name; Plat_OutputFile),
// and the folder is synced once for all the names of the conversion (Plat_FolderSyncs). So a
// name holds an old file or the whole new one, never a part, and a failed or interrupted step
// leaves its outputs' names as they were.
struct Cmn_OutputPlan {
    std::vector<std::string> outputs;     // written in this order, each put in place at the end
    std::vector<std::string> clearFirst;  // deleted before the outputs are created
    Plat_ProgressStep step = Plat_ProgressStep::GpsLog;
    // When set, outputs[0] is finished but not put under its name: it is handed over here,
    // hidden, for the caller to publish or discard later (an intermediate file).
    Plat_OutputFile* hold = nullptr;
    // With hold: the held file is read back and then, as a rule, removed. It is not sent to
    // the disk on the way, and is synced only when it is put under its name.
    bool transient = false;
};

// A block of lines built straight in a writer's buffer, written by a function of a line target:
// `lines(out)` calls out.line(piece, ...) once for every line, in order, so the code reads as the
// file will. It runs twice, once counting the bytes and once copying them, and the pieces land
// in the buffer without any text assembled on the way. `Writer` is a Plat_LineWriter or anything
// with its roomFor / endLineAt / write; `spare` holds a block that does not fit the buffer's rest.
struct Cmn_LineCount {
    std::size_t size = 0;
    template <typename... Pieces>
    void line(const Pieces&... pieces) {
        size += (std::string_view(pieces).size() + ... + 2);
    }
};
struct Cmn_LinePut {
    char* p;
    template <typename... Pieces>
    void line(const Pieces&... pieces) {
        (put(std::string_view(pieces)), ...);
        *p++ = '\r';
        *p++ = '\n';
    }
    void put(std::string_view piece) {
        // An empty view may have no data at all, which memcpy must not be given.
        if (!piece.empty()) std::memcpy(p, piece.data(), piece.size());
        p += piece.size();
    }
};
template <typename Writer, typename Lines>
void Cmn_WriteLines(Writer& out, std::string& spare, Lines&& lines) {
    Cmn_LineCount count;
    lines(count);
    if (char* room = out.roomFor(count.size)) {
        Cmn_LinePut put{room};
        lines(put);
        out.endLineAt(put.p - 2);  // the last line's CR LF, already in place
        return;
    }
    spare.resize(count.size);
    Cmn_LinePut put{spare.data()};
    lines(put);
    out.write(spare);
}

// One output file of a step: the only code that creates and finishes an output file, or removes
// one that its step did not finish.
class Cmn_OutputFile {
public:
    // Creates the hidden temporary file for the name; what stands at the name stays until
    // commit. Throws Plat_IoError when it cannot be created (a folder at the name, a folder
    // that may not be written). `transient`: an intermediate file (Plat_LineWriter).
    void open(const std::string& path, bool transient = false);
    Plat_LineWriter& lines() { return *writer_; }
    const std::string& path() const { return path_; }
    // Writes out what is buffered and syncs; the finished file, still hidden, is handed over to
    // be put under its name (Plat_OutputFile::publish). Throws Plat_IoError when anything could
    // not be written.
    Plat_OutputFile finish();
    // Closes without reporting and removes the temporary file; with clearName, also the file
    // that stands at the name (an old output of the same name goes after a failure, as it would
    // have gone before the output was written).
    void discard(bool clearName);

private:
    std::string path_;
    std::optional<Plat_LineWriter> writer_;
};

// An output written ahead of its own step, alongside an earlier one (the KML beside the marker
// file). It is created under its temporary name at once, but nothing of it shows and nothing of
// an old file of its name is touched until its own step: a failure on the way (it cannot be
// created, the disk is full) is kept, not reported, and the earlier step goes on undisturbed.
// Its step (in the body of a Cmn_WriteOutput of no outputs) takes lines(), which throws the
// kept failure, then commit(). Whatever is not committed is removed when the object goes.
class Cmn_EarlyOutput {
public:
    explicit Cmn_EarlyOutput(const std::string& path);
    Cmn_EarlyOutput(const Cmn_EarlyOutput&) = delete;
    Cmn_EarlyOutput& operator=(const Cmn_EarlyOutput&) = delete;
    ~Cmn_EarlyOutput() { discard(); }

    // Runs write(writer) unless a failure is kept; a failure it throws is kept.
    template <typename Write>
    void write(Write&& write) noexcept {
        if (failure_) return;
        try {
            write(file_.lines());
        } catch (...) {
            keep();
        }
    }
    bool failed() const { return static_cast<bool>(failure_); }
    // Keeps the failure being handled (in a catch block), if none is kept yet.
    void keep() noexcept;
    // For the output's own step: the writer, or the kept failure thrown.
    Plat_LineWriter& lines();
    // Puts the file in place under its name. Throws Plat_IoError.
    void commit();
    // Removes the temporary file, and once its step has begun the file of the name, as a failed
    // step does; never fails.
    void discard() noexcept;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Cmn_OutputFile file_;
    bool opened_ = false;
    std::exception_ptr failure_;
    bool begun_ = false;
    bool done_ = false;
};

// The input of a step, read line by line. Progress goes out before a line is handed on, so the
// lines a converter passes over count as much as the ones it uses, and once more at the end.
// A file read in several passes (pass 0 .. passes - 1) tells its progress over all of them.
class Cmn_Input {
public:
    Cmn_Input(Cmn_Env& env, Plat_ProgressStep step, const std::string& path, unsigned pass, unsigned passes);
    // The next line without its line end; false at the end of the file. Throws Plat_IoError.
    bool next(std::string_view& line) {
        if (!reader_.next(line)) {
            tell();
            return false;
        }
        if ((reader_.lineNumber() & (Cmn_ProgressEvery - 1)) == 0) tell();
        return true;
    }
    // The number of the line last given, counted from 1; it stays after the end and the close.
    std::uint64_t lineNumber() const { return reader_.lineNumber(); }
    const std::string& path() const { return reader_.path(); }
    void close() { reader_.close(); }

private:
    void tell();

    Cmn_Env& env_;
    Plat_ProgressStep step_;
    Plat_LineReader reader_;
    std::uint64_t before_;  // bytes of the passes before this one
    std::uint64_t total_;
};

// What the body of a step works with.
class Cmn_Step {
public:
    Cmn_Step(Cmn_Env& env, const Cmn_OutputPlan& plan) : env_(env), plan_(plan) {}
    Cmn_Env& env() { return env_; }
    // The line writer of the plan's outputs[i].
    Plat_LineWriter& out(std::size_t i = 0) { return files_[i].lines(); }
    // Opens an input (a further pass over the same file, or another file), closing the one before.
    // Throws Plat_IoError when it cannot be opened. `shownAs`: the name failures give the file,
    // when it is read under another (an intermediate file not yet under its name).
    Cmn_Input& openInput(const std::string& path, unsigned pass = 0, unsigned passes = 1,
                         const std::string& shownAs = {});
    // The failure a Cmn_Fault stands for: its number at the current input's line.
    Cmn_Failure failureAt(const Cmn_Fault& fault) const;
    // The failure of a file operation, naming the input as it is shown.
    Cmn_Failure failureOf(const Plat_IoError& error) const;

    // Run by Cmn_WriteOutput only.
    void openOutputs();
    void commit();
    void cleanUp();

private:
    Cmn_Env& env_;
    const Cmn_OutputPlan& plan_;
    std::deque<Cmn_OutputFile> files_;  // keeps every file in its place while more are opened
    std::optional<Cmn_Input> in_;
    std::string inPath_, inShownAs_;
};

// Reports a failure of a step and cleans up after it, in the one order of every converter.
// A rejected input (999) is our own verdict on a complete file: its clean-up comes first, so the
// box speaks of a state already settled. Any other failure is reported first: the box is modal,
// the user reads it while the files are still as the failure left them, and only when it is
// closed are they closed and deleted.
void Cmn_FailStep(Cmn_Step& step, const Cmn_Failure& failure);

// Runs one writing step: clears, creates the outputs in order, runs body(step), closes the
// input and commits the outputs (a step without input then tells its progress as done). In the body a converter throws Cmn_Fault (a bad line: its
// number at the current input's line), Cmn_Failure (as it is) or lets Plat_IoError through.
// Gives true when every output is complete and closed; false when the failure has been reported
// and the step's outputs are deleted.
// The same, with `alongside()` called first when the step fails, before its box and its
// clean-up: for work that went on beside the step and goes with it (the KML written in the
// marker file's pass), so that the box finds the folder as if that work had never begun.
template <typename Body, typename Alongside>
bool Cmn_WriteOutput(Cmn_Env& env, const Cmn_OutputPlan& plan, Body&& body, Alongside&& alongside) {
    Cmn_Step step(env, plan);
    try {
        step.openOutputs();
        body(step);
        step.commit();
        return true;
    } catch (const Cmn_Fault& fault) {
        alongside();
        Cmn_FailStep(step, step.failureAt(fault));
    } catch (const Cmn_Failure& failure) {
        alongside();
        Cmn_FailStep(step, failure);
    } catch (const Plat_IoError& error) {
        alongside();
        Cmn_FailStep(step, step.failureOf(error));
    } catch (const std::bad_alloc&) {
        alongside();
        Cmn_FailStep(step, Cmn_MakeFailure(Cmn_ErrOutOfMemory, {}, 0));
    }
    return false;
}

template <typename Body>
bool Cmn_WriteOutput(Cmn_Env& env, const Cmn_OutputPlan& plan, Body&& body) {
    return Cmn_WriteOutput(env, plan, std::forward<Body>(body), [] {});
}
