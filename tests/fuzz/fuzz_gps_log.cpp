// A GPS-CS1K log dropped in mode 0 (import text only) or mode 1 (the whole chain).
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int mode = (fuzz::Hash(data, size) >> 16) & 1;
    fuzz::DropAndCheck(mode, "track.log", data, size);
    return 0;
}
