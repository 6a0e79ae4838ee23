// libbrackenfold-test-dirsync-eio.so: preloaded into brackenfold-cli by the tests, it makes every
// sync of a folder fail with EIO (a disk that fails under the file system), and lets the syncs of
// files succeed at once.
#include <cerrno>
#include <sys/stat.h>

extern "C" int fsync(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return 0;
}
