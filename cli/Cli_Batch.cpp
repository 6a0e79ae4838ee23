#include "Cli_Batch.h"

#include "app/Main_Outputs.h"
#include "platform/Plat_FileSystem.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <sys/stat.h>

namespace {

// Output names begin with the clock's yyyymmddhhmmss and "_", once or (the page of modes 1 and
// 3) twice. Names are compared with zeros in the place of the digits: two files whose outputs
// agree but for the time would collide when converted in the same second.
constexpr std::size_t kStampDigits = 14;

// A path as the file system knows its folder, so "d/a", "./d/a" and "link-to-d/a" agree.
std::string Cli_NameKey(const std::string& path) {
    std::string dir(Plat_DirPart(path));
    if (dir.empty()) dir.push_back('.');
    std::string key = dir;
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
        key = real;
        key += '/';
        std::free(real);
    }
    key += Plat_FileName(path);
    return key;
}

// The file itself: its device and inode when it exists.
std::string Cli_FileKey(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::string key(1, '?');  // appended: GCC 12 warns falsely (-Wrestrict) of "?" + string
    key += Cli_NameKey(path);
    return key;
}

// The output names the file could be: its name with zeros in place of the digits of one or two
// leading stamps.
std::vector<std::string> Cli_AsOutputKeys(const std::string& path) {
    std::vector<std::string> keys;
    std::string name(Plat_FileName(path));
    const std::string dir(Plat_DirPart(path));
    std::size_t at = 0;
    for (int stamps = 0; stamps < 2; ++stamps, at += kStampDigits + 1) {
        if (name.size() <= at + kStampDigits || name[at + kStampDigits] != '_') break;
        const auto digits = name.begin() + static_cast<std::ptrdiff_t>(at);
        if (!std::all_of(digits, digits + kStampDigits, [](char c) { return c >= '0' && c <= '9'; })) break;
        std::fill(digits, digits + kStampDigits, '0');
        keys.push_back(Cli_NameKey(dir + name));
    }
    return keys;
}

}  // namespace

std::vector<std::vector<std::size_t>> Cli_BatchWaits(ConversionMode mode, const std::vector<std::string>& files,
                                                     const std::string& outputDir) {
    const Plat_DateTime anyTime{std::string(8, '0'), std::string(6, '0')};
    // Per name: the last file that writes it and the files since then that could read it. Files
    // that write one name follow each other; a reader follows the writer before it, and the
    // next writer follows the readers.
    struct NameUse {
        std::optional<std::size_t> writer;
        std::vector<std::size_t> readers;
    };
    std::unordered_map<std::string, std::size_t> lastOfFile;
    std::unordered_map<std::string, NameUse> names;
    std::vector<std::vector<std::size_t>> waits(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::vector<std::size_t>& w = waits[i];
        const std::string fileKey = Cli_FileKey(files[i]);
        if (auto it = lastOfFile.find(fileKey); it != lastOfFile.end()) w.push_back(it->second);
        lastOfFile[fileKey] = i;
        for (const std::string& output : Main_OutputPaths(mode, files[i], anyTime, outputDir)) {
            NameUse& use = names[Cli_NameKey(output)];
            if (use.writer && *use.writer != i) w.push_back(*use.writer);
            w.insert(w.end(), use.readers.begin(), use.readers.end());
            use.writer = i;
            use.readers.clear();
        }
        for (const std::string& key : Cli_AsOutputKeys(files[i])) {
            NameUse& use = names[key];
            if (use.writer && *use.writer != i) w.push_back(*use.writer);
            use.readers.push_back(i);
        }
        std::sort(w.begin(), w.end());
        w.erase(std::unique(w.begin(), w.end()), w.end());
    }
    return waits;
}

std::optional<std::pair<std::size_t, std::size_t>> Cli_OutputClash(ConversionMode mode, const std::vector<std::string>& files,
                                                                   const std::string& outputDir) {
    const Plat_DateTime anyTime{std::string(8, '0'), std::string(6, '0')};
    struct Writer {
        std::size_t index;
        std::string fileKey;
    };
    std::unordered_map<std::string, Writer> writers;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string fileKey = Cli_FileKey(files[i]);
        for (const std::string& output : Main_OutputPaths(mode, files[i], anyTime, outputDir)) {
            auto [it, added] = writers.try_emplace(Cli_NameKey(output), Writer{i, fileKey});
            // The same file named twice writes its own outputs again: no other file's are lost.
            if (!added && it->second.fileKey != fileKey) return std::make_pair(it->second.index, i);
        }
    }
    return std::nullopt;
}

void Cli_RunBatch(std::size_t count, unsigned jobs, const std::vector<std::vector<std::size_t>>& waits,
                  const std::function<void(std::size_t)>& run, const std::function<void(std::size_t)>& finished) {
    auto runOne = [&](std::size_t i) {
        try {
            run(i);
        } catch (...) {
            // Nothing to undo here: the file's own report says what it could.
        }
    };
    if (jobs <= 1 || count <= 1) {
        // Waits point back only, so the order of the command line keeps them all.
        for (std::size_t i = 0; i < count; ++i) {
            runOne(i);
            finished(i);
        }
        return;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> blocking(count);
    std::vector<std::vector<std::size_t>> waitedBy(count);
    std::set<std::size_t> ready;
    for (std::size_t i = 0; i < count; ++i) {
        blocking[i] = waits[i].size();
        for (std::size_t j : waits[i]) waitedBy[j].push_back(i);
        if (blocking[i] == 0) ready.insert(i);
    }
    std::vector<char> done(count, 0);
    std::size_t started = 0;
    std::size_t told = 0;

    auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !ready.empty() || started == count; });
            if (ready.empty()) return;
            const std::size_t i = *ready.begin();
            ready.erase(ready.begin());
            ++started;
            lock.unlock();
            runOne(i);
            lock.lock();
            done[i] = 1;
            for (std::size_t k : waitedBy[i])
                if (--blocking[k] == 0) ready.insert(k);
            while (told < count && done[told]) finished(told++);
            changed.notify_all();
        }
    };

    std::vector<std::thread> threads;
    const std::size_t extra = std::min<std::size_t>(jobs, count) - 1;
    for (std::size_t t = 0; t < extra; ++t) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    worker();
    for (std::thread& t : threads) t.join();
}
