#include "Plat_LineWriter.h"

#include "Plat_IoError.h"

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {
// Smaller than the processor's second-level cache (512 KiB here): the kernel copies from a
// buffer that is still in it about twice as fast as from a larger one.
constexpr std::size_t kBufferSize = 1 << 18;
constexpr std::uint64_t kStartToDiskEvery = 8 << 20;
}

Plat_LineWriter::Plat_LineWriter(const std::string& path, bool transient)
    : path_(path), file_(path), fd_(file_.fd()), buf_(bufferSize_ ? bufferSize_ : kBufferSize), transient_(transient) {}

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
    // The file is synced once, when it is complete; starting the disk on what is written so far
    // lets that sync find little left to do, while the conversion goes on meanwhile. Failures
    // show at the sync. A transient file is mostly gone before the disk would see it.
    if (!transient_ && written_ - startedToDisk_ >= kStartToDiskEvery) {
        (void)::sync_file_range(fd_, static_cast<off_t>(startedToDisk_), static_cast<off_t>(written_ - startedToDisk_),
                                SYNC_FILE_RANGE_WRITE);
        startedToDisk_ = written_;
    }
}

void Plat_LineWriter::close() {
    if (fd_ < 0) return;
    try {
        flush();
        fd_ = -1;
        file_.publish();
    } catch (...) {
        abandon();
        throw;
    }
}

Plat_OutputFile Plat_LineWriter::finishUnpublished() {
    if (fd_ < 0) throw Plat_IoError(Plat_IoOp::Close, EBADF, path_);
    try {
        flush();
        fd_ = -1;
        // A transient file stays open, unsynced: most are removed unread by the disk, and the
        // publish of one that is kept syncs it before its rename.
        if (!transient_) file_.finish();
    } catch (...) {
        abandon();
        throw;
    }
    return std::move(file_);
}

void Plat_LineWriter::abandon() {
    fd_ = -1;
    used_ = 0;
    file_.discard();
}
