#pragma once
// A buffer for file blocks, aligned to a memory page: the kernel copies file data into and out
// of such a buffer several times faster than at an address that is merely 16-byte aligned.
#include <cstddef>
#include <new>

class Plat_Block {
public:
    explicit Plat_Block(std::size_t size)
        : data_(static_cast<char*>(::operator new(size, std::align_val_t{kAlignment}))), size_(size) {}
    ~Plat_Block() { ::operator delete(data_, std::align_val_t{kAlignment}); }
    Plat_Block(const Plat_Block&) = delete;
    Plat_Block& operator=(const Plat_Block&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kAlignment = 4096;
    char* data_;
    std::size_t size_;
};
