#pragma once
// An output file that is either whole under its final name or not there at all. It is written as
// a hidden temporary file in the same folder (".<final name>.<random>", created exclusively,
// readable by the owner only), and only when complete is it synced to the disk, given the mode a
// new file gets, renamed over the final name and its folder synced. Whatever stands at the final
// name (an old output, a symbolic link) is replaced, never followed or appended to. The
// temporary file is registered with Plat_Cleanup, so an interrupt removes it.
#include <string>
#include <sys/types.h>

// The mode a new file gets: 0666 less the umask, read once for the process.
mode_t Plat_NewFileMode();

class Plat_OutputFile {
public:
    Plat_OutputFile() = default;
    // Creates the temporary file beside finalPath; throws Plat_IoError (Create, naming finalPath)
    // when it cannot, or when a folder stands at finalPath. `mode` is what the file gets when it
    // is finished; -1: Plat_NewFileMode().
    explicit Plat_OutputFile(const std::string& finalPath, int mode = -1);
    ~Plat_OutputFile() { discard(); }
    Plat_OutputFile(Plat_OutputFile&& other) noexcept;
    Plat_OutputFile& operator=(Plat_OutputFile&& other) noexcept;
    Plat_OutputFile(const Plat_OutputFile&) = delete;
    Plat_OutputFile& operator=(const Plat_OutputFile&) = delete;

    // The descriptor to write to while the file is open, else -1.
    int fd() const { return fd_; }
    // True while the temporary file exists (open, or finished and not yet renamed).
    bool pending() const { return !tempPath_.empty(); }
    const std::string& finalPath() const { return finalPath_; }
    const std::string& tempPath() const { return tempPath_; }

    // Gives the file its mode, syncs and closes it; it stays under its temporary name (and
    // registered) until publish, publishAs or discard. Throws Plat_IoError (Write or Close).
    void finish();
    // Finishes the file when still open, renames it over the final name and syncs the folder.
    // Throws Plat_IoError: Create when the final name cannot be replaced (a folder there, a
    // folder that refuses it); the temporary file is then removed.
    void publish() { publishAs(finalPath_); }
    // The same, under another name in the same folder.
    void publishAs(const std::string& path);
    // Closes and removes the temporary file; never fails. Nothing under a final name is touched.
    void discard() noexcept;

private:
    void closeFd() noexcept;

    std::string finalPath_;
    std::string tempPath_;
    int fd_ = -1;
    int slot_ = -1;
    mode_t mode_ = 0;
};
