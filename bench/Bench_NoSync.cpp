// libbrackenfold-bench-nosync.so: preloaded into brackenfold-cli by bench/run.sh, it turns
// fsync, fdatasync and sync_file_range into calls that return at once, so the benchmark can weigh
// what syncing each output (before its rename) costs against a run that leaves the data to the
// page cache. sync_file_range goes too: the writer starts the disk with it on the way, and under
// load it waits for the disk's queue as a sync does.
// Never for real use: a crash after such a run can lose what the completion message announced.
#include <sys/types.h>

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
extern "C" int sync_file_range(int, off64_t, off64_t, unsigned int) { return 0; }
