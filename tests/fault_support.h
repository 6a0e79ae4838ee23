#pragma once
// Pieces of the fault and bad-input tests: a drop run in a child process (so that it can run as
// an unprivileged user, be timed out and have its memory measured), the boxes as one-line texts,
// the folder's entries, and a small file system that fills up.
#include "app/Main_Dispatch.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

// A box as one line: flags, a tab, the text with CR LF as \n and the folder as {DIR}.
inline std::string BoxLine(const Plat_BoxMessage& m, const std::string& dir) {
    std::string text;
    for (std::size_t i = 0; i < m.text.size(); ++i) {
        if (m.text.compare(i, 2, "\r\n") == 0) {
            text += "\\n";
            ++i;
        } else if (!dir.empty() && m.text.compare(i, dir.size(), dir) == 0) {
            text += "{DIR}";
            i += dir.size() - 1;
        } else {
            text += m.text[i];
        }
    }
    return std::to_string(m.flags) + "\t" + text;
}

// Every entry of a folder: files by name, folders by name with "/".
inline std::set<std::string> Entries(const std::filesystem::path& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    return out;
}

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// True when every folder above the path lets other users pass, as a drop run as "nobody" needs.
inline bool OthersCanReach(const std::filesystem::path& path) {
    for (auto p = std::filesystem::absolute(path).parent_path(); !p.empty(); p = p.parent_path()) {
        std::error_code ec;
        auto perms = std::filesystem::status(p, ec).permissions();
        if (ec || (perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

// What a drop in a child process showed, and how much memory it took beyond what it started with.
struct ChildRun {
    std::vector<std::string> boxes;  // BoxLine of each box, in order
    long peakGrowthKb = -1;
    bool exitedCleanly = false;
    std::string how;  // how the child ended, when it did not end cleanly
};

// A figure of /proc/self/status in kB ("VmHWM: %ld kB", "VmRSS: %ld kB"), or -1.
inline long StatusKb(const char* format) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, format, &kb) == 1) break;
    std::fclose(f);
    return kb;
}

// Starts the peak anew at the present size; a child inherits its parent's peak otherwise, and
// the free memory the parent kept would hide what the child takes.
inline long ResetPeakKb() {
    ::malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return StatusKb("VmRSS: %ld kB");
}

// Runs `drop` in a child: as the user "nobody" when asked and the tests run as root (root
// ignores permission bits), killed after `seconds`. The boxes come back through a pipe.
inline ChildRun RunInChild(const std::function<void(RecordingSink&)>& drop, const std::string& dir, bool unprivileged,
                           unsigned seconds = 120) {
    ChildRun result;
    const ForkedRun run = RunForked([&] {
        ::alarm(seconds);
        if (unprivileged && RunningAsRoot()) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        }
        RecordingSink sink;
        const long before = ResetPeakKb();
        drop(sink);
        const long after = StatusKb("VmHWM: %ld kB");
        std::string out = std::to_string(after - before) + "\n";
        for (const auto& b : sink.boxes) {
            std::string line = BoxLine(b, dir);
            for (char& c : line)
                if (c == '\n') c = ' ';  // CR LF inside a box is already \n
            out += line + "\n";
        }
        return out;
    });
    if (run.status == -1) {
        result.how = "no child started";
        return result;
    }
    const int status = run.status;
    const std::string& all = run.output;
    result.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.exitedCleanly)
        result.how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                         : "exit status " + std::to_string(WEXITSTATUS(status));
    std::size_t nl = all.find('\n');
    if (nl == std::string::npos) return result;
    result.peakGrowthKb = std::stol(all.substr(0, nl));
    for (std::size_t start = nl + 1; start < all.size();) {
        std::size_t end = all.find('\n', start);
        result.boxes.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// A tmpfs of its own, mounted where the machine allows it (root outside a locked-down container).
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& at) : path_(at) {
        std::filesystem::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0777") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Fills the disk with one file so that exactly `pages` pages stay free.
    bool leaveFree(std::uint64_t pages, const std::string& fillerName) {
        struct statvfs st {};
        if (::statvfs(path_.c_str(), &st) != 0 || st.f_bavail < pages) return false;
        std::string filler((st.f_bavail - pages) * st.f_bsize, 'f');
        std::ofstream(path_ / fillerName, std::ios::binary) << filler;
        return ::statvfs(path_.c_str(), &st) == 0 && st.f_bavail == pages;
    }
    // Makes the whole file system read-only.
    bool remountReadOnly() {
        return mounted_ && ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                                   "size=512k,mode=0777") == 0;
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};
