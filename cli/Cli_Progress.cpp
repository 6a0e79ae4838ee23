#include "Cli_Progress.h"

#include "common/Cmn_Texts.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kQuietTime = 500ms;   // work shorter than this shows no bar at all
constexpr auto kRedrawEvery = 100ms;  // a terminal needs no more
constexpr int kCells = 30;

const char* Cli_StepName(Plat_ProgressStep step) {
    switch (step) {
    case Plat_ProgressStep::GpsLog: return Cmn_StepGpsLog;
    case Plat_ProgressStep::ExportData: return Cmn_StepExportData;
    case Plat_ProgressStep::MarkerFile: return Cmn_StepMarkerFile;
    case Plat_ProgressStep::Page: return Cmn_StepPage;
    case Plat_ProgressStep::Kml: return Cmn_StepKml;
    case Plat_ProgressStep::Gpx: return Cmn_StepGpx;
    }
    return "";
}

// "[", `filled` cells of "#" and the rest of "-", "] ".
std::string Cli_Bar(int filled) {
    std::string text = "[";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(kCells - filled), '-');
    text += "] ";
    return text;
}

}  // namespace

std::string Cli_ProgressText(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) {
    const std::uint64_t percent = total == 0 ? 0 : (done >= total ? 100 : done * 100 / total);
    std::string text = Cli_Bar(static_cast<int>(percent * kCells / 100));
    std::string number = std::to_string(percent);
    text.append(3 - number.size(), ' ');
    text += number;
    text += "% ";
    text += Cli_StepName(step);
    return text;
}

std::string Cli_FilesProgressText(std::size_t done, std::size_t total) {
    if (done > total) done = total;
    const std::size_t filled = total == 0 ? 0 : done * kCells / total;
    std::string text = Cli_Bar(static_cast<int>(filled));
    const std::string all = std::to_string(total);
    const std::string number = std::to_string(done);
    text.append(all.size() - number.size(), ' ');  // the bar keeps its place as the count grows
    text += number;
    text += '/';
    text += all;
    text += ' ';
    text += Cmn_ProgressFiles;
    return text;
}

Cli_Progress::Cli_Progress(std::ostream& out, bool terminal, Clock clock)
    : out_(out), terminal_(terminal), clock_(std::move(clock)), start_(clock_()) {}

void Cli_Progress::begin() {
    std::lock_guard lock(mutex_);
    clearLocked();
    start_ = clock_();
}

void Cli_Progress::beginFiles(std::size_t total) {
    std::lock_guard lock(mutex_);
    clearLocked();
    countingFiles_ = true;
    filesDone_ = 0;
    filesTotal_ = total;
    start_ = clock_();
}

void Cli_Progress::fileDone() {
    std::lock_guard lock(mutex_);
    if (!countingFiles_) return;
    ++filesDone_;
    draw(Cli_FilesProgressText(filesDone_, filesTotal_), filesDone_ >= filesTotal_);
}

void Cli_Progress::progress(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) {
    std::lock_guard lock(mutex_);
    if (countingFiles_) {
        // A step of one of the files: only a sign of life, which may bring up the bar.
        draw(Cli_FilesProgressText(filesDone_, filesTotal_), false);
        return;
    }
    // A finished step is always shown; between, the bar is redrawn at a terminal's pace.
    draw(Cli_ProgressText(step, done, total), total != 0 && done >= total);
}

void Cli_Progress::draw(std::string text, bool finished) {
    if (!terminal_) return;
    const auto now = clock_();
    if (now - start_ < kQuietTime) return;
    if (text == drawn_) return;
    if (!drawn_.empty() && !finished && now - drawnAt_ < kRedrawEvery) return;
    out_ << '\r' << text << "\x1b[K" << std::flush;  // the escape erases what a longer bar left
    drawn_ = std::move(text);
    drawnAt_ = now;
}

void Cli_Progress::clear() {
    std::lock_guard lock(mutex_);
    clearLocked();
}

void Cli_Progress::clearLocked() {
    if (drawn_.empty()) return;
    out_ << "\r\x1b[K" << std::flush;
    drawn_.clear();
}
