#include "Bas_Cmn.h"

#include "Cmn_Texts.h"
#include "platform/Plat_FileSystem.h"
#include "platform/Plat_Profile.h"

#include <cerrno>
#include <new>
#include <utility>
#include <sys/stat.h>

namespace {

const char* Cmn_NumberText(int number) {
    switch (number) {
    case Cmn_ErrInvalidArgument: return "プロシージャの呼び出し、または引数が不正です。";
    case Cmn_ErrIndexOutOfRange: return "インデックスが有効範囲にありません。";
    case Cmn_ErrTypeMismatch: return "型が一致しません。";
    case Cmn_ErrFileNotFound: return "ファイルが見つかりません。";
    case Cmn_ErrDeviceIo: return "デバイス I/O エラーです。";
    case Cmn_ErrDiskFull: return "ディスクの空き容量が不足しています。";
    case Cmn_ErrPastEndOfFile: return "ファイルにこれ以上データがありません。";
    case Cmn_ErrPermissionDenied: return "書き込みできません。アクセスが拒否されました。";
    case Cmn_ErrPathFileAccess: return "パス名が無効です。";
    case Cmn_ErrPathNotFound: return "パスが見つかりません。";
    case Cmn_ErrRejectedInput: return Cmn_MsgInvalidInput;
    default: return "予期しないエラーです。";
    }
}

std::string Cmn_Where(const std::string& file, std::uint64_t line) {
    if (file.empty()) return {};
    std::string where = " (" + file;
    if (line > 0) where += " " + std::to_string(line) + "行目";
    return where + ")";
}

bool Cmn_ParentMissing(const std::string& path) {
    std::string dir(Plat_DirPart(path));
    if (dir.empty()) return false;
    struct stat st {};
    return ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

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
    default: number = opening ? Cmn_ErrPathFileAccess : Cmn_ErrDeviceIo; break;
    }
    return Cmn_Failure(number, Cmn_NumberText(number) + Cmn_Where(error.path(), 0), error.path());
}

void Cmn_ShowError(Cmn_Env& env, const std::string& number, const std::string& description,
                   const std::string& file, std::uint64_t line) {
    Plat_BoxMessage box;
    box.text = std::string(Cmn_ErrNumberLabel) + number + "\r\n" + Cmn_ErrContentLabel + description;
    box.flags = Plat_BoxStop;
    box.title = Cmn_BoxTitle;
    box.file = file;
    box.line = line;
    env.sink.show(box);
}

void Cmn_ShowMessage(Cmn_Env& env, const std::string& prompt, int flags, const std::string& note) {
    Plat_BoxMessage box;
    box.text = prompt;
    box.flags = flags;
    box.title = Cmn_BoxTitle;
    box.note = note;
    env.sink.show(box);
}

void Cmn_ReportFailure(Cmn_Env& env, const Cmn_Failure& failure) {
    bool fixedText = failure.number() == Cmn_ErrIndexOutOfRange || failure.number() == Cmn_ErrRejectedInput;
    Cmn_ShowError(env, std::to_string(failure.number()), fixedText ? Cmn_MsgInvalidInput : failure.description(),
                  failure.file(), failure.line());
}

void Cmn_DeleteFile(const std::string& path) { Plat_DeleteFile(path); }

bool Cmn_FileExists(const std::string& path) { return Plat_FileExists(path); }

// ---- Settings file and single instance ----

namespace {

struct Cmn_SettingsEntry {
    const char* section;
    const char* key;
    const char* fallback;
};

constexpr Cmn_SettingsEntry Cmn_WidthEntry{"WIDTH", "SIZE", "2000"};
constexpr Cmn_SettingsEntry Cmn_HeightEntry{"HEIGHT", "SIZE", "1200"};
constexpr Cmn_SettingsEntry Cmn_ZoomEntry{"ZOOM", "SIZE", "18"};
constexpr Cmn_SettingsEntry Cmn_KeyEntry{"KEY", "KEY", ""};

// The read asks for "ERROR" as its default through a buffer of 255 bytes.
constexpr const char* Cmn_SettingsMissing = "ERROR";
constexpr std::size_t Cmn_SettingsBuffer = 255;

void Cmn_ReadOne(const std::string& path, const Cmn_SettingsEntry& entry, std::string& out) {
    try {
        out = Plat_GetProfileString(entry.section, entry.key, Cmn_SettingsMissing, Cmn_SettingsBuffer, path);
    } catch (...) {
        // A value that cannot be read keeps what the caller put in; the fallback below applies.
    }
    if (out.empty() || out == Cmn_SettingsMissing) out = entry.fallback;
}

}  // namespace

void Cmn_ReadSettings(const std::string& path, std::string& key, std::string& width, std::string& height,
                      std::string& zoom) {
    Cmn_ReadOne(path, Cmn_WidthEntry, width);
    Cmn_ReadOne(path, Cmn_HeightEntry, height);
    Cmn_ReadOne(path, Cmn_ZoomEntry, zoom);
    Cmn_ReadOne(path, Cmn_KeyEntry, key);
}

void Cmn_WriteSettings(Cmn_Env& env, const std::string& path, const std::string& key, const std::string& width,
                       const std::string& height, const std::string& zoom) {
    const std::pair<const Cmn_SettingsEntry*, const std::string*> order[] = {
        {&Cmn_WidthEntry, &width}, {&Cmn_HeightEntry, &height}, {&Cmn_ZoomEntry, &zoom}, {&Cmn_KeyEntry, &key}};
    try {
        for (const auto& [entry, value] : order) {
            if (!Plat_WriteProfileString(entry->section, entry->key, *value, path)) {
                Cmn_ShowMessage(env, Cmn_MsgSettingsWriteError, Plat_BoxStop);
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        Cmn_ShowError(env, "7", "メモリが不足しています。");
    }
}

bool Cmn_CheckSingleInstance(Cmn_Env& env, Plat_InstanceQuery& instances) {
    if (!instances.anotherInstanceRunning()) return true;
    Cmn_ShowMessage(env, Cmn_MsgAlreadyRunning, Plat_BoxStop);
    return false;
}
