#pragma once
// A file for lines written once and read back once, in the folder of the output they belong to
// (the KML's line coordinates, kept while its placemarks are written). Where the file system
// allows it the file has no name at all (O_TMPFILE), so nothing of it can stay behind, not even
// after a crash; elsewhere it gets a hidden name that is removed at once. Memory stays at one
// buffer however much is written. Failures are Plat_IoError naming the output it belongs to.
#include "Plat_Block.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class Plat_ScratchFile {
public:
    // Creates the file in the folder of `forPath`; throws Plat_IoError (Create) when it cannot.
    explicit Plat_ScratchFile(const std::string& forPath);
    ~Plat_ScratchFile();
    Plat_ScratchFile(const Plat_ScratchFile&) = delete;
    Plat_ScratchFile& operator=(const Plat_ScratchFile&) = delete;

    // As Plat_LineWriter's: raw text, and room to build a line of up to `size` bytes in place.
    void write(std::string_view text) {
        if (text.size() <= buf_.size() - used_) {
            if (!text.empty()) std::memcpy(buf_.data() + used_, text.data(), text.size());
            used_ += text.size();
            return;
        }
        writeSlow(text);
    }
    char* roomFor(std::size_t size) { return buf_.size() - used_ >= size + 2 ? buf_.data() + used_ : nullptr; }
    void endLineAt(char* end) {
        end[0] = '\r';
        end[1] = '\n';
        used_ = static_cast<std::size_t>(end + 2 - buf_.data());
    }
    // Hands every byte written, in order and in pieces, to take(std::string_view): once, when
    // everything is written. Throws Plat_IoError.
    template <typename Take>
    void readBack(Take&& take) {
        flush();
        rewind();
        for (;;) {
            const std::size_t n = readBlock();
            if (n == 0) break;
            take(std::string_view(buf_.data(), n));
        }
    }

private:
    void writeSlow(std::string_view text);
    void flush();
    void rewind();
    std::size_t readBlock();

    std::string forPath_;
    int fd_ = -1;
    Plat_Block buf_;
    std::size_t used_ = 0;
};
