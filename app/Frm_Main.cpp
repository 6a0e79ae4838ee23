/*
 * Runs the main form, from its start-up state to the conversion of a file. A drop on Frame1 and a
 * file picked in the dialog both end in Frm_Convert, which copies the controls into a
 * ConversionRequest and hands it to dispatch between the start and finish of progress_. That call
 * runs on the window's own thread, so progress() has to let events through by hand, and dropping_
 * holds off a second conversion or a plain close that arrives meanwhile. Construction order
 * matters: the widgets come first, then the lists and connections, then the defaults, and last the
 * stored settings that overwrite them.
 */
#include "Frm_Main.h"

#include "app/Frm_DropFrame.h"
#include "app/Main_Lists.h"
#include "common/Cmn_Text.h"
#include "common/Cmn_Texts.h"
#include "common/Cmn_Version.h"
#include "platform/Plat_Cleanup.h"
#include "ui_Frm_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <unistd.h>

namespace {

// 1440 twips make an inch, so at 96 pixels an inch one pixel is 15 twips.
constexpr int Frm_TwipsPerPixel = 15;
constexpr int Frm_LeftTwips = 500;
// Counted as QTextDocument counts characters, in UTF-16 units with a line break as one, not in
// UTF-8 bytes.
constexpr int Frm_KeyMaxLength = 255;

// The length is passed along, so a NUL inside the text does not cut it short. These two are for
// UTF-8 texts; file paths go through QFile::encodeName instead.
QString Frm_Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Frm_S(const QString& s) {
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace

// ---- Message boxes ----

int Frm_MessageBoxSink::Frm_Icon(int flags) {
    // The icon is a field of its own in the flags and is compared whole: 48 is 32 + 16, so testing
    // single bits would mistake an exclamation for a question or a stop.
    switch (flags & 0x70) {
    case Plat_BoxStop: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case Plat_BoxExclamation: return QMessageBox::Warning;
    case Plat_BoxInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString Frm_MessageBoxSink::Frm_Text(const std::string& text) {
    QString shown = Frm_Q(text);
    // Pairs alone are replaced; a CR or LF standing by itself stays as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString Frm_MessageBoxSink::Frm_Shown(const Plat_BoxMessage& m) {
    QString shown = Frm_Text(m.text);
    if (!m.note.empty()) shown += QStringLiteral("\n") + Frm_Text(m.note);
    return shown;
}

void Frm_MessageBoxSink::show(const Plat_BoxMessage& m) {
    // parent_ is a QPointer, so it reads as null once the window is destroyed, and the box then
    // opens without a parent.
    QMessageBox box(static_cast<QMessageBox::Icon>(Frm_Icon(m.flags)), Frm_Q(m.title), Frm_Shown(m),
                    QMessageBox::Ok, parent_.data());
    box.setTextFormat(Qt::PlainText);  // file names may hold "<" or "&"
    box.setWindowModality(Qt::ApplicationModal);
    // The main window stays on top of others; a box with no parent needs the same hint of its own
    // so as not to open behind them.
    if (!parent_) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Blocks until the user closes the box, while a nested event loop keeps running.
    box.exec();
}

// ---- Single instance ----

Frm_InstanceLock::Frm_InstanceLock(const QString& runtimeDir) {
    QString dir = runtimeDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtimeDir;
    // This names the lock file but does not take it; that happens in anotherInstanceRunning.
    lock_ = std::make_unique<QLockFile>(QDir(dir).filePath(QStringLiteral("brackenfold.lock")));
    // Only a live process holds the lock: age alone never makes it stale.
    lock_->setStaleLockTime(0);
}

// Asking also takes the lock: when tryLock succeeds, this process holds it from then on, and later
// calls answer false through isLocked. The wait of 0 means a held lock is reported at once.
bool Frm_InstanceLock::anotherInstanceRunning() {
    if (lock_->isLocked() || lock_->tryLock(0)) return false;
    // Without a usable runtime folder the question has no answer; the window starts anyway.
    return lock_->error() == QLockFile::LockFailedError;
}

// ---- Progress ----

Frm_ProgressSink::~Frm_ProgressSink() { delete dialog_; }

QString Frm_ProgressSink::Frm_StepText(Plat_ProgressStep step) {
    switch (step) {
    case Plat_ProgressStep::GpsLog: return QString::fromUtf8(Cmn_ProgressGpsLog);
    case Plat_ProgressStep::ExportData: return QString::fromUtf8(Cmn_ProgressExportData);
    case Plat_ProgressStep::MarkerFile: return QString::fromUtf8(Cmn_ProgressMarkerFile);
    case Plat_ProgressStep::Page: return QString::fromUtf8(Cmn_ProgressPage);
    case Plat_ProgressStep::Kml: return QString::fromUtf8(Cmn_ProgressKml);
    case Plat_ProgressStep::Gpx: return QString::fromUtf8(Cmn_ProgressGpx);
    }
    // Reached by a value outside the cases above; the label then has no step text.
    return {};
}

void Frm_ProgressSink::start() {
    running_ = true;
    started_.start();
    // Forgets the last conversion's drawing time, so the first drawing of this one is not held
    // back by the 50 ms limit.
    lastDrawn_.invalidate();
}

// May run twice in one conversion, from beforeBox and again from Frm_Convert; the cleared pointer
// makes the second call harmless. Once running_ is false, progress() draws nothing until the next
// start(), so the dialog does not come back after a box.
void Frm_ProgressSink::finish() {
    running_ = false;
    if (dialog_) {
        dialog_->hide();
        // Deleted later rather than here, as events of the dialog may still be under way; dialog_
        // is cleared at once so that nobody uses it meanwhile.
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
}

void Frm_ProgressSink::progress(Plat_ProgressStep step, std::uint64_t done, std::uint64_t total) {
    // A conversion that ends within Frm_ShowAfterMs never opens the dialog.
    if (!running_ || started_.elapsed() < Frm_ShowAfterMs) return;
    // At most about 20 drawings a second. Calls in between are dropped, so a step's last figure
    // may never be shown.
    if (lastDrawn_.isValid() && lastDrawn_.elapsed() < 50) return;  // drawing costs more than reading
    lastDrawn_.start();
    if (!dialog_) {
        dialog_ = new QProgressDialog(window_);
        dialog_->setWindowTitle(QString::fromUtf8(Cmn_ProgressTitle));  // not the boxes' title: it is no message
        dialog_->setCancelButton(nullptr);
        dialog_->setWindowModality(Qt::ApplicationModal);
        // The half second has been waited for already, so the dialog adds no delay of its own.
        // Closing and resetting by itself are off because one step reaching 1000 is not the end:
        // the next step goes on in the same dialog.
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumWidth(360);
        dialog_->setRange(0, 1000);
        dialog_->setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    // The share is in thousandths: 3 of 8 gives 3000 / 8 = 375, shown as 37 percent. The cap holds
    // it at 1000 if done runs past total, and a total of 0 is kept away from the division.
    int share = total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(1000, done * 1000 / total));
    if (total == 0) dialog_->setRange(0, 0);
    QString text = Frm_StepText(step);
    if (total > 0) text += QString::fromUtf8(Cmn_ProgressShare).arg(share / 10);
    dialog_->setLabelText(text);
    if (!dialog_->isVisible()) dialog_->show();
    dialog_->setValue(share);  // modal: also lets the dialog draw itself
    // The conversion does not return to the event loop, so without this call the windows would
    // stop repainting. Clicks and keys stay queued until later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- The window ----

QString Frm_Main::Frm_ApplyFont(QApplication& app) {
    QString family;
    const QStringList installed = QFontDatabase::families();
    // The order of Cmn_WindowFonts is the order of preference: the first installed one wins,
    // whatever its letter case.
    for (const char* wantedName : Cmn_WindowFonts) {
        const QString w = QString::fromUtf8(wantedName);
        if (installed.contains(w, Qt::CaseInsensitive)) {
            family = w;
            break;
        }
    }
    QFont font = app.font();
    // With none of them installed, the program's own family stays and the returned name is empty;
    // the size of 9 points is set either way.
    if (!family.isEmpty()) font.setFamilies({family});
    font.setPointSize(9);
    app.setFont(font);
    return family;
}

// The window keeps a reference to sink, so the sink must outlive it. env_ points at progress_,
// which lives in the same object.
Frm_Main::Frm_Main(Plat_MessageSink& sink, Plat_Clock& clock, std::string settingsPath, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::Frm_Main>()), sink_(sink), progress_(this),
      env_{sink, clock, &progress_} {
    // _exit runs no destructors and no exit handlers, so the temporary files have to be removed
    // before it.
    endDuringConversion = [] {
        Plat_RemoveTemporaries();
        ::_exit(0);
    };
    ui_->setupUi(this);  // Label3 stands one pixel taller than 375 twips: two lines of the fallback Gothic need 26.
    setWindowTitle(Frm_Q(std::string(Cmn_WindowTitleStart) + Cmn_Version + Cmn_WindowTitleEnd));
    // Gathers the form's separate widgets into the arrays used from here on. The pointers exist
    // only after setupUi, and the position in each array is the index the handlers and
    // Frm_BuildRequest rely on.
    std::ranges::copy(std::array{ui_->Opt_Select_0, ui_->Opt_Select_1, ui_->Opt_Select_2, ui_->Opt_Select_3}, Opt_Select);
    std::ranges::copy(std::array{ui_->Cbo_Size_0, ui_->Cbo_Size_1, ui_->Cbo_Size_2}, Cbo_Size);
    std::ranges::copy(std::array{ui_->Lbl_SizeLabel_0, ui_->Lbl_SizeLabel_1, ui_->Lbl_SizeLabel_2, ui_->Lbl_SizeLabel_3,
                                 ui_->Lbl_SizeLabel_4},
                      Lbl_SizeLabel);

    // setWindowFlags replaces all earlier flags, so the stay-on-top hint has to be added after it.
    // CustomizeWindowHint drops the default title bar buttons, leaving those named here: no
    // minimise and no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    // Width and height offer the same entries; the third list is the zoom.
    for (int i = 0; i < Main_SizeCount; ++i) {
        Cbo_Size[0]->addItem(Frm_Q(Main_SizeEntry(i)));
        Cbo_Size[1]->addItem(Frm_Q(Main_SizeEntry(i)));
    }
    for (int i = 0; i < Main_ZoomCount; ++i) Cbo_Size[2]->addItem(Frm_Q(Main_ZoomEntry(i)));
    for (int i = 0; i < Main_ThinCount; ++i) ui_->Cbo_Del->addItem(Frm_Q(Main_ThinEntry(i)));
    // The entries must stand in the order of StoG_PageStyle, since the list index is compared with
    // the enum's values when saving and when building a request.
    for (const char* entry : Cmn_PageStyleEntries) ui_->Cbo_PageStyle->addItem(QString::fromUtf8(entry));

    for (int i = 0; i < 4; ++i) {
        // Switching modes toggles two buttons, one off and one on; the test lets just the newly
        // chosen one act.
        connect(Opt_Select[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) Opt_Select_Click(i);
        });
    }
    connect(ui_->Opt_Cmn, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Opt_Cmn_Click();
    });
    connect(ui_->Chk_Mark, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Chk_Mark_Click();
    });
    connect(ui_->Chk_Line, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Chk_Line_Click();
    });
    connect(ui_->Cmd_Save, &QPushButton::clicked, this, [this] { Cmd_Save_Click(); });
    // The document reports where a change fell before textChanged is sent, so Txt_Key_LimitLength
    // finds the position and length of the very edit it has to shorten.
    connect(ui_->Txt_Key->document(), &QTextDocument::contentsChange, this, [this](int pos, int, int added) {
        keyChangePos_ = pos;
        keyChangeAdded_ = added;
    });
    connect(ui_->Txt_Key, &QPlainTextEdit::textChanged, this, [this] { Txt_Key_LimitLength(); });
    ui_->Txt_Key->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The filter takes drags and drops before Frame1 sees them; clicks and keys arrive through
    // activated instead.
    ui_->Frame1->installEventFilter(this);
    ui_->Frame1->setToolTip(QString::fromUtf8(Cmn_TipChooseFile));
    connect(ui_->Frame1, &Frm_DropFrame::activated, this, [this] { Frame1_Choose(); });
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] { Frame1_Choose(); });
    Frm_NameControls();

    // Runs the whole conversion before it returns; Frm_Convert counts on that when it lowers
    // dropping_ afterwards.
    dispatch = [this](const ConversionRequest& request) { Main_DispatchDrop(env_, request); };
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString::fromUtf8(Cmn_CaptionChooseFile), chooseFolder_);
    };

    // Start-up, from step 2: the single-instance check has run before the window was built.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Frm_Place();
    Frm_SelectDefaults();
    ui_->Frm_GoogleMapsSelect->setEnabled(false);
    ui_->Frm_GoogleEarthSelect->setEnabled(false);
    ui_->Chk_MarkEarth->setChecked(false);
    // Called directly, because toggled is silent when a button's state does not change. It puts
    // the controls into the state of mode 0.
    Opt_Select_Click(0);
    // Kept even when no such file exists yet, since Cmd_Save_Click writes to this path; the
    // defaults set above then stand.
    Ps_inifile = std::move(settingsPath);
    if (Cmn_FileExists(Ps_inifile)) Frm_LoadSettings();
}

Frm_Main::~Frm_Main() = default;

QPoint Frm_Main::Frm_Clamped(QPoint wanted, QSize frame, const QRect& available) {
    auto clamp = [](int at, int size, int from, int room) {
        // The outer max makes the near edge win. In a room of 1000 from 0, a frame of 400 wanted
        // at 700 goes to 600; a frame of 1200 gives min(700, -200) = -200 and so lands at 0,
        // running over the far edge only.
        return std::max(from, std::min(at, from + room - size));
    };
    return {clamp(wanted.x(), frame.width(), available.x(), available.width()),
            clamp(wanted.y(), frame.height(), available.y(), available.height())};
}

// Top at the screen height / 2.5, left at 500 twips; then inside the area that panels leave, so
// that at a large scale the save button and the KML frame do not fall below the screen's edge.
void Frm_Main::Frm_Place() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect g = screen->geometry();
    // The wanted place counts from the whole screen, panels included: a height of 1080 gives 432,
    // and 500 twips give 33 pixels. The clamp below then uses the area without panels.
    int top = static_cast<int>(std::lround(g.height() / 2.5));
    int left = static_cast<int>(std::lround(static_cast<double>(Frm_LeftTwips) / Frm_TwipsPerPixel));
    move(Frm_Clamped({g.x() + left, g.y() + top}, frameGeometry().size(), screen->availableGeometry()));
}

// The title bar and borders are known only once the window is shown: place again with them.
void Frm_Main::Frm_KeepOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    QPoint at = Frm_Clamped(frame.topLeft(), frame.size(), screen->availableGeometry());
    if (at != frame.topLeft()) move(at);
}

void Frm_Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Frm_KeepOnScreen();
}

// Screen readers name a list by its label (the buddy); the names drop the labels' padding blanks
// and the colon.
void Frm_Main::Frm_NameControls() {
    for (QLabel* label : findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy) continue;
        // Trimmed here and once more after the colon goes, as blanks may stand on both sides of
        // it. A label without a buddy names no control and is passed over.
        QString name = label->text().trimmed();
        if (name.endsWith(QChar(0xFF1A))) name.chop(1);  // the full-width colon
        buddy->setAccessibleName(name.trimmed());
    }
    QString title = ui_->Frame1->title();
    // In a title "&&" stands for one visible ampersand; a screen reader should be given the single
    // one.
    title.replace(QStringLiteral("&&"), QStringLiteral("&"));
    ui_->Frame1->setAccessibleName(title);
    // Takes the tool tip as it stands, so the constructor must set that before it calls this
    // method.
    ui_->Frame1->setAccessibleDescription(ui_->Frame1->toolTip());
}

void Frm_Main::Frm_SelectDefaults() {
    Cbo_Size[0]->setCurrentIndex(Main_DefaultWidthIndex);
    Cbo_Size[1]->setCurrentIndex(Main_DefaultHeightIndex);
    Cbo_Size[2]->setCurrentIndex(Main_DefaultZoomIndex);
    ui_->Cbo_Del->setCurrentIndex(Main_DefaultThinIndex);
    ui_->Txt_Key->clear();
    ui_->Cbo_PageStyle->setCurrentIndex(static_cast<int>(StoG_PageStyle::V2));
    ui_->Chk_Gpx->setChecked(false);
}

void Frm_Main::Frm_LoadSettings() {
    std::string key, width, height, zoom;
    Cmn_ReadSettings(Ps_inifile, key, width, height, zoom);
    Main_StoredSelection s = Main_SelectionFromSettings(key, width, height, zoom);
    Cbo_Size[0]->setCurrentIndex(s.Width);
    Cbo_Size[1]->setCurrentIndex(s.Height);
    Cbo_Size[2]->setCurrentIndex(s.Zoom);
    // Setting the text sends textChanged, so a stored key of more than 255 characters is cut to
    // its first 255 by Txt_Key_LimitLength.
    ui_->Txt_Key->setPlainText(Frm_Q(s.Key));
    // The extra frame's choices come back as saved (missing: off, the v2 page).
    ui_->Chk_AnyNmea->setChecked(Cmn_ReadExtraSetting(Ps_inifile, Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, "0") == "1");
    // A value other than the Leaflet one, unknown texts included, gives the V2 page.
    const bool leaflet =
        Cmn_ReadExtraSetting(Ps_inifile, Cmn_PageStyleSection, Cmn_PageStyleKey, Cmn_PageStyleV2) == Cmn_PageStyleLeaflet;
    ui_->Cbo_PageStyle->setCurrentIndex(static_cast<int>(leaflet ? StoG_PageStyle::Leaflet : StoG_PageStyle::V2));
    ui_->Chk_Gpx->setChecked(Cmn_ReadExtraSetting(Ps_inifile, Cmn_GpxSection, Cmn_GpxKey, "0") == "1");
}

void Frm_Main::Opt_Select_Click(int index) {
    // An index outside 0 to 3 is treated as 3, the same mode Frm_BuildRequest falls back to.
    if (index < 0 || index > 3) index = 3;
    // Mode 0 needs neither group of options, modes 1 and 2 need both, and mode 3 needs the maps
    // options without the earth ones.
    const bool maps = index != 0;
    const bool earth = index == 1 || index == 2;
    ui_->Frm_GoogleMapsSelect->setEnabled(maps);
    ui_->Frm_GoogleEarthSelect->setEnabled(earth);
    // Cleared at each mode change: Frm_BuildRequest reads the tick even from a disabled box, so an
    // old one would otherwise reach a mode that does not offer it.
    ui_->Chk_MarkEarth->setChecked(false);
    for (int i = 0; i < 4; ++i) Lbl_SizeLabel[i]->setEnabled(maps);
    for (QComboBox* c : Cbo_Size) c->setEnabled(maps);
    // Cmd_Save is among them, so settings can be saved in the page modes but not in mode 0.
    const std::initializer_list<QWidget*> pageControls = {ui_->Txt_Key, ui_->Cmd_Save, ui_->Frame2, ui_->Opt_Cmn,
                                                          ui_->Chk_Mark, ui_->Chk_Line, ui_->Frame3, ui_->Chk_Ani,
                                                          ui_->Chk_Iti, ui_->Cbo_Del, ui_->Label2};
    for (QWidget* w : pageControls) w->setEnabled(maps);
    ui_->Chk_MarkEarth->setEnabled(earth);
    // The extra frame: the reading of other receivers' logs is for the two GPS log modes; the
    // page style and the GPX file follow the page options.
    ui_->Chk_AnyNmea->setEnabled(index == 0 || index == 1);
    // The casts give the braced list one element type; the loop could not deduce it from a label,
    // a combo box and a check box.
    for (QWidget* w : {static_cast<QWidget*>(ui_->Lbl_PageStyle), static_cast<QWidget*>(ui_->Cbo_PageStyle),
                       static_cast<QWidget*>(ui_->Chk_Gpx)})
        w->setEnabled(maps);
}

// Opens again what Chk_Line_Click closed; the tick removed there does not come back by itself.
void Frm_Main::Opt_Cmn_Click() {
    ui_->Chk_Iti->setEnabled(true);
    ui_->Lbl_Label->setEnabled(true);
}

void Frm_Main::Chk_Mark_Click() {
    ui_->Chk_Iti->setEnabled(true);
    ui_->Lbl_Label->setEnabled(true);
}

void Frm_Main::Chk_Line_Click() {
    // Cleared as well as disabled, because the request takes the tick without asking whether the
    // box is enabled.
    ui_->Chk_Iti->setChecked(false);
    ui_->Chk_Iti->setEnabled(false);
    ui_->Lbl_Label->setEnabled(false);
}

// Stores the lists, the key and the extra frame's choices. The mode, the marks and line choice,
// Cbo_Del and Chk_Ani are not among them.
void Frm_Main::Cmd_Save_Click() {
    std::string width = Frm_S(Cbo_Size[0]->currentText());
    std::string height = Frm_S(Cbo_Size[1]->currentText());
    std::string zoom = Frm_S(Cbo_Size[2]->currentText());
    // Only blanks go, as the key box's own trim does; tabs and line breaks stay.
    std::string key(Cmn_TrimSpaces(Frm_S(ui_->Txt_Key->toPlainText())));
    // Ticks are stored as "1" or "0"; Frm_LoadSettings takes exactly "1" as on.
    const std::string anyNmea = ui_->Chk_AnyNmea->isChecked() ? "1" : "0";
    const bool leaflet = ui_->Cbo_PageStyle->currentIndex() == static_cast<int>(StoG_PageStyle::Leaflet);
    Cmn_WriteSettings(env_, Ps_inifile, key, width, height, zoom,
                      {{Cmn_AnyNmeaSection, Cmn_AnyNmeaKey, anyNmea},
                       {Cmn_PageStyleSection, Cmn_PageStyleKey, leaflet ? Cmn_PageStyleLeaflet : Cmn_PageStyleV2},
                       {Cmn_GpxSection, Cmn_GpxKey, ui_->Chk_Gpx->isChecked() ? "1" : "0"}});
}

// The key box takes at most 255 characters: what goes beyond is cut from the text just typed or
// pasted, so the text already there stays.
void Frm_Main::Txt_Key_LimitLength() {
    QTextDocument* doc = ui_->Txt_Key->document();
    int length = doc->characterCount() - 1;  // without the closing paragraph mark
    int excess = length - Frm_KeyMaxLength;
    if (excess <= 0) return;
    // With 250 characters and 10 pasted at position 100, the length is 260 and the excess 5; end
    // is 110 and from 105, so the last five pasted characters go. The min keeps the end inside the
    // text.
    int end = std::min(keyChangePos_ + keyChangeAdded_, length);
    int from = std::max(0, end - excess);
    // The stretch before end is shorter than the excess, so cutting there would not be enough:
    // with length 300 and end 10, from is 0 and 10 is less than 45. The tail from 255 on is cut
    // instead.
    if (end - from < excess) {
        from = Frm_KeyMaxLength;
        end = length;
    }
    QTextCursor cursor(doc);
    cursor.setPosition(from);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // The removal sends textChanged and enters this method again; the excess is then 0 and the
    // inner call returns at once.
    cursor.removeSelectedText();
    ui_->Txt_Key->setTextCursor(cursor);
}

ConversionRequest Frm_Main::Frm_BuildRequest(std::vector<std::string> files) const {
    ConversionRequest r;
    r.DroppedFiles = std::move(files);
    // Stands when no mode button is checked. Otherwise the button's index is cast to the mode, so
    // the buttons must keep the order of ConversionMode.
    r.Mode = ConversionMode::ExportToPage;
    for (int i = 0; i < 4; ++i) {
        if (Opt_Select[i]->isChecked()) r.Mode = static_cast<ConversionMode>(i);
    }
    r.Width = Frm_S(Cbo_Size[0]->currentText());
    r.Height = Frm_S(Cbo_Size[1]->currentText());
    r.ZoomText = Frm_S(Cbo_Size[2]->currentText());
    r.Key = Frm_S(ui_->Txt_Key->toPlainText());
    r.ThinText = Frm_S(ui_->Cbo_Del->currentText());
    r.MarkEarth = ui_->Chk_MarkEarth->isChecked();
    // Opt_Cmn gives marks and line, Chk_Mark the marks alone, and anything else the line alone, so
    // at least one of the two is shown.
    if (ui_->Opt_Cmn->isChecked()) {
        r.ShowMarks = true;
        r.ShowLine = true;
    } else if (ui_->Chk_Mark->isChecked()) {
        r.ShowMarks = true;
        r.ShowLine = false;
    } else {
        r.ShowMarks = false;
        r.ShowLine = true;
    }
    r.Ani = ui_->Chk_Ani->isChecked() ? "1" : "0";
    r.Iti = ui_->Chk_Iti->isChecked() ? "1" : "0";
    // The GPS log modes only: the other modes read no log.
    r.AnyNmea = ui_->Chk_AnyNmea->isChecked() &&
                (r.Mode == ConversionMode::GpsToImport || r.Mode == ConversionMode::GpsToPage);
    r.PageStyle = ui_->Cbo_PageStyle->currentIndex() == static_cast<int>(StoG_PageStyle::Leaflet) ? StoG_PageStyle::Leaflet
                                                                                                  : StoG_PageStyle::V2;
    r.WriteGpx = ui_->Chk_Gpx->isChecked();
    return r;
}

// The number of files is not judged here: Main_DispatchDrop returns without a message unless there
// is exactly one.
std::vector<std::string> Frm_Main::Frm_DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        // Paths are turned into the bytes the file system uses, which need not be UTF-8, so Frm_S
        // would not do here.
        QByteArray native = QFile::encodeName(url.toLocalFile());
        files.emplace_back(native.constData(), static_cast<std::size_t>(native.size()));
    }
    return files;
}

void Frm_Main::closeEvent(QCloseEvent* event) {
    // The progress dialog lets the window's close through while a conversion runs; the
    // conversion cannot be stopped half way, so the program ends as on SIGTERM.
    if (dropping_) {
        // Matters when endDuringConversion returns, as a replacement may: the window then stays
        // open and the conversion goes on beneath this call.
        event->ignore();
        if (endDuringConversion) endDuringConversion();
        return;
    }
    QWidget::closeEvent(event);
}

void Frm_Main::Frame1_OLEDragDrop(const QMimeData* dropped) { Frm_Convert(Frm_DroppedFiles(dropped)); }

void Frm_Main::Frame1_Choose() {
    // Checked before the dialog opens; Frm_Convert checks again, since the dialog lets other
    // events run while it is open.
    if (dropping_) return;
    QString chosen = chooseFile();
    if (chosen.isEmpty()) return;
    // Remembered before converting, so the next dialog opens here even if this conversion fails.
    chooseFolder_ = QFileInfo(chosen).absolutePath();
    QByteArray native = QFile::encodeName(chosen);
    Frm_Convert({std::string(native.constData(), static_cast<std::size_t>(native.size()))});
}

void Frm_Main::Frm_Convert(std::vector<std::string> files) {
    if (dropping_) return;  // the progress dialog lets events through; one drop at a time
    dropping_ = true;
    // The controls are read once, before any event can get through, so later changes in the window
    // do not affect the running conversion.
    ConversionRequest request = Frm_BuildRequest(std::move(files));
    // Must come before dispatch, because progress() ignores reports until the sink is started.
    progress_.start();
    dispatch(request);
    progress_.finish();
    dropping_ = false;
}

bool Frm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Frame1) {
        switch (event->type()) {
        case QEvent::DragEnter:
        // Any drag is accepted, whatever it carries. Frm_DroppedFiles sorts it out at the drop,
        // and a text or web link ends as an empty list that converts nothing.
        case QEvent::DragMove:
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->acceptProposedAction();
            // The mime data belongs to the drop event; the paths are copied out of it before the
            // conversion starts.
            Frame1_OLEDragDrop(drop->mimeData());
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
