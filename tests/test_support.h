#pragma once
// Shared pieces of the tests: a recording message sink, a fixed clock and a scratch folder.
#include "common/Bas_Cmn.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct RecordingSink : Plat_MessageSink {
    std::vector<Plat_BoxMessage> boxes;
    void show(const Plat_BoxMessage& m) override { boxes.push_back(m); }
};

struct FixedClock : Plat_Clock {
    Plat_DateTime value;
    explicit FixedClock(std::string date = "20090715", std::string time = "015709") : value{date, time} {}
    Plat_DateTime now() override { return value; }
};

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("brackenfold-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return file(name);
    }
    // Every regular file below the folder, by name relative to it, with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            out[std::filesystem::relative(e.path(), path).string()] = ss.str();
        }
        return out;
    }
};

// Runs `child` in a forked process and gives its exit status (as waitpid tells it) and the text
// it returned, which comes back through a pipe. The child ends with _exit: 0, or 4 when its text
// could not be written whole.
struct ForkedRun {
    int status = -1;
    std::string output;
};
inline ForkedRun RunForked(const std::function<std::string()>& child) {
    ForkedRun result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string out = child();
        for (std::size_t off = 0; off < out.size();) {
            ssize_t n = ::write(fds[1], out.data() + off, out.size() - off);
            if (n <= 0) ::_exit(4);
            off += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.output.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, &result.status, 0);
    return result;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A GPS-CS1K log of `records` fixes, one a second from 00:00:00 UTC, each at a position of its own.
inline std::string TestLogOf(int records) {
    std::string s = "@Sonygps/ver1.0/wgs-84\r\n";
    char line[128];
    for (int i = 0; i < records; ++i) {
        std::snprintf(line, sizeof line, "$GPGGA,%02d%02d%02d,3541.%04d,N,13945.%04d,E,1,05,2.3,50.1,M,35.2,M,,0000*7E\r\n",
                      i / 3600 % 24, i / 60 % 60, i % 60, i % 10000, (i * 7) % 10000);
        s += line;
    }
    return s;
}

// A Mapple import text of `records` points, one a second from 00:00:00.
inline std::string TestImportOf(int records) {
    std::string s;
    char line[64];
    for (int i = 0; i < records; ++i) {
        std::snprintf(line, sizeof line, "%02d:%02d:%02d,35.41.%02d.07,139.45.%02d.40,17,/\r\n", i / 3600 % 24,
                      i / 60 % 60, i % 60, i % 60, (i / 60) % 60);
        s += line;
    }
    return s;
}
