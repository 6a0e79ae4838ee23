/*
 * Does the work the inline next() and atEnd() leave over: opening the file, refilling the block
 * and joining lines cut by a block's end. The unread bytes lie from pos_ up to len_. A refill
 * overwrites the block, so it waits until pos_ reaches len_, and an unfinished line is saved in
 * carry_ first. After close() both calls report the end.
 */
#include "Plat_LineReader.h"

#include "Plat_IoError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}

Plat_LineReader::Plat_LineReader(const std::string& path) : path_(path), block_(blockSize_ ? blockSize_ : kBlockSize) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Plat_IoError(Plat_IoOp::Open, errno, path);
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd_);
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // here.
            fd_ = -1;
            throw Plat_IoError(Plat_IoOp::Open, EISDIR, path);
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
}

Plat_LineReader::~Plat_LineReader() { close(); }

void Plat_LineReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Plat_LineReader::fill() {
    if (eof_) return false;
    for (;;) {
        ssize_t n = ::read(fd_, block_.data(), block_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Plat_IoError(Plat_IoOp::Read, errno, path_);
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        if (n == 0) eof_ = true;
        return n > 0;
    }
}

bool Plat_LineReader::atEndSlow() {
    if (fd_ < 0) return true;
    if (pos_ < len_) return false;
    // This may load a new block over the bytes that the last line's view points to.
    return !fill();
}

// A line that runs past the block, the last line, or the end of the file.
bool Plat_LineReader::nextSlow(std::string_view& line) {
    if (fd_ < 0) return false;
    carry_.clear();
    bool any = false;
    for (;;) {
        if (pos_ >= len_ && !fill()) break;
        any = true;
        const char* start = block_.data() + pos_;
        const void* hit = std::memchr(start, '\n', len_ - pos_);
        if (hit) {
            std::size_t n = static_cast<std::size_t>(static_cast<const char*>(hit) - start);
            pos_ += n + 1;
            consumed_ += n + 1;
            ++lineNumber_;
            if (carry_.empty()) {
                line = std::string_view(start, n);
            } else {
                carry_.append(start, n);
                line = carry_;
            }
            // Tested on the joined line, as the CR may have ended the block before: "ab\r" in
            // carry_ and a block starting with LF give "ab".
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return true;
        }
        carry_.append(start, len_ - pos_);
        consumed_ += len_ - pos_;
        pos_ = len_;
    }
    if (!any) return false;
    // The last line of a file that does not end in a line end.
    ++lineNumber_;
    // No LF follows, so a CR at the end stays part of the line.
    line = carry_;
    return true;
}
