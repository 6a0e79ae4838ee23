#include "Plat_LineWriter.h"

#include "Plat_IoError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

Plat_LineWriter::Plat_LineWriter(const std::string& path) : path_(path), buf_(bufferSize_ ? bufferSize_ : kBufferSize) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0) throw Plat_IoError(Plat_IoOp::Create, errno, path);
}

Plat_LineWriter::~Plat_LineWriter() { abandon(); }

void Plat_LineWriter::writeSlow(std::string_view text) {
    if (fd_ < 0) throw Plat_IoError(Plat_IoOp::Write, EBADF, path_);
    while (!text.empty()) {
        if (used_ == buf_.size()) flush();
        std::size_t n = std::min(text.size(), buf_.size() - used_);
        std::memcpy(buf_.data() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Plat_LineWriter::flush() {
    std::size_t off = 0;
    while (off < used_) {
        std::size_t want = used_ - off;
        if (failAfter_ >= 0) {
            std::uint64_t room = written_ >= static_cast<std::uint64_t>(failAfter_)
                                     ? 0
                                     : static_cast<std::uint64_t>(failAfter_) - written_;
            if (room == 0) throw Plat_IoError(Plat_IoOp::Write, ENOSPC, path_);
            want = std::min<std::uint64_t>(want, room);
        }
        ssize_t n = ::write(fd_, buf_.data() + off, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Plat_IoError(Plat_IoOp::Write, errno, path_);
        }
        if (n == 0) throw Plat_IoError(Plat_IoOp::Write, ENOSPC, path_);
        off += static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
    used_ = 0;
}

void Plat_LineWriter::close() {
    if (fd_ < 0) return;
    flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw Plat_IoError(Plat_IoOp::Close, errno, path_);
}

void Plat_LineWriter::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    used_ = 0;
}
