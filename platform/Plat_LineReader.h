#pragma once
// Reads a text file line by line in large blocks. A line ends at LF; a CR right before the LF
// belongs to the line end, so CR LF and LF files read alike. A final line end starts no new line.
#include "Plat_Block.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class Plat_LineReader {
public:
    // Opens the file for reading; throws Plat_IoError when it cannot.
    explicit Plat_LineReader(const std::string& path);
    ~Plat_LineReader();
    Plat_LineReader(const Plat_LineReader&) = delete;
    Plat_LineReader& operator=(const Plat_LineReader&) = delete;

    // True when no further line can be read.
    bool atEnd() {
        if (fd_ >= 0 && pos_ < len_) return false;
        return atEndSlow();
    }
    // Gives the next line without its line end; the view lives until the next call.
    // Returns false at the end of the file. Throws Plat_IoError on a read failure.
    bool next(std::string_view& line) {
        // The usual line lies whole in the block: found here, inline, as it runs for every line.
        if (fd_ >= 0 && pos_ < len_) {
            const char* start = block_.data() + pos_;
            if (const void* hit = std::memchr(start, '\n', len_ - pos_)) {
                std::size_t n = static_cast<std::size_t>(static_cast<const char*>(hit) - start);
                pos_ += n + 1;
                consumed_ += n + 1;
                ++lineNumber_;
                if (n != 0 && start[n - 1] == '\r') --n;
                line = std::string_view(start, n);
                return true;
            }
        }
        return nextSlow(line);
    }
    // Number of the line last given by next(), counted from 1.
    std::uint64_t lineNumber() const { return lineNumber_; }
    std::uint64_t bytesConsumed() const { return consumed_; }
    std::uint64_t fileSize() const { return size_; }
    const std::string& path() const { return path_; }
    void close();

    // Test hook: the size of the blocks read from now on (0: the normal 1 MiB). Small blocks make
    // every line span several blocks.
    static void setBlockSize(std::size_t bytes) { blockSize_ = bytes; }

private:
    bool atEndSlow();
    bool nextSlow(std::string_view& line);
    bool fill();

    std::string path_;
    std::string carry_;  // a line that spans two blocks
    Plat_Block block_;
    int fd_ = -1;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eof_ = false;
    std::uint64_t lineNumber_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint64_t size_ = 0;
    static inline std::size_t blockSize_ = 0;
};
