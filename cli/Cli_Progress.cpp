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
    }
    return "";
}

}  // namespace

std::string Cli_ProgressText(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) {
    const std::uint64_t percent = total == 0 ? 0 : (done >= total ? 100 : done * 100 / total);
    const int filled = static_cast<int>(percent * kCells / 100);
    std::string text = "[";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(kCells - filled), '-');
    text += "] ";
    std::string number = std::to_string(percent);
    text.append(3 - number.size(), ' ');
    text += number;
    text += "% ";
    text += Cli_StepName(step);
    return text;
}

Cli_Progress::Cli_Progress(std::ostream& out, bool terminal, Clock clock)
    : out_(out), terminal_(terminal), clock_(std::move(clock)), start_(clock_()) {}

void Cli_Progress::begin() {
    clear();
    start_ = clock_();
}

void Cli_Progress::progress(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) {
    if (!terminal_) return;
    const auto now = clock_();
    if (now - start_ < kQuietTime) return;
    std::string text = Cli_ProgressText(step, done, total);
    if (text == drawn_) return;
    // A finished step is always shown; between, the bar is redrawn at a terminal's pace.
    const bool finished = total != 0 && done >= total;
    if (!drawn_.empty() && !finished && now - drawnAt_ < kRedrawEvery) return;
    out_ << '\r' << text << "\x1b[K" << std::flush;  // the escape erases what a longer bar left
    drawn_ = std::move(text);
    drawnAt_ = now;
}

void Cli_Progress::clear() {
    if (drawn_.empty()) return;
    out_ << "\r\x1b[K" << std::flush;
    drawn_.clear();
}
