// brackenfold-cli: the conversions of the window for batch work and scripts.
#include "app/Main_Dispatch.h"
#include "cli/Cli_Options.h"
#include "cli/Cli_Progress.h"
#include "common/Cmn_Texts.h"
#include "common/Cmn_Version.h"
#include "platform/Plat_Cleanup.h"
#include "platform/Plat_Clock.h"
#include "platform/Plat_MessageSink.h"
#include "platform/Plat_SettingsPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Boxes become lines: information on stdout, stop and exclamation on stderr.
class Cli_PrintingSink : public Plat_MessageSink {
public:
    explicit Cli_PrintingSink(Cli_Progress& progress) : progress_(progress) {}
    void show(const Plat_BoxMessage& m) override {
        progress_.clear();
        std::string text;
        for (std::size_t i = 0; i < m.text.size(); ++i) {
            if (m.text[i] == '\r' && i + 1 < m.text.size() && m.text[i + 1] == '\n') continue;
            text += m.text[i];
        }
        std::ostream& os = (m.flags & 0x70) == Plat_BoxInformation ? std::cout : std::cerr;
        os << text << '\n';
        // The box keeps its fixed text; say here where the rejected line stands.
        if (!m.file.empty() && m.text.find(m.file) == std::string::npos) {
            std::cerr << "  " << m.file;
            if (m.line > 0) std::cerr << ':' << m.line;
            std::cerr << '\n';
        }
        os.flush();
    }

private:
    Cli_Progress& progress_;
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
        std::cerr << "brackenfold-cli: " << error << "\n" << "詳しくは brackenfold-cli --help (see --help)\n";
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
    Cli_Progress progress(std::cerr, ::isatty(STDERR_FILENO) == 1);
    Cli_PrintingSink sink(progress);
    Plat_SystemClock clock;
    Cmn_Env env{sink, clock, &progress};
    bool allCompleted = true;
    for (const std::string& file : options.Files) {
        ConversionRequest request = options.Request;
        request.DroppedFiles = {file};
        progress.begin();
        DispatchOutcome outcome = Main_DispatchDrop(env, request);
        progress.clear();
        if (!outcome.Completed) {
            allCompleted = false;
            continue;
        }
        for (const std::string& written : outcome.WrittenFiles) std::cout << written << '\n';
        std::cout.flush();
    }
    return Cli_CheckedExit(allCompleted ? 0 : 1);
}
