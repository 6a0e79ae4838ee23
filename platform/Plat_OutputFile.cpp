#include "Plat_OutputFile.h"

#include "Plat_Cleanup.h"
#include "Plat_FileSystem.h"
#include "Plat_IoError.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The longest file name most Linux file systems take.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kSuffixLength = 8;
constexpr int kCreateAttempts = 16;

// The umask without changing it: the kernel tells it in /proc/self/status. Only where that line
// is missing is it read by setting it, which another thread could see for a moment.
mode_t Plat_ReadUmask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(value & 0777);
    }
    mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

std::string Plat_RandomSuffix() {
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kSuffixLength] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet (early boot): the process id and a counter are unique enough with O_EXCL.
        static std::atomic<unsigned> counter{0};  // conversions may run on several threads
        unsigned long long v = (static_cast<unsigned long long>(::getpid()) << 20) ^ ++counter ^
                               static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&counter));
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v * 6364136223846793005ull + 1442695040888963407ull;
        }
    }
    std::string s;
    for (unsigned char b : bytes) s += kDigits[b % (sizeof kDigits - 1)];
    return s;
}

// The folder to sync after a rename: the directory part, or "." for a bare name.
std::string Plat_FolderOf(const std::string& path) {
    std::string dir(Plat_DirPart(path));
    return dir.empty() ? std::string(".") : dir;
}

// Syncs a folder, so that a rename in it is on the disk. File systems that cannot sync a folder
// (EINVAL) keep their renames by other means.
int Plat_SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    return err;
}

}  // namespace

mode_t Plat_NewFileMode() {
    static const mode_t mask = Plat_ReadUmask();
    return static_cast<mode_t>(0666 & ~mask);
}

Plat_OutputFile::Plat_OutputFile(const std::string& finalPath, int mode)
    : finalPath_(finalPath), mode_(mode < 0 ? Plat_NewFileMode() : static_cast<mode_t>(mode)) {
    std::string_view name = Plat_FileName(finalPath);
    struct stat st {};
    if (name.empty() || (::lstat(finalPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        throw Plat_IoError(Plat_IoOp::Create, EISDIR, finalPath);
    // The name is only there to show whose file it is: a long one is cut to leave room.
    std::size_t keep = std::min(name.size(), kNameMax - kSuffixLength - 2);
    std::string prefix = std::string(Plat_DirPart(finalPath)) + "." + std::string(name.substr(0, keep)) + ".";
    int err = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && err == EEXIST; ++attempt) {
        std::string temp = prefix + Plat_RandomSuffix();
        // Registered first: an interrupt right after the file is created still finds it.
        int slot = Plat_RegisterTemporary(temp);
        if (slot < 0) {
            err = temp.size() >= Plat_CleanupPathMax ? ENAMETOOLONG : EMFILE;
            break;
        }
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            slot_ = slot;
            tempPath_ = std::move(temp);
            return;
        }
        err = errno;
        Plat_ForgetTemporary(slot);
    }
    throw Plat_IoError(Plat_IoOp::Create, err, finalPath);
}

Plat_OutputFile::Plat_OutputFile(Plat_OutputFile&& other) noexcept
    : finalPath_(std::move(other.finalPath_)), tempPath_(std::exchange(other.tempPath_, {})),
      fd_(std::exchange(other.fd_, -1)), slot_(std::exchange(other.slot_, -1)), mode_(other.mode_) {}

Plat_OutputFile& Plat_OutputFile::operator=(Plat_OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        finalPath_ = std::move(other.finalPath_);
        tempPath_ = std::exchange(other.tempPath_, {});
        fd_ = std::exchange(other.fd_, -1);
        slot_ = std::exchange(other.slot_, -1);
        mode_ = other.mode_;
    }
    return *this;
}

void Plat_OutputFile::closeFd() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Plat_OutputFile::finish() {
    if (fd_ < 0) {
        if (pending()) return;
        throw Plat_IoError(Plat_IoOp::Close, EBADF, finalPath_);
    }
    // The mode first, so the sync keeps it along with the data.
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
        int err = errno;
        throw Plat_IoError(Plat_IoOp::Write, err, finalPath_);
    }
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) throw Plat_IoError(Plat_IoOp::Close, errno, finalPath_);
}

void Plat_OutputFile::publishAs(const std::string& path) {
    if (!pending()) throw Plat_IoError(Plat_IoOp::Close, EBADF, path);
    try {
        finish();
    } catch (...) {
        discard();
        throw;
    }
    if (::rename(tempPath_.c_str(), path.c_str()) != 0) {
        int err = errno;
        discard();
        throw Plat_IoError(Plat_IoOp::Create, err, path);
    }
    // Renamed: the table must no longer name it (another file could take that name).
    Plat_ForgetTemporary(std::exchange(slot_, -1));
    tempPath_.clear();
    const std::string folder = Plat_FolderOf(path);
    if (Plat_FolderSyncs::leaveToThread(folder, path)) return;
    if (int err = Plat_SyncFolder(folder)) {
        // Not known to be on the disk: the file is taken away again, as after any failed write.
        ::unlink(path.c_str());
        throw Plat_IoError(Plat_IoOp::Write, err, path);
    }
}

void Plat_OutputFile::discard() noexcept {
    closeFd();
    if (pending()) (void)::unlink(tempPath_.c_str());
    // Forgotten only once removed, so an interrupt in between still removes it.
    Plat_ForgetTemporary(std::exchange(slot_, -1));
    tempPath_.clear();
}

namespace {
thread_local Plat_FolderSyncs* tFolderSyncs = nullptr;
}  // namespace

Plat_FolderSyncs::Plat_FolderSyncs() : outer_(tFolderSyncs) { tFolderSyncs = this; }

Plat_FolderSyncs::~Plat_FolderSyncs() {
    (void)syncAll();
    tFolderSyncs = outer_;
}

std::pair<int, std::string> Plat_FolderSyncs::syncAll() noexcept {
    std::pair<int, std::string> first{0, {}};
    for (auto& [folder, path] : waiting_)
        if (int err = Plat_SyncFolder(folder); err != 0 && first.first == 0) first = {err, std::move(path)};
    waiting_.clear();
    return first;
}

void Plat_FolderSyncs::syncNow() {
    auto [err, path] = syncAll();
    if (err != 0) throw Plat_IoError(Plat_IoOp::Write, err, path);
}

void Plat_FolderSyncs::syncWaiting() noexcept {
    if (tFolderSyncs) (void)tFolderSyncs->syncAll();
}

bool Plat_FolderSyncs::leaveToThread(const std::string& folder, const std::string& path) {
    Plat_FolderSyncs* syncs = tFolderSyncs;
    if (!syncs) return false;
    for (auto& [waitingFolder, last] : syncs->waiting_) {
        if (waitingFolder == folder) {
            last = path;
            return true;
        }
    }
    syncs->waiting_.emplace_back(folder, path);
    return true;
}
