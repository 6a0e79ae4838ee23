#pragma once
// Writes text lines, each ended by CR LF, through a large buffer, into a Plat_OutputFile: the
// lines go to a hidden temporary file that close() puts in place whole, and abandon() removes.
// Every write failure surfaces as Plat_IoError, at the latest when the file is closed, so a full
// disk is never reported as success.
#include "Plat_Block.h"
#include "Plat_OutputFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class Plat_LineWriter {
public:
    // Creates the temporary file for `path`; throws Plat_IoError when it cannot (Plat_OutputFile).
    // `transient`: a file that is read back and then, as a rule, removed (an intermediate file):
    // it is not sent to the disk on the way, and finishUnpublished leaves its sync to a publish.
    explicit Plat_LineWriter(const std::string& path, bool transient = false);
    ~Plat_LineWriter();  // removes the temporary file unless it was closed or handed over
    Plat_LineWriter(const Plat_LineWriter&) = delete;
    Plat_LineWriter& operator=(const Plat_LineWriter&) = delete;

    // Appends raw text without a line end. Inline, as it runs for every piece of every line.
    void write(std::string_view text) {
        if (fd_ >= 0 && text.size() <= buf_.size() - used_) {
            // An empty view may have no data at all, which memcpy must not be given.
            if (!text.empty()) std::memcpy(buf_.data() + used_, text.data(), text.size());
            used_ += text.size();
            return;
        }
        writeSlow(text);
    }
    // Appends the pieces one after the other, then CR LF: one call per line of the file, and no
    // joined text is ever built.
    template <typename... Pieces>
    void writeLine(const Pieces&... pieces) {
        (write(std::string_view(pieces)), ...);
        write("\r\n");
    }
    // Room at the end of the buffer for a line of up to `size` bytes and its CR LF, to build the
    // line in place without a copy; nullptr when the buffer has less room left (then build it
    // elsewhere and writeLine it, which flushes as ever). endLineAt(end of the line) adds the
    // CR LF and makes it part of the output; without that call nothing written there counts.
    char* roomFor(std::size_t size) {
        return fd_ >= 0 && buf_.size() - used_ >= size + 2 ? buf_.data() + used_ : nullptr;
    }
    void endLineAt(char* end) {
        end[0] = '\r';
        end[1] = '\n';
        used_ = static_cast<std::size_t>(end + 2 - buf_.data());
    }
    // Flushes, syncs and renames the file over `path`; throws Plat_IoError when anything could
    // not be written or the name cannot be replaced (the temporary file is then gone).
    void close();
    // Flushes and syncs, but leaves the file under its temporary name: the caller decides later
    // whether it is published (synced then, when transient) or discarded. Throws as close() does.
    Plat_OutputFile finishUnpublished();
    // Closes without reporting and removes the temporary file, for the clean-up after a failure.
    void abandon();
    bool isOpen() const { return fd_ >= 0; }
    // Where the lines go until the file is closed.
    const std::string& tempPath() const { return file_.tempPath(); }
    const std::string& path() const { return path_; }

    // Test hook: when set, writing fails with ENOSPC once this many bytes have gone to the file
    // (simulates a full disk on machines where no small file system can be mounted).
    static void setFailAfterBytes(std::int64_t bytes) { failAfter_ = bytes; }
    // Test hook: the buffer size of writers opened from now on (0: the normal 256 KiB).
    static void setBufferSize(std::size_t bytes) { bufferSize_ = bytes; }

private:
    void writeSlow(std::string_view text);
    void flush();

    std::string path_;
    Plat_OutputFile file_;
    int fd_ = -1;  // file_'s descriptor while lines may be written
    Plat_Block buf_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t startedToDisk_ = 0;  // bytes the disk was told to write out already
    bool transient_ = false;
    static inline std::int64_t failAfter_ = -1;
    static inline std::size_t bufferSize_ = 0;
};
