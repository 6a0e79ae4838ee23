// brackenfold-cli: the conversions of the window for batch work and scripts.
#include "app/Main_Dispatch.h"
#include "cli/Cli_Batch.h"
#include "cli/Cli_Options.h"
#include "cli/Cli_Progress.h"
#include "common/Cmn_Texts.h"
#include "common/Cmn_Version.h"
#include "platform/Plat_Cleanup.h"
#include "platform/Plat_Clock.h"
#include "platform/Plat_Cores.h"
#include "platform/Plat_MessageSink.h"
#include "platform/Plat_SettingsPath.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// What one file has to tell, held until every file before it has told its own, so that a
// file's lines stand together and the files in the order of the command line, however many
// run at once.
struct Cli_FileReport {
    struct Piece {
        bool error;  // stderr, else stdout
        std::string text;
    };
    std::vector<Piece> pieces;
    bool completed = false;

    void add(bool error, std::string text) { pieces.push_back({error, std::move(text)}); }
    void print() const {
        for (const Piece& p : pieces) {
            std::ostream& os = p.error ? std::cerr : std::cout;
            os << p.text;
            os.flush();
        }
    }
};

// Every line of `text` on stderr, each after "brackenfold-cli: FILE: ", so that the line says
// which of many files it concerns.
std::string Cli_Prefixed(const std::string& file, std::string_view text) {
    const std::string prefix = std::string(Cmn_CliPrefix) + file + ": ";
    std::string out;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        out += prefix;
        out += line;
        out += '\n';
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// Boxes become lines: information on stdout, stop and exclamation on stderr. Quiet, the
// information (the completion message and what it tells under it) is left out.
class Cli_RecordingSink : public Plat_MessageSink {
public:
    Cli_RecordingSink(Cli_FileReport& report, std::string file, bool quiet)
        : report_(report), file_(std::move(file)), quiet_(quiet) {}
    void show(const Plat_BoxMessage& m) override {
        std::string text;
        for (std::size_t i = 0; i < m.text.size(); ++i) {
            if (m.text[i] == '\r' && i + 1 < m.text.size() && m.text[i + 1] == '\n') continue;
            text += m.text[i];
        }
        const bool information = (m.flags & 0x70) == Plat_BoxInformation;
        if (information && quiet_) return;
        report_.add(!information, information ? text + '\n' : Cli_Prefixed(file_, text));
        // What a box shows under its text is told on stderr, after the message itself.
        if (!m.note.empty()) report_.add(true, Cli_Prefixed(file_, m.note));
        // The box keeps its fixed text; say here where the rejected line stands.
        if (!m.file.empty() && m.text.find(m.file) == std::string::npos) {
            std::string where = m.file;
            if (m.line > 0) where += ':' + std::to_string(m.line);
            report_.add(true, Cli_Prefixed(file_, where));
        }
    }

private:
    Cli_FileReport& report_;
    std::string file_;
    bool quiet_;
};

// Scripts read the list of written files from stdout: when it could not be written (a full disk,
// a closed pipe), that is said on stderr and the run fails, whatever was converted.
int Cli_CheckedExit(int status) {
    errno = 0;
    std::cout.flush();
    const bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!lost) return status;
    const int err = errno;
    std::cerr << "brackenfold-cli: " << Cmn_MsgStdoutWriteError;
    if (err != 0) std::cerr << " (" << std::strerror(err) << ")";
    std::cerr << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl-C, kill and a closed terminal remove the half-written temporary files.
    Plat_InstallInterruptHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    Cli_Options options;
    std::string error;
    if (!Cli_Parse(args, Cli_DefaultRequest(Plat_SettingsPath(Cmn_SettingsFileName)), options, error)) {
        std::cerr << Cmn_CliPrefix << error << "\n" << Cmn_CliPrefix << "詳しくは brackenfold-cli --help (see --help)\n";
        return 2;
    }
    if (options.Help) {
        std::cout << Cli_UsageText;
        return Cli_CheckedExit(0);
    }
    if (options.Version) {
        std::cout << "brackenfold-cli " << Cmn_Version << "\n";
        return Cli_CheckedExit(0);
    }
    const std::vector<std::string>& files = options.Files;
    // A folder that cannot take the outputs is told before any file is converted.
    if (!options.OutputDir.empty()) {
        if (!Cli_CheckOutputDir(options.OutputDir, error)) {
            std::cerr << Cmn_CliPrefix << error << "\n";
            return 2;
        }
        if (auto clash = Cli_OutputClash(options.Request.Mode, files, options.OutputDir)) {
            std::cerr << Cmn_CliPrefix << files[clash->second] << ": " << files[clash->first] << Cmn_MsgOutputClash
                      << files[clash->first] << Cmn_MsgOutputClashEnd << "\n";
            return 2;
        }
    }
    // Each conversion holds up to three temporary files at once, and an interrupt must find them
    // all in its table: beyond a quarter of its slots, more files wait instead of running.
    const unsigned jobs = std::min<unsigned>(options.Jobs == 0 ? Plat_CoreCount() : options.Jobs, Plat_CleanupSlots / 4);
    Cli_Progress progress(std::cerr, !options.Quiet && ::isatty(STDERR_FILENO) == 1);
    const bool batch = files.size() > 1;
    if (batch) progress.beginFiles(files.size());

    std::vector<Cli_FileReport> reports(files.size());
    auto run = [&](std::size_t i) {
        Cli_FileReport& report = reports[i];
        Cli_RecordingSink sink(report, files[i], options.Quiet);
        Plat_SystemClock clock;
        Cmn_Env env{sink, clock, &progress, options.OutputDir};
        ConversionRequest request = options.Request;
        request.DroppedFiles = {files[i]};
        if (!batch) progress.begin();
        DispatchOutcome outcome = Main_DispatchDrop(env, request);
        report.completed = outcome.Completed;
        if (!outcome.Completed) return;
        for (const std::string& written : outcome.WrittenFiles) report.add(false, written + '\n');
    };
    bool allCompleted = true;
    auto finished = [&](std::size_t i) {
        if (!reports[i].pieces.empty()) progress.clear();
        reports[i].print();
        if (!reports[i].completed) allCompleted = false;
        reports[i] = {};  // told: its texts need no memory any more
        if (batch) progress.fileDone();
    };
    Cli_RunBatch(files.size(), jobs, Cli_BatchWaits(options.Request.Mode, files, options.OutputDir), run, finished);
    progress.clear();
    return Cli_CheckedExit(allCompleted ? 0 : 1);
}
