// A Mapple export file dropped in mode 3: export reader, track reader, page and KML.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::DropAndCheck(3, "export.csv", data, size);
    return 0;
}
