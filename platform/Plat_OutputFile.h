#pragma once
// An output file that is either whole under its final name or not there at all. It is written as
// a hidden temporary file in the same folder (".<final name>.<random>", created exclusively,
// readable by the owner only), and only when complete is it synced to the disk, given the mode a
// new file gets, renamed over the final name and its folder synced (at once, or with the other
// names of its conversion: Plat_FolderSyncs). Whatever stands at the final name (an old output,
// a symbolic link) is replaced, never followed or appended to. The temporary file is registered
// with Plat_Cleanup, so an interrupt removes it.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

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
    // Finishes the file when still open, renames it over the final name and syncs the folder
    // (or leaves that to the thread's Plat_FolderSyncs). Throws Plat_IoError: Create when the
    // final name cannot be replaced (a folder there, a folder that refuses it); the temporary
    // file is then removed.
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

// The folder syncs of one conversion, made together. While an object of this class lives on a
// thread, a publish on that thread renames without syncing the folder; the folder is synced once,
// by syncNow before the completion message, or when the object goes. Each file was synced before
// its rename, so only the names wait, and never past the message. Every sync of a folder is a
// commit of the file system's journal, a flush of the disk's cache: one per folder in place of
// one per output spares two of a page conversion's six.
class Plat_FolderSyncs {
public:
    Plat_FolderSyncs();
    ~Plat_FolderSyncs();  // syncs what is still waiting; a failure then is not reported
    Plat_FolderSyncs(const Plat_FolderSyncs&) = delete;
    Plat_FolderSyncs& operator=(const Plat_FolderSyncs&) = delete;

    // Syncs the folders of the renames so far. Throws Plat_IoError (Write, naming the last file
    // put in the folder that could not be synced); the files stay: each is whole, and only its
    // name is not known to be on the disk.
    void syncNow();
    // The same, for the calling thread's object if it has one, never failing: after a failure,
    // the outputs that stay are on the disk before the failure is told.
    static void syncWaiting() noexcept;
    // Run by Plat_OutputFile: true when the folder of `path` is left to this thread's object.
    static bool leaveToThread(const std::string& folder, const std::string& path);

private:
    // Syncs every waiting folder: the errno of the first that failed and its last file, else 0.
    std::pair<int, std::string> syncAll() noexcept;

    std::vector<std::pair<std::string, std::string>> waiting_;  // folder, the last file put there
    Plat_FolderSyncs* outer_;
};
