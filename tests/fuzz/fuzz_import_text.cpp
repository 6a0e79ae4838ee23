// A Mapple import text dropped in mode 2: track reader, marker file, page and KML.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::DropAndCheck(2, "track.txt", data, size);
    return 0;
}
