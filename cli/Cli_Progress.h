#pragma once
// The command line's progress bar. It is drawn on stderr only when stderr is a terminal and the
// conversion of a file has run longer than half a second; otherwise nothing at all is written,
// so scripts and logs see no noise.
#include "platform/Plat_Progress.h"

#include <chrono>
#include <cstdint>
#include <functional>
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

private:
    std::ostream& out_;
    bool terminal_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawnAt_;
    std::string drawn_;  // the bar as it stands on the terminal, empty when none is drawn
};

// The bar's text for one report: the step, the share of its input read, and a bar of 30 cells.
std::string Cli_ProgressText(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total);
