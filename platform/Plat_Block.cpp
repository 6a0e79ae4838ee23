/*
 * Recycles aligned buffers through a per-thread list: take looks there for an exact size before
 * asking the heap, and give refills it until the slots or the byte limit run out.
 */
#include "Plat_Block.h"

#include <array>
#include <new>

namespace {

constexpr std::size_t kAlignment = 4096;

// Must pass the same alignment as the operator new in take; a plain delete would be undefined
// behaviour.
void Plat_FreeBlock(char* data) noexcept { ::operator delete(data, std::align_val_t{kAlignment}); }

struct Plat_KeptBlocks {
    struct Kept {
        char* data;
        std::size_t size;
    };
    std::array<Kept, 8> blocks{};
    std::size_t count = 0;
    std::size_t bytes = 0;
    std::size_t made = 0;

    void release() noexcept {
        for (std::size_t i = 0; i < count; ++i) Plat_FreeBlock(blocks[i].data);
        count = 0;
        bytes = 0;
    }
    ~Plat_KeptBlocks() { release(); }
};

thread_local Plat_KeptBlocks tKept;

}  // namespace

char* Plat_BlockCache::take(std::size_t size) {
    Plat_KeptBlocks& kept = tKept;
    for (std::size_t i = kept.count; i-- > 0;) {
        if (kept.blocks[i].size != size) continue;
        char* data = kept.blocks[i].data;
        // The last entry fills the gap: taking slot 0 of 3 moves slot 2 there and leaves 2.
        kept.blocks[i] = kept.blocks[--kept.count];
        kept.bytes -= size;
        return data;
    }
    char* data = static_cast<char*>(::operator new(size, std::align_val_t{kAlignment}));
    ++kept.made;
    return data;
}

void Plat_BlockCache::give(char* data, std::size_t size) noexcept {
    Plat_KeptBlocks& kept = tKept;
    // The limit itself is allowed: with 3 MiB kept, a 1 MiB block still fits.
    if (kept.count == kept.blocks.size() || kept.bytes + size > kMaxKeptBytes) {
        Plat_FreeBlock(data);
        return;
    }
    kept.blocks[kept.count++] = {data, size};
    kept.bytes += size;
}

void Plat_BlockCache::releaseAll() noexcept { tKept.release(); }

std::size_t Plat_BlockCache::keptBytes() noexcept { return tKept.bytes; }

std::size_t Plat_BlockCache::newBlocks() noexcept { return tKept.made; }
