// libbrackenfold-bench-nosync.so: preloaded into brackenfold-cli by bench/run.sh, it turns
// fsync and fdatasync into calls that return at once, so the benchmark can weigh what syncing
// each output (before its rename) costs against a run that leaves the data to the page cache.
// Never for real use: a crash after such a run can lose what the completion message announced.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
