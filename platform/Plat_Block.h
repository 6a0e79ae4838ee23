#pragma once
// A buffer for file blocks, aligned to a memory page: the kernel copies file data into and out
// of such a buffer several times faster than at an address that is merely 16-byte aligned.
//
// A thread keeps the blocks it frees for its next file (Plat_BlockCache). Fresh blocks are new
// mappings whose pages fault in on first use, and every fault, mapping and unmapping of one
// process queues on the same address-space lock: with several conversions on threads of one
// process (--jobs) the threads waited there, and every file paid the faults again.
#include <cstddef>

namespace Plat_BlockCache {
// A kept block of exactly `size` bytes, or a new one.
char* take(std::size_t size);
// Keeps the block for the thread's next take, or frees it when the thread keeps enough.
void give(char* data, std::size_t size) noexcept;
// Frees every block the calling thread keeps.
void releaseAll() noexcept;
// Bytes the calling thread keeps now, and the blocks it has had to ask the heap for.
std::size_t keptBytes() noexcept;
std::size_t newBlocks() noexcept;
// The most a thread keeps: a conversion's blocks (an input block and a few output buffers).
inline constexpr std::size_t kMaxKeptBytes = std::size_t{4} << 20;
}  // namespace Plat_BlockCache

class Plat_Block {
public:
    explicit Plat_Block(std::size_t size) : data_(Plat_BlockCache::take(size)), size_(size) {}
    ~Plat_Block() { Plat_BlockCache::give(data_, size_); }
    Plat_Block(const Plat_Block&) = delete;
    Plat_Block& operator=(const Plat_Block&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_;
    std::size_t size_;
};
