#pragma once
// Common services: the two message boxes, file deletion and existence, and the numbered
// failure that every converter reports.
#include "platform/Plat_Clock.h"
#include "platform/Plat_Instance.h"
#include "platform/Plat_IoError.h"
#include "platform/Plat_MessageSink.h"
#include "platform/Plat_Progress.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// What a conversion needs from its surroundings: where boxes go, the clock, who draws progress.
struct Cmn_Env {
    Plat_MessageSink& sink;
    Plat_Clock& clock;
    Plat_ProgressSink* progress = nullptr;
};

// Failure numbers. 999 rejects an input; the others follow the conventions users know from the
// original tool. File access gets numbers of its own, never errno, so they cannot collide.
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

// Tells the progress listener, if any, how far the reading of a step has come.
inline void Cmn_Progress(Cmn_Env& env, Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) {
    if (env.progress) env.progress->progress(step, done, total);
}

// ---- Settings file and single instance ----

// The name of the settings file; Plat_SettingsPath says in which folder it lives.
inline constexpr const char* Cmn_SettingsFileName = "Wayquill.ini";

// Reads width, height, zoom and key from the settings file, each as stored (at most 254 bytes).
// A missing value, an empty one or "ERROR" gives the fallback "2000", "1200", "18" or "".
// Shows nothing and never fails; a value that cannot be read keeps what the caller put in.
void Cmn_ReadSettings(const std::string& path, std::string& key, std::string& width, std::string& height,
                      std::string& zoom);
// Writes width, height, zoom and key in this order. Stops at the first write refused and shows
// "設定ファイル出力エラー" (flags 16) once; success is silent.
void Cmn_WriteSettings(Cmn_Env& env, const std::string& path, const std::string& key, const std::string& width,
                       const std::string& height, const std::string& zoom);
// True when no other copy of the window runs; otherwise shows "既に起動されています。" (flags 16)
// and answers false once the box is closed. Ending the program is the caller's business.
bool Cmn_CheckSingleInstance(Cmn_Env& env, Plat_InstanceQuery& instances);
