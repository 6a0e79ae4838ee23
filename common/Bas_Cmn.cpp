/*
 * Turns failure numbers and failed file operations into one numbered failure with a readable
 * description, and shows failures and messages as boxes. A converter's bad line comes in through
 * Cmn_MakeFailure and an operating system error through Cmn_FromIoError. Both build the text from
 * the number's wording plus the place, and Cmn_ReportFailure later turns the result into a box.
 * The box functions share one helper, so title and progress handling are the same for each. No
 * state is kept here between calls.
 */
#include "Bas_Cmn.h"

#include "Cmn_Texts.h"
#include "platform/Plat_FileSystem.h"

#include <cerrno>
#include <new>
#include <utility>
#include <sys/stat.h>

namespace {

const char* Cmn_NumberText(int number) {
    switch (number) {
    case Cmn_ErrInvalidArgument: return Cmn_DescInvalidArgument;
    case Cmn_ErrOutOfMemory: return Cmn_DescOutOfMemory;
    case Cmn_ErrIndexOutOfRange: return Cmn_DescIndexOutOfRange;
    case Cmn_ErrTypeMismatch: return Cmn_DescTypeMismatch;
    case Cmn_ErrInternal: return Cmn_DescInternal;
    case Cmn_ErrFileNotFound: return Cmn_DescFileNotFound;
    case Cmn_ErrDeviceIo: return Cmn_DescDeviceIo;
    case Cmn_ErrDiskFull: return Cmn_DescDiskFull;
    case Cmn_ErrPastEndOfFile: return Cmn_DescPastEndOfFile;
    case Cmn_ErrPermissionDenied: return Cmn_DescPermissionDenied;
    case Cmn_ErrPathFileAccess: return Cmn_DescPathFileAccess;
    case Cmn_ErrPathNotFound: return Cmn_DescPathNotFound;
    case Cmn_ErrRejectedInput: return Cmn_MsgInvalidInput;
    default: return Cmn_DescUnexpected;
    }
}

std::string Cmn_Where(const std::string& file, std::uint64_t line) {
    if (file.empty()) return {};
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of a literal + string at -O2.
    std::string where = " (";
    where += file;
    if (line > 0) {
        where += ' ';
        where += std::to_string(line);
        where += Cmn_LineSuffix;
    }
    where += ')';
    return where;
}

// Separates the two meanings of ENOENT. A path without a folder part counts as having its parent,
// so a bare name is reported as file not found (53), not path not found (76).
bool Cmn_ParentMissing(const std::string& path) {
    std::string dir(Plat_DirPart(path));
    if (dir.empty()) return false;
    struct stat st {};
    // A failed stat for whatever reason counts as missing, and so does a non-folder standing at
    // that name.
    return ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

// The base class is initialised first and copies the description; only afterwards is it moved into
// the member.
Cmn_Failure::Cmn_Failure(int number, std::string description, std::string file, std::uint64_t line)
    : std::runtime_error(description), number_(number), description_(std::move(description)),
      file_(std::move(file)), line_(line) {}

Cmn_Failure Cmn_MakeFailure(int number, const std::string& file, std::uint64_t line) {
    return Cmn_Failure(number, Cmn_NumberText(number) + Cmn_Where(file, line), file, line);
}

Cmn_Failure Cmn_FromIoError(const Plat_IoError& error) {
    bool opening = error.op() == Plat_IoOp::Open || error.op() == Plat_IoOp::Create;
    int number;
    switch (error.err()) {
    case ENOENT: number = Cmn_ParentMissing(error.path()) ? Cmn_ErrPathNotFound : Cmn_ErrFileNotFound; break;
    case ENOTDIR: number = Cmn_ErrPathNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: number = Cmn_ErrPermissionDenied; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: number = Cmn_ErrDiskFull; break;
    case EIO: number = Cmn_ErrDeviceIo; break;
    // An errno not listed above is judged by the operation: 75 while opening or creating, 57 for
    // anything later, such as a read or write.
    default: number = opening ? Cmn_ErrPathFileAccess : Cmn_ErrDeviceIo; break;
    }
    return Cmn_Failure(number, Cmn_NumberText(number) + Cmn_Where(error.path(), 0), error.path());
}

namespace {

// Every box goes out here: with the one title, and after whatever draws progress has stepped aside.
void Cmn_ShowBox(Cmn_Env& env, Plat_BoxMessage& box) {
    box.title = Cmn_BoxTitle;
    // Must come before the box is shown; progress is null when nobody draws it.
    if (env.progress) env.progress->beforeBox();
    env.sink.show(box);
}

}  // namespace

void Cmn_ShowError(Cmn_Env& env, const std::string& number, const std::string& description,
                   const std::string& file, std::uint64_t line) {
    Plat_BoxMessage box;
    box.text = std::string(Cmn_ErrNumberLabel) + number + "\r\n" + Cmn_ErrContentLabel + description;
    box.flags = Plat_BoxStop;
    box.file = file;
    box.line = line;
    Cmn_ShowBox(env, box);
}

void Cmn_ShowMessage(Cmn_Env& env, const std::string& prompt, int flags, const std::string& note) {
    Plat_BoxMessage box;
    box.text = prompt;
    box.flags = flags;
    box.note = note;
    Cmn_ShowBox(env, box);
}

void Cmn_ReportFailure(Cmn_Env& env, const Cmn_Failure& failure) {
    // For 9 and 999 the box text drops the description and the place within it, but file and line
    // still travel in the box's own fields.
    bool fixedText = failure.number() == Cmn_ErrIndexOutOfRange || failure.number() == Cmn_ErrRejectedInput;
    Cmn_ShowError(env, std::to_string(failure.number()), fixedText ? Cmn_MsgInvalidInput : failure.description(),
                  failure.file(), failure.line());
}

void Cmn_DeleteFile(const std::string& path) { Plat_DeleteFile(path); }

bool Cmn_FileExists(const std::string& path) { return Plat_FileExists(path); }
