// brackenfold: the window.
#include "app/Frm_Main.h"
#include "common/Bas_Cmn.h"
#include "platform/Plat_Cleanup.h"
#include "platform/Plat_Clock.h"
#include "platform/Plat_SettingsPath.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
