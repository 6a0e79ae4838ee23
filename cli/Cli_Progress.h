#pragma once
// The command line's progress bar. It is drawn on stderr only when stderr is a terminal and the
// conversion of a file (or of a batch of files) has run longer than half a second; otherwise
// nothing at all is written, so scripts and logs see no noise. For one file the bar shows the
// share of the step at work; for several it counts the files done. Every call may come from any
// thread.
#include "platform/Plat_Progress.h"

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

class Cli_Progress : public Plat_ProgressSink {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // terminal: whether `out` is a terminal. The clock is the steady clock unless a test gives one.
    Cli_Progress(std::ostream& out, bool terminal, Clock clock = &std::chrono::steady_clock::now);

    // A file's conversion starts: the half second is counted from here.
    void begin();
    void progress(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) override;
    // Takes the bar off the line, if one is drawn, so the next text starts on a clean line.
    void clear();
    // A batch of `total` files starts: from here the bar counts files done instead of the share
    // of a step, and the half second is counted once for the whole batch.
    void beginFiles(std::size_t total);
    void fileDone();

private:
    void draw(std::string text, bool finished);
    void clearLocked();

    std::mutex mutex_;
    bool countingFiles_ = false;
    std::size_t filesDone_ = 0;
    std::size_t filesTotal_ = 0;
    std::ostream& out_;
    bool terminal_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawnAt_;
    std::string drawn_;  // the bar as it stands on the terminal, empty when none is drawn
};

// The bar's text for one report: the step, the share of its input read, and a bar of 30 cells.
std::string Cli_ProgressText(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total);
// The bar's text for a batch: files done of the total, and a bar of 30 cells.
std::string Cli_FilesProgressText(std::size_t done, std::size_t total);
