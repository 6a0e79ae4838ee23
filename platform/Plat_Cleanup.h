#pragma once
// The temporary files a process has open right now, so that an interrupt can take them away.
// Outputs are written under hidden temporary names and renamed into place only when complete;
// SIGINT, SIGTERM or SIGHUP in the middle must not leave those temporary files behind. The list
// is a fixed table that a signal handler can read without taking a lock or touching the heap.
#include <string>

// Slots of the table; a conversion holds two or three temporary files at once, and the command
// line runs up to a quarter of this many conversions at once.
inline constexpr int Plat_CleanupSlots = 256;
// The longest path the table holds (a longer one cannot be registered).
inline constexpr std::size_t Plat_CleanupPathMax = 4096;

// Adds a path; gives its slot, or -1 when the table is full or the path too long.
int Plat_RegisterTemporary(const std::string& path);
// Takes the path of the slot off the table (after the file was renamed or removed).
void Plat_ForgetTemporary(int slot);
// How many paths the table holds now.
int Plat_TemporaryCount();

// Removes every registered file. Async-signal-safe: only unlink is called.
void Plat_RemoveTemporaries() noexcept;

// SIGINT, SIGTERM and SIGHUP remove every registered file and end the process at once with
// 128 + the signal's number (130, 143, 129), as a shell reports an interrupted command.
void Plat_InstallInterruptHandlers();
