#include "Plat_Cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// A slot is free (0), being filled (1) or live (2). Only a live slot's path is read by the
// handler; a path is written only into a slot its writer has claimed.
enum : int { kFree = 0, kFilling = 1, kLive = 2 };

struct Plat_CleanupSlot {
    std::atomic<int> state{kFree};
    char path[Plat_CleanupPathMax];
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots without a lock");

Plat_CleanupSlot g_slots[Plat_CleanupSlots];

extern "C" void Plat_OnInterrupt(int signo) {
    Plat_RemoveTemporaries();
    ::_exit(128 + signo);
}

}  // namespace

int Plat_RegisterTemporary(const std::string& path) {
    if (path.empty() || path.size() >= Plat_CleanupPathMax || path.find('\0') != std::string::npos) return -1;
    for (int i = 0; i < Plat_CleanupSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].state.store(kLive, std::memory_order_release);
        return i;
    }
    return -1;
}

void Plat_ForgetTemporary(int slot) {
    if (slot < 0 || slot >= Plat_CleanupSlots) return;
    g_slots[slot].state.store(kFree, std::memory_order_release);
}

int Plat_TemporaryCount() {
    int n = 0;
    for (const Plat_CleanupSlot& s : g_slots) n += s.state.load(std::memory_order_acquire) == kLive ? 1 : 0;
    return n;
}

void Plat_RemoveTemporaries() noexcept {
    for (Plat_CleanupSlot& s : g_slots)
        if (s.state.load(std::memory_order_acquire) == kLive) (void)::unlink(s.path);
}

void Plat_InstallInterruptHandlers() {
    struct sigaction sa {};
    sa.sa_handler = Plat_OnInterrupt;
    sigemptyset(&sa.sa_mask);
    // One clean-up at a time: the other two wait while the first runs.
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGHUP);
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) (void)::sigaction(signo, &sa, nullptr);
}
