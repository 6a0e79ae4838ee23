// A GPS log dropped in mode 0 (import text only) or mode 1 (the whole chain), read as a
// GPS-CS1K log or as the log of any NMEA receiver.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t h = fuzz::Hash(data, size);
    const int mode = (h >> 16) & 1;
    const bool anyNmea = (h >> 17) & 1;
    fuzz::DropAndCheck(mode, "track.log", data, size, anyNmea);
    return 0;
}
