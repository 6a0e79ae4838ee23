// brackenfold: the window.
#include "app/Frm_Main.h"
#include "common/Bas_Cmn.h"
#include "platform/Plat_Cleanup.h"
#include "common/Cmn_Texts.h"
#include "common/Cmn_Version.h"
#include "platform/Plat_Clock.h"
#include "platform/Plat_SettingsPath.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// While QApplication connects to the display, Qt's messages wait here: when no display answers,
// Qt ends the program through a fatal message, and the user gets one line of ours instead of
// Qt's page of advice and an abort.
bool Frm_Starting = true;
QStringList Frm_HeldMessages;
QtMessageHandler Frm_QtHandler = nullptr;

void Frm_StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!Frm_Starting) {
        Frm_QtHandler(type, context, message);
        return;
    }
    if (type == QtFatalMsg) {
        std::fputs(Cmn_MsgNoDisplay, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    Frm_HeldMessages << qFormatLogMessage(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt looks for a display, so they work on a server or in a build.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(Cmn_WindowUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-V")) {
            std::printf("brackenfold %s\n", Cmn_Version);
            return 0;
        }
    }
    Frm_QtHandler = qInstallMessageHandler(Frm_StartupMessage);
    QApplication app(argc, argv);
    Frm_Starting = false;
    qInstallMessageHandler(Frm_QtHandler);
    for (const QString& held : Frm_HeldMessages) std::fprintf(stderr, "%s\n", qPrintable(held));
    Frm_HeldMessages.clear();

    // SIGINT, SIGTERM and SIGHUP during a conversion take its hidden temporary files with them.
    Plat_InstallInterruptHandlers();
    QApplication::setApplicationName(QStringLiteral("brackenfold"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.brackenfold"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/brackenfold.png")));
    Frm_Main::Frm_ApplyFont(app);

    Frm_MessageBoxSink sink;
    Plat_SystemClock clock;
    Cmn_Env env{sink, clock, nullptr};
    // Held until the program ends, so a second copy sees this one.
    Frm_InstanceLock instanceLock;
    if (!Cmn_CheckSingleInstance(env, instanceLock)) return 0;

    Frm_Main window(sink, clock, Plat_SettingsPath(Cmn_SettingsFileName));
    sink.setParentWindow(&window);
    window.show();
    return app.exec();
}
