/*
 * Written bytes gather in one buffer, spill to a descriptor whose file has no name left, and
 * return through that same buffer. This sharing fixes the order: readBack must flush and rewind
 * before readBlock overwrites the buffer.
 */
#include "Plat_ScratchFile.h"

#include "Plat_FileSystem.h"
#include "Plat_IoError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Smaller than the line writer's: what is kept here is a tenth of the output at most.
constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

Plat_ScratchFile::Plat_ScratchFile(const std::string& forPath) : forPath_(forPath), buf_(kBufferSize) {
    const std::string_view part = Plat_DirPart(forPath);
    const std::string dir = part.empty() ? std::string(".") : std::string(part);
#ifdef O_TMPFILE
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    // Any failure of the unnamed open lands here, so the error reported is that of mkostemp.
    if (fd_ < 0) {
        // No unnamed files here: a hidden name, gone again before anything is written.
        std::string name = dir;
        if (name.back() != '/') name += '/';
        name += ".scratch.XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) throw Plat_IoError(Plat_IoOp::Create, errno, forPath_);
        ::unlink(name.c_str());
    }
}

Plat_ScratchFile::~Plat_ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

void Plat_ScratchFile::writeSlow(std::string_view text) {
    while (!text.empty()) {
        // With 65,530 of 65,536 bytes used, a 10-byte text copies 6, flushes, then copies 4. Text
        // that just fills the buffer stays unflushed.
        if (used_ == buf_.size()) flush();
        const std::size_t n = std::min(text.size(), buf_.size() - used_);
        std::memcpy(buf_.data() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Plat_ScratchFile::flush() {
    std::size_t off = 0;
    while (off < used_) {
        const ssize_t n = ::write(fd_, buf_.data() + off, used_ - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Plat_IoError(Plat_IoOp::Write, errno, forPath_);
        }
        // A zero return would otherwise loop forever, so it counts as a full disk.
        if (n == 0) throw Plat_IoError(Plat_IoOp::Write, ENOSPC, forPath_);
        off += static_cast<std::size_t>(n);
    }
    used_ = 0;
}

void Plat_ScratchFile::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) < 0) throw Plat_IoError(Plat_IoOp::Read, errno, forPath_);
}

// A block may be shorter than the buffer; only 0, the end of the file, stops readBack.
std::size_t Plat_ScratchFile::readBlock() {
    for (;;) {
        const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw Plat_IoError(Plat_IoOp::Read, errno, forPath_);
    }
}
