#pragma once
// Common services: the two message boxes, file deletion and existence, and the numbered
// failure that every converter reports.
#include "platform/Plat_Clock.h"
#include "platform/Plat_IoError.h"
#include "platform/Plat_MessageSink.h"
#include "platform/Plat_Progress.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// What a conversion needs from its surroundings: where boxes go, the clock, who draws progress,
// and the folder its outputs go to.
struct Cmn_Env {
    Plat_MessageSink& sink;
    Plat_Clock& clock;
    Plat_ProgressSink* progress = nullptr;
    // Empty: beside the input, as a drop on the window writes them (the command line's
    // --output-dir sets it). The names in it are the same either way.
    std::string outputDir = {};
};

// Failure numbers. 999 rejects an input; the others are the numbers users of the tool know from
// its boxes. File access gets numbers of its own, never errno, so they cannot collide.
enum Cmn_ErrNumber : int {
    Cmn_ErrInvalidArgument = 5,
    Cmn_ErrIndexOutOfRange = 9,
    Cmn_ErrTypeMismatch = 13,
    Cmn_ErrFileNotFound = 53,
    Cmn_ErrDeviceIo = 57,
    Cmn_ErrDiskFull = 61,
    Cmn_ErrPastEndOfFile = 62,
    Cmn_ErrPermissionDenied = 70,
    Cmn_ErrPathFileAccess = 75,
    Cmn_ErrPathNotFound = 76,
    Cmn_ErrRejectedInput = 999,
};

// Failures of the program itself, not of its files: memory ran out, or a fault of ours.
inline constexpr int Cmn_ErrOutOfMemory = 7;
inline constexpr int Cmn_ErrInternal = 51;

// A failure with its number and its (Japanese) description; file and line say where, when known.
class Cmn_Failure : public std::runtime_error {
public:
    Cmn_Failure(int number, std::string description, std::string file = {}, std::uint64_t line = 0);
    int number() const { return number_; }
    const std::string& description() const { return description_; }
    const std::string& file() const { return file_; }
    std::uint64_t line() const { return line_; }

private:
    int number_;
    std::string description_;
    std::string file_;
    std::uint64_t line_;
};

// A failure of one of the fixed kinds (5, 9, 13), raised by the rules for one line or one field;
// the converter that reads the file adds where it stands.
struct Cmn_Fault {
    int number;
};

// A failure of one of the fixed kinds (5, 9, 13, 62, 999) at a line of a file.
Cmn_Failure Cmn_MakeFailure(int number, const std::string& file, std::uint64_t line);
// The numbered failure for a failed file operation.
Cmn_Failure Cmn_FromIoError(const Plat_IoError& error);

// Modal error report: "Err番号=" number CR LF "Err内容=" description, flags 16.
void Cmn_ShowError(Cmn_Env& env, const std::string& number, const std::string& description,
                   const std::string& file = {}, std::uint64_t line = 0);
// Modal plain box with the caller's flags; `note`, when given, stands on a line under the prompt.
void Cmn_ShowMessage(Cmn_Env& env, const std::string& prompt, int flags, const std::string& note = {});
// Reports a converter's failure: number 9 and 999 with the fixed invalid-input text, every other
// number with its own description.
void Cmn_ReportFailure(Cmn_Env& env, const Cmn_Failure& failure);

// Deletes one file, swallowing every failure.
void Cmn_DeleteFile(const std::string& path);
// True when a file (not a folder) exists at the path.
bool Cmn_FileExists(const std::string& path);

// Tells the progress listener, if any, how far the reading of a step has come (Cmn_Input does,
// on every Cmn_ProgressEvery-th line).
inline void Cmn_Progress(Cmn_Env& env, Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) {
    if (env.progress) env.progress->progress(step, done, total);
}
