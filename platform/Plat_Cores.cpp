#include "Plat_Cores.h"

#include <thread>

#include <sched.h>

unsigned Plat_CoreCount() {
    // A process limited to a few processors (taskset, a container) must not start a thread for
    // every processor of the machine.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}
