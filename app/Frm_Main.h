#pragma once
// The main window: the mode switch and the options it enables, the settings load and save, and
// the drop on Frame1 that becomes one ConversionRequest for Main_DispatchDrop. Also the window's
// answers to the platform questions: message boxes, progress and the single-instance lock.
#include "app/Main_Dispatch.h"
#include "common/Cmn_Settings.h"
#include "platform/Plat_Instance.h"
#include "platform/Plat_MessageSink.h"
#include "platform/Plat_Progress.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMimeData;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;

namespace Ui {
class Frm_Main;
}

// Modal QMessageBox, one OK button, the icon of the flags. Boxes stand over the window once set.
class Frm_MessageBoxSink : public Plat_MessageSink {
public:
    void show(const Plat_BoxMessage& message) override;
    // The icon of the flags (16 stop, 48 exclamation, 64 information) and the text as the box
    // shows it (CR LF as a line break).
    static int Frm_Icon(int flags);
    static QString Frm_Text(const std::string& text);
    // All the box shows: the text, then its note (if any) on the line under it.
    static QString Frm_Shown(const Plat_BoxMessage& message);
    void setParentWindow(QWidget* window) { parent_ = window; }

private:
    QPointer<QWidget> parent_;
};

// A lock file in the user's runtime folder, held for the life of the process. A copy that
// crashed leaves a lock whose process is gone; QLockFile then takes it over.
class Frm_InstanceLock : public Plat_InstanceQuery {
public:
    explicit Frm_InstanceLock(const QString& runtimeDir = {});
    bool anotherInstanceRunning() override;

private:
    std::unique_ptr<QLockFile> lock_;
};

// Shows a modal progress dialog (no Cancel: a conversion cannot be stopped) once a conversion has
// run for about half a second.
class Frm_ProgressSink : public Plat_ProgressSink {
public:
    explicit Frm_ProgressSink(QWidget* window) : window_(window) {}
    ~Frm_ProgressSink() override;
    void start();
    void finish();
    void progress(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) override;
    // A box of the conversion is coming: the dialog goes, so the box is not hidden behind it.
    void beforeBox() override { finish(); }
    QProgressDialog* dialog() const { return dialog_; }
    static QString Frm_StepText(Plat_ProgressStep step);
    static constexpr int Frm_ShowAfterMs = 500;

private:
    QWidget* window_;
    QElapsedTimer started_;
    QElapsedTimer lastDrawn_;
    bool running_ = false;
    QProgressDialog* dialog_ = nullptr;
};

class Frm_Main : public QWidget {
    Q_OBJECT

public:
    // Builds the window, places it, selects the list defaults and reads the stored settings;
    // the single-instance check comes first, in main(). settingsPath is the settings file (Ps_inifile).
    Frm_Main(Plat_MessageSink& sink, Plat_Clock& clock, std::string settingsPath, QWidget* parent = nullptr);
    ~Frm_Main() override;

    std::string Ps_inifile;

    // The request a drop of these files would hand over, from the controls as they stand.
    ConversionRequest Frm_BuildRequest(std::vector<std::string> files) const;
    // The local files a drop carries, in its order; text and web links carry none.
    static std::vector<std::string> Frm_DroppedFiles(const QMimeData* data);
    // Handles a drop on Frame1 as the drop event does.
    void Frame1_OLEDragDrop(const QMimeData* dropped);
    // Asks for one file (click, Enter or Space on Frame1, Ctrl+O) and converts it as a drop of
    // that file would be; a cancelled dialog does nothing.
    void Frame1_Choose();
    // Where a drop's request goes; Main_DispatchDrop unless replaced (tests record it).
    std::function<void(const ConversionRequest&)> dispatch;
    // What closing the window while a conversion runs does: by default, as SIGTERM, the
    // conversion's hidden temporary files are removed and the program ends at once, without a
    // completion message (tests replace it).
    std::function<void()> endDuringConversion;
    // The file dialog: gives the chosen path, or an empty text when cancelled (tests replace it).
    std::function<QString()> chooseFile;

    // Where the window's frame goes: its top left as wanted, moved just enough for the whole
    // frame to lie inside the available area; where it cannot, its top left stays visible.
    static QPoint Frm_Clamped(QPoint wanted, QSize frame, const QRect& available);

    Frm_ProgressSink& progressSink() { return progress_; }

    // Picks the Gothic font of the form, or the nearest installed one, and sets it for the
    // whole program (boxes and the progress dialog included). Returns the family chosen.
    static QString Frm_ApplyFont(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Opt_Select_Click(int index);
    void Opt_Cmn_Click();
    void Chk_Mark_Click();
    void Chk_Line_Click();
    void Cmd_Save_Click();
    void Txt_Key_LimitLength();
    void Frm_SelectDefaults();
    void Frm_Place();
    void Frm_KeepOnScreen();
    void Frm_Convert(std::vector<std::string> files);
    void Frm_NameControls();
    void Frm_LoadSettings();

    std::unique_ptr<Ui::Frm_Main> ui_;
    Plat_MessageSink& sink_;
    Frm_ProgressSink progress_;
    Cmn_Env env_;
    bool dropping_ = false;
    QString chooseFolder_;  // where the dialog opens: the folder of the file chosen last
    int keyChangePos_ = 0;
    int keyChangeAdded_ = 0;

public:
    // The control arrays, addressed by index as the form has them.
    QRadioButton* Opt_Select[4] = {};
    QComboBox* Cbo_Size[3] = {};
    QLabel* Lbl_SizeLabel[5] = {};
};
