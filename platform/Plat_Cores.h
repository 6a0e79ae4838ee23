#pragma once
// How many processors this program may run on.

// The processors of the process's affinity mask (what `nproc` counts), at least 1.
unsigned Plat_CoreCount();
