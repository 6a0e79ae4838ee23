// The window on the offscreen platform: start-up, the enable matrix of the mode switch, the
// settings load and save, the marks/line choice, the drop on Frame1, progress and captions.
// Boxes go to a recording sink; none is shown.
#include "app/Frm_Main.h"
#include "common/Cmn_Texts.h"
#include "common/Cmn_Version.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One window with its own settings path and recorder.
struct Fixture {
    // Members are destroyed in reverse order, so the form goes before the sink, the clock and the
    // folder it was built on. Keep form below these, or its destructor could run with a dead sink
    // or clock.
    ScratchDir dir;
    RecordingSink sink;
    FixedClock clock;
    // The settings path lies inside the scratch folder, so neither loading nor saving in a test
    // reaches the user's own settings.
    std::string ini;
    std::unique_ptr<Frm_Main> form;
    // Filled by the recording dispatch, one entry per drop or chosen file, in the order they came.
    std::vector<ConversionRequest> dispatched;

    // A null iniText leaves no settings file at all, while "" writes an empty one; the window
    // starts with different values in the two cases (1200 against 2000 for the width). The file
    // has to be written before the form is made, because the form's constructor reads it. With
    // recordDrops false the form keeps its own dispatch, and a drop then converts for real.
    explicit Fixture(const char* iniText = nullptr, bool recordDrops = true) {
        ini = dir.file("Wayquill.ini");
        if (iniText) dir.write("Wayquill.ini", iniText);
        form = std::make_unique<Frm_Main>(sink, clock, ini);
        // Replacing dispatch stops the drop at the finished request: the test can compare its
        // fields, and no file is converted.
        if (recordDrops) form->dispatch = [this](const ConversionRequest& r) { dispatched.push_back(r); };
    }
    // Looks a control up by object name and type. A wrong name or a wrong type ends the whole run
    // through qFatal, so callers use the result without a null check.
    template <class T = QWidget>
    T* get(const char* name) const {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QString text(const char* combo) const { return get<QComboBox>(combo)->currentText(); }
    // Clicks near the left edge at half height. There the indicator of a check box or radio button
    // stands, while the centre of a wide one can lie past its caption, outside the area that
    // reacts. Being a real mouse click, it has no effect on a disabled button.
    void click(const char* name) const {
        QAbstractButton* b = get<QAbstractButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Sends the enter and the drop straight to the widget, with no platform drag in between. Both
    // calls are synchronous, so when drop returns the dispatch has already run and its results can
    // be checked. Without a target the drop goes to Frame1.
    void drop(QMimeData* data, QWidget* target = nullptr) const {
        QWidget* on = target ? target : get("Frame1");
        QPoint at(on->width() / 2, on->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &dropEvent);
    }
    // The drop does not own its data; the drag source does, so the test frees it afterwards.
    void drop(std::unique_ptr<QMimeData> data, QWidget* target = nullptr) const { drop(data.get(), target); }
};

// The state a control was given itself, apart from its containers.
bool ownEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

std::string Utf8(const QString& s) { return s.toStdString(); }

// Builds the data a file manager would offer, a list of URLs. The caller owns it, and it must live
// until the drop event has been handled.
std::unique_ptr<QMimeData> urlDrop(const QList<QUrl>& urls) {
    auto m = std::make_unique<QMimeData>();
    m->setUrls(urls);
    return m;
}

// The controls whose enabled state depends on the mode. The start-up test expects them all off,
// and the mode switch test compares each of them with matrixOn.
const char* const Frm_MatrixControls[] = {
    "Frm_GoogleMapsSelect", "Frm_GoogleEarthSelect", "Lbl_SizeLabel_0", "Lbl_SizeLabel_1", "Lbl_SizeLabel_2",
    "Lbl_SizeLabel_3", "Cbo_Size_0", "Cbo_Size_1", "Cbo_Size_2", "Txt_Key", "Cmd_Save", "Frame2", "Opt_Cmn",
    "Chk_Mark", "Chk_Line", "Frame3", "Chk_Ani", "Chk_Iti", "Cbo_Del", "Label2", "Chk_MarkEarth",
    // The extra frame's page style and GPX file go with the page options.
    "Lbl_PageStyle", "Cbo_PageStyle", "Chk_Gpx"};

// The enable matrix: for each mode the controls that are on.
bool matrixOn(const QString& control, int mode) {
    // The Google Earth frame and its check box are on in modes 1 and 2; the other listed controls
    // are on in modes 1, 2 and 3. So in mode 3 Txt_Key is on and Chk_MarkEarth is off, and in mode
    // 0 both are off.
    if (control == "Frm_GoogleEarthSelect" || control == "Chk_MarkEarth") return mode == 1 || mode == 2;
    return mode != 0;
}

// Controls the mode switch never touches.
const char* const Frm_Untouched[] = {"Lbl_Label", "Label1", "Label3", "Lbl_SizeLabel_4", "Frame4",
                                     "Opt_Select_0", "Opt_Select_1", "Opt_Select_2", "Opt_Select_3", "Frame1",
                                     "Frm_Extra"};

}  // namespace

// Qt Test runs the private slots as test cases in the order they are declared, and a slot named
// with _data fills the table for the slot of the same name. Each case builds its own Fixture, so
// no case depends on the controls or files of another.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first case. The font has to be set before a window is
    // built, since the caption and layout checks below measure with it.
    void initTestCase() {
        QString family = Frm_Main::Frm_ApplyFont(*qApp);
        // Tests run with the fallback the program picks on Debian, where the form's own font is missing.
        if (!QFontDatabase::families().contains(QStringLiteral("ＭＳ ゴシック")))
            QCOMPARE(family, QStringLiteral("IPAGothic"));
        QCOMPARE(qApp->font().pointSize(), 9);
    }

    // Without a settings file the window keeps its built-in selections. These differ from the
    // fallbacks for a file that exists but lacks a value, which storedValues covers.
    void startupWithoutSettingsFile() {
        Fixture f;
        QVERIFY(!Cmn_FileExists(f.ini));
        QCOMPARE(f.text("Cbo_Size_0"), QStringLiteral("1200"));
        QCOMPARE(f.text("Cbo_Size_1"), QStringLiteral("900"));
        QCOMPARE(f.text("Cbo_Size_2"), QStringLiteral("07"));
        QCOMPARE(f.text("Cbo_Del"), QStringLiteral("01"));
        QCOMPARE(f.get<QPlainTextEdit>("Txt_Key")->toPlainText(), QString());
        QVERIFY(f.get<QRadioButton>("Opt_Select_0")->isChecked());
        QVERIFY(f.get<QRadioButton>("Opt_Cmn")->isChecked());
        QVERIFY(!f.get<QCheckBox>("Chk_Ani")->isChecked());
        QVERIFY(!f.get<QCheckBox>("Chk_Iti")->isChecked());
        QVERIFY(!f.get<QCheckBox>("Chk_MarkEarth")->isChecked());
        QVERIFY(!f.get("Frm_GoogleMapsSelect")->isEnabled());
        QVERIFY(!f.get("Frm_GoogleEarthSelect")->isEnabled());
        // Looks at each control's own flag. isEnabled would also be false for a control that is
        // itself on but sits in a disabled frame, and would hide such a mistake.
        for (const char* name : Frm_MatrixControls) QVERIFY2(!ownEnabled(f.get(name)), name);
        QVERIFY(f.sink.boxes.empty());
        QVERIFY2(!Cmn_FileExists(f.ini), "start-up writes nothing");
        QCOMPARE(f.form->Ps_inifile, f.ini);
    }

    void windowFrame() {
        Fixture f;
        Frm_Main& w = *f.form;
        QCOMPARE(w.windowTitle(), QStringLiteral("Brackenfold(Ver. %1)").arg(QString::fromUtf8(Cmn_Version)));
        // The extra frame below the Parts' frames adds its height and a margin.
        QCOMPARE(w.size(), QSize(521, 472));
        // Equal minimum and maximum sizes are what makes the window impossible to resize.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Dividing by 2.5 places the top at 2/5 of the screen height: on a screen 1080 high that
        // is 432. The position is checked before the window is shown.
        QCOMPARE(w.pos().y() - screen.y(), qRound(screen.height() / 2.5));
        // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel, and 500 / 15 = 33.3
        // gives 33.
        QCOMPARE(w.pos().x() - screen.x(), 33);  // 500 twips
        QCOMPARE(f.get("Chk_MarkEarth")->parentWidget(), f.get("Frm_GoogleEarthSelect"));
        // The extra frame stands below the Google Earth frame, as wide, as far from it as the frames
        // above are from each other, and the window grew by it with the same margin below.
        const QRect maps = f.get("Frm_GoogleMapsSelect")->geometry();
        const QRect earth = f.get("Frm_GoogleEarthSelect")->geometry();
        const QRect extra = f.get("Frm_Extra")->geometry();
        // QRect::bottom() is the last row inside the rectangle, so the first free row is one
        // further. With the geometry checked below, the Google Earth frame ends at 339 + 49 = 388,
        // the extra frame starts at 393 and ends at 467, and the window is 472 high: a gap of 5
        // both times.
        const int gap = earth.top() - (maps.bottom() + 1);
        QCOMPARE(extra.top() - (earth.bottom() + 1), gap);
        QCOMPARE(extra.left(), earth.left());
        QCOMPARE(extra.width(), earth.width());
        QCOMPARE(w.height() - (extra.bottom() + 1), gap);
        QCOMPARE(f.get<QGroupBox>("Frm_Extra")->title(), QStringLiteral("拡張"));
        QCOMPARE(f.get("Chk_AnyNmea")->parentWidget(), f.get("Frm_Extra"));
        QCOMPARE(f.get<QCheckBox>("Chk_AnyNmea")->text(),
                 QStringLiteral("他機種のNMEAログを読む（$GNGGA・測位なし行は読み飛ばす）"));
        QCOMPARE(f.get("Opt_Cmn")->parentWidget(), f.get("Frame2"));
        QCOMPARE(f.get("Cbo_Del")->parentWidget(), f.get("Frame3"));
        // Qt reads a single & in a title as the mark of a shortcut letter, so the title holds two
        // to show one.
        QCOMPARE(f.get<QGroupBox>("Frame1")->title(), QStringLiteral("↓Drag&&Drop"));
        // No control of the form moves for the extra frame, which stands below the KML frame.
        QCOMPARE(f.get("Frm_GoogleEarthSelect")->geometry(), QRect(6, 339, 508, 49));
        QCOMPARE(f.get("Frame1")->geometry(), QRect(354, 9, 160, 109));
        QCOMPARE(f.get("Frm_Extra")->geometry(), QRect(6, 393, 508, 74));
        QCOMPARE(f.get<QLabel>("Lbl_PageStyle")->text(), QStringLiteral("地図ページ"));
        QCOMPARE(f.get<QCheckBox>("Chk_Gpx")->text(), QStringLiteral("GPXファイルも作成"));
        for (const char* c : {"Lbl_PageStyle", "Cbo_PageStyle", "Chk_Gpx"})
            QCOMPARE(f.get(c)->parentWidget(), f.get("Frm_Extra"));
        auto* style = f.get<QComboBox>("Cbo_PageStyle");
        QCOMPARE(style->count(), 2);
        QCOMPARE(style->itemText(0), QStringLiteral("Google Maps API v2（従来）"));
        QCOMPARE(style->itemText(1), QStringLiteral("地理院地図・OpenStreetMap（Leaflet）"));
        QCOMPARE(style->currentIndex(), 0);
        QVERIFY(!style->isEditable());
        QVERIFY(!f.get<QCheckBox>("Chk_Gpx")->isChecked());
        // The size lists run from 100 to 2000 in steps of 100, so the index is value / 100 - 1:
        // index 2 is 300 and index 19 is 2000. Other tests set sizes by index and rely on this.
        QCOMPARE(f.get<QComboBox>("Cbo_Size_0")->count(), 20);
        QCOMPARE(f.get<QComboBox>("Cbo_Size_0")->itemText(19), QStringLiteral("2000"));
        // The zoom texts have two digits and start at 01, so the text is the index plus one: index
        // 6 is 07 and index 17 is 18.
        QCOMPARE(f.get<QComboBox>("Cbo_Size_2")->count(), 18);
        QCOMPARE(f.get<QComboBox>("Cbo_Size_2")->itemText(0), QStringLiteral("01"));
        // The same rule as for the zoom, up to 100: index 4 is 05, index 98 is 99, and the last
        // entry alone has three digits.
        QCOMPARE(f.get<QComboBox>("Cbo_Del")->count(), 100);
        QCOMPARE(f.get<QComboBox>("Cbo_Del")->itemText(98), QStringLiteral("99"));
        QCOMPARE(f.get<QComboBox>("Cbo_Del")->itemText(99), QStringLiteral("100"));
        for (const char* c : {"Cbo_Size_0", "Cbo_Size_1", "Cbo_Size_2", "Cbo_Del"})
            QVERIFY2(!f.get<QComboBox>(c)->isEditable(), c);
        // The weight differs from control to control, so a bold font set on the whole window would
        // fail the checks that follow.
        QVERIFY(f.get("Opt_Select_1")->font().bold());
        QVERIFY(!f.get("Cbo_Size_0")->font().bold());
        QVERIFY(!f.get("Label2")->font().bold());
        QVERIFY(!f.get("Cmd_Save")->font().bold());
    }

    // Makes a row for each ordered pair of different modes, 4 * 4 - 4 = 12, because a switch can
    // leave something behind that depends on the mode it came from.
    void modeSwitch_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (int from = 0; from < 4; ++from)
            for (int to = 0; to < 4; ++to)
                if (from != to) QTest::addRow("%d to %d", from, to) << from << to;
    }
    // Starts in one mode, gives the controls values that differ from their start-up ones, switches
    // by a click, and then checks the enabled states, the values kept and the one value cleared.
    void modeSwitch() {
        QFETCH(int, from);
        QFETCH(int, to);
        Fixture f;
        auto* earth = f.get<QCheckBox>("Chk_MarkEarth");
        // Mode 0 is already selected when the window starts, so it needs no click.
        if (from != 0) f.click(("Opt_Select_" + std::to_string(from)).c_str());
        // Values the switch must keep, and one it must clear.
        f.get<QComboBox>("Cbo_Size_0")->setCurrentIndex(2);
        // The setters also work on disabled controls, so these values can be set when the starting
        // mode is 0 and nearly everything is off.
        f.get<QComboBox>("Cbo_Del")->setCurrentIndex(4);
        f.get<QPlainTextEdit>("Txt_Key")->setPlainText(QStringLiteral(" key "));
        f.get<QCheckBox>("Chk_Ani")->setChecked(true);
        f.get<QCheckBox>("Chk_Iti")->setChecked(true);
        f.get<QRadioButton>("Chk_Mark")->setChecked(true);
        f.get<QComboBox>("Cbo_PageStyle")->setCurrentIndex(1);
        f.get<QCheckBox>("Chk_Gpx")->setChecked(true);
        earth->setChecked(true);
        // Taken after the values are set, because choosing Chk_Mark can itself change Lbl_Label.
        // What differs after the click below is then the doing of the mode switch alone.
        std::map<std::string, bool> untouched;
        for (const char* name : Frm_Untouched) untouched[name] = ownEnabled(f.get(name));

        f.click(("Opt_Select_" + std::to_string(to)).c_str());

        QVERIFY(f.get<QRadioButton>(("Opt_Select_" + std::to_string(to)).c_str())->isChecked());
        // Cleared even by a switch between modes 1 and 2, in both of which the box is enabled.
        QVERIFY(!earth->isChecked());
        for (const char* name : Frm_MatrixControls) {
            QWidget* w = f.get(name);
            // The first check is on the control's own flag, the second on the state that results
            // once its frames are counted in. A control switched on inside a frame left off would
            // pass the first and fail the second.
            QVERIFY2(ownEnabled(w) == matrixOn(QString::fromLatin1(name), to), name);
            QVERIFY2(w->isEnabled() == matrixOn(QString::fromLatin1(name), to), name);  // as the user sees it
        }
        for (const char* name : Frm_Untouched) QVERIFY2(ownEnabled(f.get(name)) == untouched[name], name);
        QCOMPARE(f.text("Cbo_Size_0"), QStringLiteral("300"));
        QCOMPARE(f.text("Cbo_Del"), QStringLiteral("05"));
        QCOMPARE(f.get<QPlainTextEdit>("Txt_Key")->toPlainText(), QStringLiteral(" key "));
        QVERIFY(f.get<QCheckBox>("Chk_Ani")->isChecked());
        QVERIFY(f.get<QCheckBox>("Chk_Iti")->isChecked());
        QVERIFY(f.get<QRadioButton>("Chk_Mark")->isChecked());
        QCOMPARE(f.get<QComboBox>("Cbo_PageStyle")->currentIndex(), 1);
        QVERIFY(f.get<QCheckBox>("Chk_Gpx")->isChecked());
    }

    // Both settings are matched exactly: STYLE=Leaflet with a capital and WRITE=yes count as
    // unknown and give the same result as a file without these sections, style 0 and no GPX.
    void storedPageStyleAndGpx_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("gpx");
        QTest::newRow("leaflet and GPX") << "[PAGE]\r\nSTYLE=leaflet\r\n[GPX]\r\nWRITE=1\r\n" << 1 << true;
        QTest::newRow("v2, no GPX") << "[PAGE]\r\nSTYLE=v2\r\n[GPX]\r\nWRITE=0\r\n" << 0 << false;
        QTest::newRow("missing") << "[WIDTH]\r\nSIZE=300\r\n" << 0 << false;
        QTest::newRow("unknown values") << "[PAGE]\r\nSTYLE=Leaflet\r\n[GPX]\r\nWRITE=yes\r\n" << 0 << false;
    }
    void storedPageStyleAndGpx() {
        QFETCH(QString, file);
        QFETCH(int, style);
        QFETCH(bool, gpx);
        // The temporary byte array lives until the end of this statement, which is long enough,
        // since the constructor writes the file and loads the window before it returns.
        Fixture f(file.toLatin1().constData());
        QCOMPARE(f.get<QComboBox>("Cbo_PageStyle")->currentIndex(), style);
        QCOMPARE(f.get<QCheckBox>("Chk_Gpx")->isChecked(), gpx);
        // A drop takes them in the modes with a page.
        f.click("Opt_Select_2");
        // An empty file list will do here, since the request is only built, not dispatched.
        const ConversionRequest r = f.form->Frm_BuildRequest({});
        QCOMPARE(r.PageStyle, style == 1 ? StoG_PageStyle::Leaflet : StoG_PageStyle::V2);
        QCOMPARE(r.WriteGpx, gpx);
    }

    // A value that is absent, empty or the word ERROR gives the fallbacks 2000, 1200, 18 and an
    // empty key. A value that is there but cannot be used leaves the start-up selections 1200, 900
    // and 07. The expected columns tell these two outcomes apart.
    void storedValues_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<QString>("key");
        // 1250 / 100 - 1 is 11.5 and goes to index 12, which is 1300. 1150 / 100 - 1 is 10.5 and
        // goes to index 10, which is 1100. Rounding halves upward would give 1200 for the height
        // and fail this row.
        QTest::newRow("halves go to the even index")
            << "[WIDTH]\r\nSIZE=1250\r\n[HEIGHT]\r\nSIZE=1150\r\n[ZOOM]\r\nSIZE=10\r\n[KEY]\r\nKEY=abc\r\n" << "1300"
            << "1100" << "10" << "abc";
        QTest::newRow("as saved") << "[WIDTH]\r\nSIZE=300\r\n[HEIGHT]\r\nSIZE=2000\r\n[ZOOM]\r\nSIZE=07\r\n" << "300"
                                  << "2000" << "07" << "";
        QTest::newRow("ERROR takes the fallbacks")
            << "[WIDTH]\r\nSIZE=ERROR\r\n[HEIGHT]\r\nSIZE=ERROR\r\n[ZOOM]\r\nSIZE=ERROR\r\n[KEY]\r\nKEY=ERROR\r\n"
            << "2000" << "1200" << "18" << "";
        QTest::newRow("empty values take the fallbacks")
            << "[WIDTH]\r\nSIZE=\r\n[HEIGHT]\r\nSIZE=\r\n[ZOOM]\r\nSIZE=\r\n[KEY]\r\nKEY=\r\n" << "2000" << "1200"
            << "18" << "";
        QTest::newRow("only WIDTH") << "[WIDTH]\r\nSIZE=1500\r\n" << "1500" << "1200" << "18" << "";
        QTest::newRow("empty file") << "" << "2000" << "1200" << "18" << "";
        // 12x0 is no number, 99999 is beyond the list and 0 lies below the first zoom, so all
        // three lists stay at their start-up entries. The key has no such check and just loses its
        // outer spaces.
        QTest::newRow("damaged values keep the start-up selections")
            << "[WIDTH]\r\nSIZE=12x0\r\n[HEIGHT]\r\nSIZE=99999\r\n[ZOOM]\r\nSIZE=0\r\n[KEY]\r\nKEY= k \r\n" << "1200"
            << "900" << "07" << "k";
        // The small-letter error is not the marker word but an unusable value, so the width stays
        // at 1200. The height is absent and takes its fallback, also 1200, and zoom 19 is past the
        // last entry, 18, so 07 stays.
        QTest::newRow("zoom beyond the list, small-letter error")
            << "[WIDTH]\r\nSIZE=error\r\n[ZOOM]\r\nSIZE=19\r\n" << "1200" << "1200" << "07" << "";
        QTest::newRow("not text") << "\xff\xfe\x01[" << "2000" << "1200" << "18" << "";
    }
    void storedValues() {
        QFETCH(QString, file);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, zoom);
        QFETCH(QString, key);
        std::string bytes = file.toLatin1().toStdString();
        if (file.startsWith(QChar(0xff))) bytes = "\xff\xfe\x01[";
        Fixture f(bytes.c_str());
        QCOMPARE(f.text("Cbo_Size_0"), width);
        QCOMPARE(f.text("Cbo_Size_1"), height);
        QCOMPARE(f.text("Cbo_Size_2"), zoom);
        QCOMPARE(f.get<QPlainTextEdit>("Txt_Key")->toPlainText(), key);
        // The thinning value and the mode are not among the settings in these files, so they start
        // at 01 and mode 0 whatever the file holds.
        QCOMPARE(f.text("Cbo_Del"), QStringLiteral("01"));
        QVERIFY(f.get<QRadioButton>("Opt_Select_0")->isChecked());
        // Unusable settings are passed over without a message; the window just starts with the
        // values checked above.
        QVERIFY(f.sink.boxes.empty());
    }

    // A stored key is cut to its first 254 characters when it is loaded. This limit belongs to
    // loading; the limit on typing is tested in keyHoldsAtMost255Characters.
    void storedKeyOf300Bytes() {
        std::string key;
        // Running through the alphabet makes neighbouring characters differ, so a cut at the wrong
        // place or a shifted start shows up in the comparison.
        for (int i = 0; i < 300; ++i) key += static_cast<char>('a' + i % 26);
        std::string file = "[KEY]\r\nKEY=" + key + "\r\n";
        Fixture f(file.c_str());
        QCOMPARE(Utf8(f.get<QPlainTextEdit>("Txt_Key")->toPlainText()), key.substr(0, 254));
    }

    // Saves three times from one window and reads the file back with new windows, so both the
    // exact bytes written and what the next start makes of them are checked.
    void saving() {
        Fixture f;
        // The save button is off in mode 0, so a mode with a page has to be chosen first.
        f.click("Opt_Select_1");
        f.get<QComboBox>("Cbo_Size_0")->setCurrentIndex(2);
        f.get<QComboBox>("Cbo_Size_1")->setCurrentIndex(19);
        f.get<QComboBox>("Cbo_Size_2")->setCurrentIndex(6);
        f.get<QPlainTextEdit>("Txt_Key")->setPlainText(QStringLiteral("  AbC key  "));
        f.click("Cmd_Save");
        QVERIFY(f.sink.boxes.empty());
        // Compared byte for byte: the order of the sections, the CR LF line ends and the key
        // without its outer spaces are all part of the result. The page style is written as a
        // word, the check boxes as 0 or 1.
        QCOMPARE(ReadFile(f.ini),
                 std::string("[WIDTH]\r\nSIZE=300\r\n[HEIGHT]\r\nSIZE=2000\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=AbC key\r\n"
                             "[NMEA]\r\nANY=0\r\n[PAGE]\r\nSTYLE=v2\r\n[GPX]\r\nWRITE=0\r\n"));
        QCOMPARE(f.get<QPlainTextEdit>("Txt_Key")->toPlainText(), QStringLiteral("  AbC key  "));  // the box keeps it
        // A second window starts from what was saved, in mode 0 again.
        Frm_Main again(f.sink, f.clock, f.ini);
        QCOMPARE(again.Cbo_Size[0]->currentText(), QStringLiteral("300"));
        QCOMPARE(again.Cbo_Size[1]->currentText(), QStringLiteral("2000"));
        QCOMPARE(again.Cbo_Size[2]->currentText(), QStringLiteral("07"));
        QCOMPARE(again.findChild<QPlainTextEdit*>("Txt_Key")->toPlainText(), QStringLiteral("AbC key"));
        QVERIFY(again.Opt_Select[0]->isChecked());
        QCOMPARE(again.findChild<QComboBox*>("Cbo_PageStyle")->currentIndex(), 0);
        // The page style and the GPX file are saved with the rest, in place.
        f.get<QComboBox>("Cbo_PageStyle")->setCurrentIndex(1);
        f.click("Chk_Gpx");
        f.click("Cmd_Save");
        // The sections keep their order and none appears twice: the second save changes the two
        // values where they stood.
        QCOMPARE(ReadFile(f.ini),
                 std::string("[WIDTH]\r\nSIZE=300\r\n[HEIGHT]\r\nSIZE=2000\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=AbC key\r\n"
                             "[NMEA]\r\nANY=0\r\n[PAGE]\r\nSTYLE=leaflet\r\n[GPX]\r\nWRITE=1\r\n"));
        Frm_Main third(f.sink, f.clock, f.ini);
        QCOMPARE(third.findChild<QComboBox*>("Cbo_PageStyle")->currentIndex(), 1);
        QVERIFY(third.findChild<QCheckBox*>("Chk_Gpx")->isChecked());
        // Saving an empty key box gives an empty key next time.
        f.get<QPlainTextEdit>("Txt_Key")->clear();
        f.click("Cmd_Save");
        // The line stays in the file with nothing after the equals sign; loading treats an empty
        // key like an absent one.
        QVERIFY(ReadFile(f.ini).find("KEY=\r\n") != std::string::npos);
        QVERIFY(f.sink.boxes.empty());
    }

    // Chk_AnyNmea in the extra frame: on for the two GPS log modes, kept across the mode switch,
    // in the request of those modes only, and saved by Cmd_Save.
    void anyNmeaCheckBox() {
        // The check box sits in Frm_Extra, which stays enabled in all modes, so its own flag
        // decides whether it can be used.
        Fixture f;
        auto* any = f.get<QCheckBox>("Chk_AnyNmea");
        QVERIFY(!any->isChecked());
        QVERIFY(f.get("Frm_Extra")->isEnabled());
        QVERIFY(any->isEnabled());
        // The order passes through mode 0 in the middle and ends in mode 1, so the box is seen
        // going on and off from both sides and is enabled for the click after the loop.
        for (int mode : {1, 2, 3, 0, 3, 1}) {
            f.click(("Opt_Select_" + std::to_string(mode)).c_str());
            QVERIFY2(any->isEnabled() == (mode == 0 || mode == 1), qPrintable(QString::number(mode)));
            QVERIFY(f.get("Frm_Extra")->isEnabled());
        }
        f.click("Chk_AnyNmea");
        QVERIFY(any->isChecked());
        std::string log = f.dir.write("gnss.log", "x");
        // Switches the mode, drops the log and returns the flag of the newest request. Reading
        // back() at once works because the drop dispatches before it returns.
        auto dropIn = [&](int mode) {
            f.click(("Opt_Select_" + std::to_string(mode)).c_str());
            f.drop(urlDrop({QUrl::fromLocalFile(QString::fromStdString(log))}));
            return f.dispatched.back().AnyNmea;
        };
        QVERIFY(dropIn(1));
        QVERIFY(dropIn(0));
        // The box is still checked here, so the request must take the mode into account and not
        // just the box.
        QVERIFY2(!dropIn(2), "mode 2 reads no log");
        QVERIFY2(any->isChecked(), "the switch keeps the value");
        QVERIFY(!dropIn(3));
        // This call also leaves the window in mode 1, which the save below needs.
        QVERIFY(dropIn(1));

        // Saved with the four (in mode 1, where the save button is on), back at the next start.
        f.click("Cmd_Save");
        QVERIFY(f.sink.boxes.empty());
        QVERIFY(ReadFile(f.ini).find("[NMEA]\r\nANY=1\r\n") != std::string::npos);
        {
            Frm_Main again(f.sink, f.clock, f.ini);
            QVERIFY(again.findChild<QCheckBox*>("Chk_AnyNmea")->isChecked());
        }
        f.click("Chk_AnyNmea");
        f.click("Cmd_Save");
        QVERIFY(ReadFile(f.ini).find("[NMEA]\r\nANY=0\r\n") != std::string::npos);
        Frm_Main off(f.sink, f.clock, f.ini);
        QVERIFY(!off.findChild<QCheckBox*>("Chk_AnyNmea")->isChecked());
        // A file saved before the setting existed: off.
        Fixture older("[WIDTH]\r\nSIZE=300\r\n");
        // Without the NMEA section the box starts off, and so it does with ANY=yes below: of the
        // stored values tried here, 1 alone switches it on.
        QVERIFY(!older.get<QCheckBox>("Chk_AnyNmea")->isChecked());
        Fixture odd("[NMEA]\r\nANY=yes\r\n");
        QVERIFY(!odd.get<QCheckBox>("Chk_AnyNmea")->isChecked());
    }

    // A real drop of another receiver's log: the count of passed-over lines under the message.
    void dropOfAnotherReceiversLog() {
        // With recordDrops false the drop goes through the real conversion, so the output file and
        // the box are those a user would get.
        Fixture f(nullptr, false);
        std::string log = f.dir.write("gnss.log",
                                      "$GNGGA,053011.00,,,,,0,00,99.99,,,,,,*7E\r\n"
                                      "$GNGGA,053012.00,3351.9000,S,15112.6000,E,1,12,0.8,42.0,M,22.1,M,,*5B\r\n");
        f.click("Chk_AnyNmea");
        f.drop(urlDrop({QUrl::fromLocalFile(QString::fromStdString(log))}));
        QCOMPARE(f.sink.boxes.size(), std::size_t(1));
        // 64 is the information icon: lines passed over do not turn the result into a warning or
        // an error.
        QCOMPARE(f.sink.boxes[0].flags, 64);
        // The box text stays the usual one and the count travels in the note; Frm_Shown puts the
        // two together with a line break.
        QCOMPARE(Frm_MessageBoxSink::Frm_Shown(f.sink.boxes[0]),
                 QStringLiteral("正常に処理が終了しました\n読み飛ばした行: 1（測位なし 1）"));
        QCOMPARE(ReadFile(f.dir.file("20090715015709_gnss.log.txt")), std::string("14:30:12,-33.51.54.00,151.12.36.00,17,/\r\n"));
    }

    void savingCreatesTheFolder() {
        Fixture f;
        // The path is changed after the window was built, so saving has to read Ps_inifile at the
        // time of the click. Neither of the two folders exists yet, and both must be made.
        f.form->Ps_inifile = f.dir.file("config/brackenfold/Wayquill.ini");
        f.click("Opt_Select_2");
        f.click("Cmd_Save");
        QVERIFY(f.sink.boxes.empty());
        QVERIFY(Cmn_FileExists(f.form->Ps_inifile));
    }

    // Whether the settings can be written at all is the fault table's matter; here, that the
    // window shows the one box and stays as it was.
    void savingFails() {
        Fixture f;
        std::string before = "[WIDTH]\r\nSIZE=100\r\n";
        // A plain file stands where the folder should be, so the settings file cannot be created
        // below it. Unlike a folder without write permission, this also fails when the tests run
        // as root.
        f.dir.write("notafolder", before);
        f.form->Ps_inifile = f.dir.file("notafolder/Wayquill.ini");
        f.click("Opt_Select_3");
        f.click("Cmd_Save");
        QCOMPARE(f.sink.boxes.size(), std::size_t(1));
        QCOMPARE(f.sink.boxes[0].text, std::string("設定ファイル出力エラー"));
        QCOMPARE(f.sink.boxes[0].flags, 16);
        QCOMPARE(f.sink.boxes[0].title, std::string("Dunmarrow\u3000発"));
        // Making the folder must not replace or empty the file that stands in its way.
        QCOMPARE(ReadFile(f.dir.file("notafolder")), before);
        QVERIFY2(f.get<QRadioButton>("Opt_Select_3")->isChecked(), "the window stays as it was");
    }

    void saveDisabledInMode0() {
        Fixture f;
        // A disabled button ignores mouse events, so the click below must leave the folder without
        // a settings file.
        QVERIFY(!f.get("Cmd_Save")->isEnabled());
        f.click("Cmd_Save");
        QVERIFY(!Cmn_FileExists(f.ini));
    }

    // Follows one window through the three choices: Chk_Mark gives marks only, Chk_Line the line
    // only, Opt_Cmn both. Chk_Iti and Lbl_Label go with the marks, so choosing the line unchecks
    // Chk_Iti and switches both off.
    void marksAndLine() {
        Fixture f;
        f.click("Opt_Select_1");
        auto* iti = f.get<QCheckBox>("Chk_Iti");
        QWidget* label = f.get("Lbl_Label");
        // Checked first, so that the unchecking done by the line choice can be seen.
        iti->setChecked(true);
        f.click("Chk_Line");
        QVERIFY(!iti->isChecked());
        QVERIFY(!ownEnabled(iti));
        QVERIFY(!ownEnabled(label));
        QCOMPARE(f.form->Frm_BuildRequest({}).ShowMarks, false);
        QCOMPARE(f.form->Frm_BuildRequest({}).ShowLine, true);
        // A mode switch enables Chk_Iti again; Lbl_Label stays as it was.
        f.click("Opt_Select_2");
        // The mode switch enables Chk_Iti although the line is still chosen, but does not touch
        // Lbl_Label, so the two differ until another choice is made.
        QVERIFY(ownEnabled(iti));
        QVERIFY(!iti->isChecked());
        QVERIFY(!ownEnabled(label));
        f.click("Chk_Line");  // already selected: nothing changes
        QVERIFY(ownEnabled(iti));
        f.click("Chk_Mark");
        QVERIFY(ownEnabled(iti));
        QVERIFY(ownEnabled(label));
        QVERIFY2(!iti->isChecked(), "enabled again, still unchecked");
        QCOMPARE(f.form->Frm_BuildRequest({}).ShowMarks, true);
        QCOMPARE(f.form->Frm_BuildRequest({}).ShowLine, false);
        // Starts again from a checked box, to show that Opt_Cmn brings both controls back but not
        // the check mark that the line choice removed.
        iti->setChecked(true);
        f.click("Chk_Line");
        f.click("Opt_Cmn");
        QVERIFY(ownEnabled(iti));
        QVERIFY(ownEnabled(label));
        QVERIFY(!iti->isChecked());
        QCOMPARE(f.form->Frm_BuildRequest({}).ShowMarks, true);
        QCOMPARE(f.form->Frm_BuildRequest({}).ShowLine, true);
        f.click("Chk_Iti");
        QVERIFY(iti->isChecked());
        f.click("Chk_Mark");
        QVERIFY2(iti->isChecked(), "marks only leaves the value of Chk_Iti");
    }

    // Sets each list to an entry other than its start-up one, mostly the first or last, so a field
    // filled from the wrong control is noticed.
    void dropBuildsTheRequest() {
        Fixture f;
        f.click("Opt_Select_1");
        f.get<QComboBox>("Cbo_Size_0")->setCurrentIndex(0);
        f.get<QComboBox>("Cbo_Size_1")->setCurrentIndex(19);
        f.get<QComboBox>("Cbo_Size_2")->setCurrentIndex(17);
        f.get<QComboBox>("Cbo_Del")->setCurrentIndex(99);
        f.get<QPlainTextEdit>("Txt_Key")->setPlainText(QStringLiteral("  key\nline  "));
        f.click("Chk_Ani");
        f.click("Chk_Iti");
        // Clicked after Chk_Iti on purpose: choosing marks only keeps the box checked, so the
        // request must still carry Iti as 1.
        f.click("Chk_Mark");
        f.click("Chk_MarkEarth");
        f.click("Chk_Gpx");
        f.get<QComboBox>("Cbo_PageStyle")->setCurrentIndex(1);
        std::string log = f.dir.write("0715.log", "@Sonygps/ver1.0/wgs-84\r\n");
        f.drop(urlDrop({QUrl::fromLocalFile(QString::fromStdString(log))}));
        QCOMPARE(f.dispatched.size(), std::size_t(1));
        const ConversionRequest& r = f.dispatched[0];
        QCOMPARE(r.DroppedFiles, std::vector<std::string>{log});
        QCOMPARE(r.Mode, ConversionMode::GpsToPage);
        QCOMPARE(r.Width, std::string("100"));
        QCOMPARE(r.Height, std::string("2000"));
        QCOMPARE(r.ZoomText, std::string("18"));
        QCOMPARE(r.ThinText, std::string("100"));
        // Spaces and line break stay in the request; trimming belongs to saving and loading the
        // settings.
        QCOMPARE(r.Key, std::string("  key\nline  "));  // a drop passes the key as typed
        QCOMPARE(r.Ani, std::string("1"));
        QCOMPARE(r.Iti, std::string("1"));
        QCOMPARE(r.ShowMarks, true);
        QCOMPARE(r.ShowLine, false);
        QCOMPARE(r.MarkEarth, true);
        QCOMPARE(r.PageStyle, StoG_PageStyle::Leaflet);
        QCOMPARE(r.WriteGpx, true);
        QVERIFY(f.sink.boxes.empty());
    }

    // The last column is the number of files that must reach the request. Text and web links add
    // none, and a folder counts as one entry, passed on by its own path.
    void dropFileLists_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expectedCount");
        QTest::newRow("one file") << 0 << 1;
        QTest::newRow("two files, in the drop's order") << 1 << 2;
        QTest::newRow("a folder") << 2 << 1;
        QTest::newRow("text only") << 3 << 0;
        QTest::newRow("a web link") << 4 << 0;
        QTest::newRow("a web link and a file") << 5 << 1;
    }
    void dropFileLists() {
        QFETCH(int, kind);
        QFETCH(int, expectedCount);
        Fixture f;
        // One name with a space and one with Japanese letters, since a URL writes both in encoded
        // form and the request must hold the plain path again.
        QString a = QString::fromStdString(f.dir.write("a b.log", "x"));
        QString b = QString::fromStdString(f.dir.write("日本.log", "x"));
        auto* data = new QMimeData;
        std::vector<std::string> expected;
        switch (kind) {
        case 0: data->setUrls({QUrl::fromLocalFile(a)}); expected = {Utf8(a)}; break;
        case 1: data->setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)}); expected = {Utf8(b), Utf8(a)}; break;
        case 2: data->setUrls({QUrl::fromLocalFile(QString::fromStdString(f.dir.path.string()))});
            expected = {f.dir.path.string()};
            break;
        case 3: data->setText(a); break;
        case 4: data->setUrls({QUrl(QStringLiteral("https://example.org/track.log"))}); break;
        case 5: data->setUrls({QUrl(QStringLiteral("https://example.org/t.log")), QUrl::fromLocalFile(a)});
            expected = {Utf8(a)};
            break;
        }
        f.drop(data);
        // A request goes out even when the drop holds no local file; its list is then empty. The
        // window itself does not turn such a drop away.
        QCOMPARE(f.dispatched.size(), std::size_t(1));
        QCOMPARE(f.dispatched[0].DroppedFiles.size(), std::size_t(expectedCount));
        QCOMPARE(f.dispatched[0].DroppedFiles, expected);
        delete data;
    }

    void onlyFrame1TakesDrops() {
        Fixture f;
        // Goes through the inner widgets too: a Qt text box accepts drops by default, and a file
        // dropped on the key box would otherwise be pasted there as text instead of being
        // converted.
        for (QWidget* w : f.form->findChildren<QWidget*>()) {
            bool frame1 = w->objectName() == QLatin1String("Frame1");
            QVERIFY2(w->acceptDrops() == frame1, qPrintable(w->objectName() + " " + w->metaObject()->className()));
        }
        // findChildren does not return the window itself, so it is asked separately.
        QVERIFY(!f.form->acceptDrops());
    }

    // A real conversion through the drop: the dispatch, the files and the completion box.
    void dropConverts_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 0") << 0;
        QTest::newRow("mode 1") << 1;
    }
    // Drops the sample log once as a plain conversion and once with the page options, and checks
    // which files stand in the folder afterwards.
    void dropConverts() {
        QFETCH(int, mode);
        Fixture f(nullptr, false);
        // The sample is copied into the scratch folder because the results are written next to the
        // dropped file.
        std::string log = f.dir.write("kyoto.log", ReadFile(BRACKENFOLD_SAMPLE_LOG));
        if (mode == 1) f.click("Opt_Select_1");
        f.drop(urlDrop({QUrl::fromLocalFile(QString::fromStdString(log))}));
        QCOMPARE(f.sink.boxes.size(), std::size_t(1));
        QCOMPARE(f.sink.boxes[0].text, std::string("正常に処理が終了しました"));
        QCOMPARE(f.sink.boxes[0].flags, 64);
        auto files = f.dir.files();
        // The fixed clock gives the same stamp on each run, so the output names can be written out
        // here.
        std::string prefix = "20090715015709_";
        if (mode == 0) {
            QCOMPARE(files.size(), std::size_t(2));
            QVERIFY(files.count(prefix + "kyoto.log.txt"));
        } else {
            // The log and three results. Their names carry the stamp twice, and the count of four
            // leaves no room for a .txt file like the one of mode 0.
            QCOMPARE(files.size(), std::size_t(4));
            QVERIFY(files.count(prefix + prefix + "kyoto.log.htm"));
            QVERIFY(files.count(prefix + prefix + "kyoto.log.xml"));
            QVERIFY(files.count(prefix + prefix + "kyoto.log.kml"));
        }
        // The log itself must come through the conversion unchanged.
        QCOMPARE(files["kyoto.log"], ReadFile(BRACKENFOLD_SAMPLE_LOG));
        QVERIFY2(!f.form->progressSink().dialog(), "the dialog is gone once the drop has ended");
    }

    // Closing the window while a drop converts ends the program (by default removing the
    // conversion's hidden files and exiting at once); the close is not taken as a normal one,
    // and a close with no conversion running is.
    void closeDuringAConversionEndsIt() {
        Fixture f(nullptr, false);
        int ended = 0;
        // Has to be replaced, as the default action ends the process and would take the test run
        // with it.
        f.form->endDuringConversion = [&] { ++ended; };
        std::string log = f.dir.write("kyoto.log", ReadFile(BRACKENFOLD_SAMPLE_LOG));
        f.form->show();
        // The dispatch runs inside the drop, so closing from here meets the window while it counts
        // a conversion as running. close() returns false when the close event is refused.
        f.form->dispatch = [&](const ConversionRequest&) { QVERIFY(!f.form->close()); };
        f.drop(urlDrop({QUrl::fromLocalFile(QString::fromStdString(log))}));
        QCOMPARE(ended, 1);
        QVERIFY(f.form->isVisible());
        // Once the drop has returned the same call is an ordinary close: it is accepted, and the
        // counter below stays at 1.
        QVERIFY(f.form->close());
        QCOMPARE(ended, 1);
    }

    void dropOfAMissingFileAndOfTwo() {
        Fixture f(nullptr, false);
        // dir.file only gives a path, so there is no file behind it, and the real dispatch has to
        // answer with the error box.
        f.drop(urlDrop({QUrl::fromLocalFile(QString::fromStdString(f.dir.file("gone.log")))}));
        QCOMPARE(f.sink.boxes.size(), std::size_t(1));
        QCOMPARE(f.sink.boxes[0].text, std::string("入力ファイルが存在しない"));
        QCOMPARE(f.sink.boxes[0].flags, 16);
        f.sink.boxes.clear();
        std::string a = f.dir.write("a.log", "x");
        // With two files in one drop the real dispatch does nothing, not even show a box; the
        // folder still holds just a.log.
        f.drop(urlDrop({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(a))}));
        QVERIFY(f.sink.boxes.empty());
        QCOMPARE(f.dir.files().size(), std::size_t(1));
    }

    void keyHoldsAtMost255Characters() {
        Fixture f;
        // Txt_Key is disabled in mode 0.
        f.click("Opt_Select_1");
        auto* key = f.get<QPlainTextEdit>("Txt_Key");
        key->setFocus();
        key->insertPlainText(QString(250, QChar('a')));
        // Five of these nine characters still fit, 250 + 5 = 255, so the text is cut after the f
        // and not refused as a whole.
        key->insertPlainText(QStringLiteral("bcdefghij"));
        QCOMPARE(key->toPlainText(), QString(250, QChar('a')) + QStringLiteral("bcdef"));
        // Typed in the middle: the text already there stays, the extra typed goes.
        QTextCursor c = key->textCursor();
        // The box is full at this point. A limit that just cut the end off would let X and Y in
        // and lose the last two letters, and the comparison below would fail.
        c.setPosition(3);
        key->setTextCursor(c);
        QTest::keyClicks(key, QStringLiteral("XY"));
        QCOMPARE(key->toPlainText(), QString(250, QChar('a')) + QStringLiteral("bcdef"));
    }

    void boxIconsAndText() {
        // The flags follow the Windows message box values: 16 error, 48 warning, 64 information, 0
        // no icon.
        QCOMPARE(Frm_MessageBoxSink::Frm_Icon(16), int(QMessageBox::Critical));
        QCOMPARE(Frm_MessageBoxSink::Frm_Icon(48), int(QMessageBox::Warning));
        QCOMPARE(Frm_MessageBoxSink::Frm_Icon(64), int(QMessageBox::Information));
        QCOMPARE(Frm_MessageBoxSink::Frm_Icon(0), int(QMessageBox::NoIcon));
        // The CR LF inside a message becomes a single line feed for the Qt box.
        QCOMPARE(Frm_MessageBoxSink::Frm_Text("Err番号=9\r\nErr内容="), QStringLiteral("Err番号=9\nErr内容="));
        Plat_BoxMessage plain;
        plain.text = "正常に処理が終了しました";
        // With an empty note no line break is added under the text.
        QCOMPARE(Frm_MessageBoxSink::Frm_Shown(plain), QStringLiteral("正常に処理が終了しました"));
        Plat_BoxMessage noted = plain;
        noted.note = "読み飛ばした行: 2（空行 2）";
        QCOMPARE(Frm_MessageBoxSink::Frm_Shown(noted), QStringLiteral("正常に処理が終了しました\n読み飛ばした行: 2（空行 2）"));
    }

    // Drives the progress sink by hand through start, progress and finish. The dialog appears
    // late, so that a short conversion does not flash a window.
    void progressDialog() {
        Fixture f;
        Frm_ProgressSink& p = f.form->progressSink();
        p.start();
        p.progress(Plat_ProgressStep::GpsLog, 10, 100);
        QVERIFY2(!p.dialog(), "nothing for a short conversion");
        // Sleeping runs no events, so it must be the next progress call that notices the time has
        // passed and makes the dialog. The extra 50 ms keep the check clear of the limit.
        QThread::msleep(Frm_ProgressSink::Frm_ShowAfterMs + 50);
        p.progress(Plat_ProgressStep::MarkerFile, 42, 100);
        QVERIFY(p.dialog());
        QVERIFY(p.dialog()->isVisible());
        QVERIFY(p.dialog()->isModal());
        QVERIFY2(p.dialog()->findChildren<QPushButton*>().isEmpty(), "no Cancel button");
        QVERIFY(p.dialog()->labelText().contains(QStringLiteral("マーカーファイル")));
        QVERIFY(p.dialog()->labelText().contains(QStringLiteral("42%")));
        // The bar counts in tenths of a percent: 42 of 100 is 42%, which gives 420.
        QCOMPARE(p.dialog()->value(), 420);
        p.finish();
        QVERIFY(!p.dialog());
        // The waiting time since start is long over by now, so it is finish alone that keeps a
        // dialog from appearing.
        p.progress(Plat_ProgressStep::Kml, 1, 2);
        QVERIFY2(!p.dialog(), "nothing once the conversion has ended");
        for (auto step : {Plat_ProgressStep::GpsLog, Plat_ProgressStep::ExportData, Plat_ProgressStep::MarkerFile,
                          Plat_ProgressStep::Page, Plat_ProgressStep::Kml, Plat_ProgressStep::Gpx})
            QVERIFY(!Frm_ProgressSink::Frm_StepText(step).isEmpty());
    }

    // Tab from the chosen mode button: every control that mode enables, in reading order, once
    // each, Frame1 included; Shift+Tab walks the same ring backwards.
    void focusOrder_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("lineOnly");
        QTest::addColumn<QStringList>("ring");
        // The stops inside the Google Maps frame that modes 1 to 3 share.
        const QStringList maps = {QStringLiteral("Cbo_Size_0"), QStringLiteral("Cbo_Size_1"), QStringLiteral("Cbo_Size_2"),
                                  QStringLiteral("Txt_Key"), QStringLiteral("Cmd_Save")};
        QTest::newRow("mode 0") << 0 << false
                                << QStringList{QStringLiteral("Opt_Select_0"), QStringLiteral("Frame1"), QStringLiteral("Chk_AnyNmea")};
        for (int mode : {1, 2, 3}) {
            QStringList ring = QStringList{QStringLiteral("Opt_Select_%1").arg(mode), QStringLiteral("Frame1")} + maps +
                               QStringList{QStringLiteral("Opt_Cmn"), QStringLiteral("Chk_Ani"), QStringLiteral("Chk_Iti"),
                                           QStringLiteral("Cbo_Del")};
            // The ring leaves out what the mode disables. Of a group of radio buttons Tab reaches
            // the checked one alone, so Opt_Cmn stands for its whole group, as the Opt_Select
            // button does for the modes.
            if (mode != 3) ring << QStringLiteral("Chk_MarkEarth");
            if (mode == 1) ring << QStringLiteral("Chk_AnyNmea");
            ring << QStringLiteral("Cbo_PageStyle") << QStringLiteral("Chk_Gpx");
            QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(mode))) << mode << false << ring;
        }
        // Two differences from the plain mode 1 row: Chk_Line takes the place of Opt_Cmn as the
        // checked button, and Chk_Iti drops out because the line choice disables it.
        QTest::newRow("mode 1, line only: Chk_Iti is off")
            << 1 << true
            << (QStringList{QStringLiteral("Opt_Select_1"), QStringLiteral("Frame1")} + maps +
                QStringList{QStringLiteral("Chk_Line"), QStringLiteral("Chk_Ani"), QStringLiteral("Cbo_Del"),
                            QStringLiteral("Chk_MarkEarth"), QStringLiteral("Chk_AnyNmea"), QStringLiteral("Cbo_PageStyle"),
                            QStringLiteral("Chk_Gpx")});
    }
    void focusOrder() {
        QFETCH(int, mode);
        QFETCH(bool, lineOnly);
        QFETCH(QStringList, ring);
        Fixture f;
        f.form->show();
        // focusWidget() returns null unless a window of the program is active, and the walk below
        // uses its result directly.
        QApplication::setActiveWindow(f.form.get());
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        f.click(qPrintable(QStringLiteral("Opt_Select_%1").arg(mode)));
        if (lineOnly) f.click("Chk_Line");
        f.get(qPrintable(ring[0]))->setFocus(Qt::TabFocusReason);
        // Presses the key once per stop and notes each name, the starting one included, so the
        // list is one longer than the ring and ends where it began. For mode 0 these are
        // Opt_Select_0, Frame1, Chk_AnyNmea, Opt_Select_0. The walk also requires Tab to leave
        // Txt_Key instead of typing a tab into it.
        auto walk = [&](Qt::Key key) {
            QStringList seen = {QApplication::focusWidget()->objectName()};
            for (qsizetype i = 0; i < ring.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                seen << QApplication::focusWidget()->objectName();
            }
            return seen;
        };
        QCOMPARE(walk(Qt::Key_Tab), ring + QStringList{ring[0]});
        // The forward walk ended on ring[0], so the backward one starts there without setting the
        // focus again.
        QStringList backward = walk(Qt::Key_Backtab);
        QStringList reversed = {ring[0]};
        // For mode 0 this builds Opt_Select_0, Chk_AnyNmea, Frame1, Opt_Select_0: the start, then
        // the ring from its last stop back to the first.
        for (qsizetype i = ring.size() - 1; i >= 0; --i) reversed << ring[i];
        QCOMPARE(backward, reversed);
    }

    // Enter, Space and a click on Frame1 and Ctrl+O anywhere ask for a file; the chosen file goes
    // through exactly the request a drop of it makes; a cancelled dialog does nothing.
    void choosingAFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter on Frame1") << QStringLiteral("enter");
        QTest::newRow("Return on Frame1") << QStringLiteral("return");
        QTest::newRow("Space on Frame1") << QStringLiteral("space");
        QTest::newRow("click on Frame1") << QStringLiteral("click");
        QTest::newRow("Ctrl+O in the key box") << QStringLiteral("ctrl+o key");
        QTest::newRow("Ctrl+O on a list") << QStringLiteral("ctrl+o list");
    }
    void choosingAFile() {
        QFETCH(QString, how);
        Fixture f;
        f.form->show();
        QApplication::setActiveWindow(f.form.get());
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        f.click("Opt_Select_1");
        f.get<QComboBox>("Cbo_Size_2")->setCurrentIndex(11);
        f.get<QPlainTextEdit>("Txt_Key")->setPlainText(QStringLiteral(" k "));
        std::string log = f.dir.write("日本 0715.log", "@Sonygps/ver1.0/wgs-84\r\n");
        int asked = 0;
        QString answer = QString::fromStdString(log);
        // Stands in for the file dialog, which would wait for a user. It captures answer by
        // reference, so clearing answer later makes the same function act as a cancelled dialog.
        f.form->chooseFile = [&] {
            ++asked;
            return answer;
        };
        // Performs the action named in the row. It is called twice, first with a file to choose
        // and then with the dialog cancelled.
        auto act = [&] {
            QWidget* frame1 = f.get("Frame1");
            if (how == QLatin1String("click")) {
                QTest::mouseClick(frame1, Qt::LeftButton, {}, QPoint(frame1->width() / 2, frame1->height() / 2));
            } else if (how.startsWith(QLatin1String("ctrl+o"))) {
                // The key box and a list both handle keys themselves, so the shortcut has to work
                // while either of them has the focus.
                QWidget* at = f.get(how.endsWith(QLatin1String("key")) ? "Txt_Key" : "Cbo_Size_0");
                at->setFocus();
                QTest::keyClick(at, Qt::Key_O, Qt::ControlModifier);
            } else {
                frame1->setFocus(Qt::TabFocusReason);
                // The keypad's Enter and the main Return are different keys in Qt, and the keypad
                // one also carries a modifier; Frame1 has to answer to both.
                QTest::keyClick(frame1, how == QLatin1String("enter")    ? Qt::Key_Enter
                                        : how == QLatin1String("return") ? Qt::Key_Return
                                                                         : Qt::Key_Space,
                                how == QLatin1String("enter") ? Qt::KeypadModifier : Qt::NoModifier);
            }
        };
        act();
        QCOMPARE(asked, 1);
        QCOMPARE(f.dispatched.size(), std::size_t(1));
        // No control is touched between choosing and dropping, so any difference between the two
        // requests would come from the way the file arrived.
        f.drop(urlDrop({QUrl::fromLocalFile(answer)}));
        QCOMPARE(f.dispatched.size(), std::size_t(2));
        // These references are taken after the second request was added, since growing the vector
        // can move its elements. The cancelled dialog below adds none.
        const ConversionRequest& chosen = f.dispatched[0];
        const ConversionRequest& dropped = f.dispatched[1];
        QCOMPARE(chosen.DroppedFiles, std::vector<std::string>{log});
        QCOMPARE(chosen.DroppedFiles, dropped.DroppedFiles);
        QCOMPARE(chosen.Mode, dropped.Mode);
        QCOMPARE(chosen.ZoomText, std::string("12"));
        QCOMPARE(chosen.ZoomText, dropped.ZoomText);
        QCOMPARE(chosen.Key, std::string(" k "));
        QCOMPARE(chosen.Width, dropped.Width);
        QCOMPARE(chosen.ThinText, dropped.ThinText);
        // An empty path means that nothing was chosen: the dialog is asked again, but no request
        // and no box may follow.
        answer.clear();  // cancelled
        act();
        QCOMPARE(asked, 2);
        QCOMPARE(f.dispatched.size(), std::size_t(2));
        QVERIFY(f.sink.boxes.empty());
    }

    // Enter on Frame1 with a dialog that gives the sample log: the conversion runs for real.
    void enterOnFrame1Converts() {
        Fixture f(nullptr, false);
        f.form->show();
        QApplication::setActiveWindow(f.form.get());
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        std::string log = f.dir.write("kyoto.log", ReadFile(BRACKENFOLD_SAMPLE_LOG));
        f.form->chooseFile = [&] { return QString::fromStdString(log); };
        QWidget* frame1 = f.get("Frame1");
        f.get("Opt_Select_0")->setFocus(Qt::TabFocusReason);
        // Reaches Frame1 by Tab from the mode button, as a keyboard user would, rather than by
        // setting the focus on it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), frame1);
        QTest::keyClick(frame1, Qt::Key_Return);
        QCOMPARE(f.sink.boxes.size(), std::size_t(1));
        QCOMPARE(f.sink.boxes[0].text, std::string("正常に処理が終了しました"));
        auto files = f.dir.files();
        QCOMPARE(files.size(), std::size_t(2));
        QVERIFY(files.count("20090715015709_kyoto.log.txt"));
        QCOMPARE(files["kyoto.log"], ReadFile(BRACKENFOLD_SAMPLE_LOG));
    }

    // Frame1 keeps its caption, says what a click does, and shows when it has the focus.
    void frame1ShowsItsFocus() {
        Fixture f;
        f.form->show();
        QApplication::setActiveWindow(f.form.get());
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        auto* frame1 = f.get<QGroupBox>("Frame1");
        QCOMPARE(frame1->title(), QStringLiteral("↓Drag&&Drop"));
        QCOMPARE(frame1->toolTip(), QStringLiteral("クリックまたはドロップでファイルを選択"));
        QVERIFY(frame1->focusPolicy() & Qt::TabFocus);
        // Moves the focus elsewhere first, so the first picture really shows Frame1 without it.
        f.get("Opt_Select_0")->setFocus();
        QImage without = frame1->grab().toImage();
        frame1->setFocus(Qt::TabFocusReason);
        QVERIFY(frame1->hasFocus());
        QImage with = frame1->grab().toImage();
        QVERIFY2(with != without, "the focus leaves no mark on Frame1");
        // The mark is drawn inside the frame, where nothing else stands.
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) ++changed;
        // 2 * (width + height) is about the number of pixels in a line one pixel thick around
        // Frame1: 2 * (160 + 109) = 538. The mark has to change more than that.
        QVERIFY2(changed > 2 * (frame1->width() + frame1->height()), "the focus mark is too faint to see");
    }

    // Labels are the buddies of their lists and the key box, and every control a screen reader
    // reaches has a name.
    void accessibleNames() {
        Fixture f;
        // The numbers of labels and lists do not run in step: Lbl_SizeLabel_3 belongs to the zoom
        // list Cbo_Size_2, and Lbl_SizeLabel_2 to the key box.
        const std::map<std::string, QString> buddies = {
            {"Lbl_SizeLabel_0", QStringLiteral("Cbo_Size_0")}, {"Lbl_SizeLabel_1", QStringLiteral("Cbo_Size_1")},
            {"Lbl_SizeLabel_3", QStringLiteral("Cbo_Size_2")}, {"Lbl_SizeLabel_2", QStringLiteral("Txt_Key")},
            {"Label1", QStringLiteral("Cbo_Del")}};
        for (const auto& [label, buddy] : buddies) {
            QWidget* b = f.get<QLabel>(label.c_str())->buddy();
            QVERIFY2(b && b->objectName() == buddy, label.c_str());
        }
        QCOMPARE(f.get("Cbo_Size_0")->accessibleName(), QStringLiteral("表示サイズ(px) Width"));
        QCOMPARE(f.get("Cbo_Size_1")->accessibleName(), QStringLiteral("Height"));
        QCOMPARE(f.get("Cbo_Size_2")->accessibleName(), QStringLiteral("Zoom"));
        QCOMPARE(f.get("Txt_Key")->accessibleName(), QStringLiteral("Google Maps Key"));
        QCOMPARE(f.get("Cbo_Del")->accessibleName(), QStringLiteral("データ数調整"));
        // A screen reader gets the name as it is read, so it has a single & where the title needs
        // two.
        QCOMPARE(f.get("Frame1")->accessibleName(), QStringLiteral("↓Drag&Drop"));
        int named = 0;
        for (QWidget* w : f.form->findChildren<QWidget*>()) {
            // The form's controls, not the parts Qt builds inside them (a list's popup, say).
            if (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty() ||
                w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            ++named;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QString what = w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
            QVERIFY2(a, qPrintable(what));
            QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what));
        }
        // Keeps the loop from passing because its filter let too few controls through.
        QVERIFY2(named >= 17, "the Tab stops of the form were not all found");
    }

    // The frame is 521 by 423. Below the bottom edge, 600 - 423 gives y = 177; on the narrow
    // screen, 800 - 521 gives x = 279. For the screen smaller than the window both differences are
    // negative, and the left and top edges win, so the title bar stays in reach.
    void clampingIntoTheAvailableArea_data() {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("placed");
        const QSize w(521, 393 + 30);
        QTest::newRow("fits: stays") << QPoint(33, 432) << w << QRect(0, 0, 1920, 1080) << QPoint(33, 432);
        QTest::newRow("below the bottom edge") << QPoint(33, 240) << w << QRect(0, 0, 1024, 600) << QPoint(33, 177);
        QTest::newRow("above a bottom panel") << QPoint(33, 432) << w << QRect(0, 0, 1920, 1040 - 400) << QPoint(33, 217);
        QTest::newRow("below a top panel") << QPoint(33, 10) << w << QRect(0, 32, 1920, 1048) << QPoint(33, 32);
        QTest::newRow("right of a narrow screen") << QPoint(533, 100) << w << QRect(0, 0, 800, 600) << QPoint(279, 100);
        QTest::newRow("second screen to the right") << QPoint(1953, 432) << w << QRect(1920, 0, 1280, 720)
                                                     << QPoint(1953, 297);
        QTest::newRow("smaller than the window: top left shown") << QPoint(33, 120) << w << QRect(0, 0, 480, 300)
                                                                  << QPoint(0, 0);
    }
    void clampingIntoTheAvailableArea() {
        QFETCH(QPoint, wanted);
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, placed);
        QCOMPARE(Frm_Main::Frm_Clamped(wanted, frame, available), placed);
    }

    // What a user sees of the layout: the window fits on the screen, every control lies whole
    // inside the frame (or window) that holds it, and no two controls of one frame overlap.
    void controlsInsideTheirFramesAndApart() {
        Fixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // expandedTo takes the larger of each dimension, so the result equals the available size
        // just when the window is neither wider nor higher than it.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().size().expandedTo(f.form->size()) ==
                QGuiApplication::primaryScreen()->availableGeometry().size());
        // The window itself and all its group boxes, nested ones too, are checked as containers
        // one after the other.
        QList<QWidget*> containers{f.form.get()};
        for (QGroupBox* g : f.form->findChildren<QGroupBox*>()) containers.append(g);
        for (QWidget* container : containers) {
            // Direct children only: their geometry is given in the container's own coordinates, so
            // it can be compared with its rect() as it stands. Children further down are checked
            // with their own frame.
            QList<QWidget*> controls;
            for (QWidget* c : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!c->objectName().isEmpty() && !c->isWindow() && !c->objectName().startsWith(QStringLiteral("qt_")))
                    controls.append(c);
            for (QWidget* c : controls) {
                QVERIFY2(container->rect().contains(c->geometry()),
                         qPrintable(c->objectName() + " sticks out of " + container->objectName()));
            }
            // Starting j behind i takes each pair once and never compares a control with itself.
            // Controls that just touch do not count as overlapping.
            for (int i = 0; i < controls.size(); ++i)
                for (int j = i + 1; j < controls.size(); ++j)
                    QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                             qPrintable(controls[i]->objectName() + " overlaps " + controls[j]->objectName()));
        }
    }

    // Every caption fits its control with the font in use, so nothing is cut off.
    void captionsShowWhole() {
        Fixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        for (QWidget* w : f.form->findChildren<QWidget*>()) {
            const QString name = w->objectName();
            // Taken from each widget and not from the program, since some controls are bold and
            // need more room.
            QFontMetrics fm(w->font());
            QStyle* style = w->style();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.text = b->text();
                QStyle::SubElement part = qobject_cast<QRadioButton*>(w)  ? QStyle::SE_RadioButtonContents
                                          : qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                                        : QStyle::SE_PushButtonContents;
                // The style says how much room is left for the caption once the indicator or the
                // button's border is taken off.
                QRect room = style->subElementRect(part, &opt, b);
                QRect need = fm.boundingRect(b->text());
                QVERIFY2(need.width() <= room.width() && fm.height() <= room.height() + 1,
                         qPrintable(QStringLiteral("%1: needs %2x%3, has %4x%5").arg(name).arg(need.width())
                                        .arg(fm.height()).arg(room.width()).arg(room.height())));
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                QRect room = l->contentsRect();
                // A label that wraps is measured inside its own width, so its lines add up in
                // height; one that does not wrap must fit on a single line.
                QRect need = l->wordWrap() ? fm.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, l->text())
                                           : fm.boundingRect(l->text());
                QVERIFY2(need.width() <= room.width() && need.height() <= room.height(),
                         qPrintable(QStringLiteral("%1: needs %2x%3, has %4x%5").arg(name).arg(need.width())
                                        .arg(need.height()).arg(room.width()).arg(room.height())));
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                QStyleOptionGroupBox opt;
                opt.initFrom(g);
                opt.text = g->title();
                opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                opt.lineWidth = 1;
                QRect room = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
                QString shown = g->title();
                // The doubled & is drawn as one, so measuring the raw title would ask for more
                // room than the caption takes.
                shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
                QVERIFY2(fm.horizontalAdvance(shown) <= room.width() && room.right() < g->width(),
                         qPrintable(name));
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                QStyleOptionComboBox opt;
                opt.initFrom(c);
                QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
                // Measures each entry, not just the current one, since any of them can be chosen
                // and then has to fit beside the arrow.
                for (int i = 0; i < c->count(); ++i)
                    QVERIFY2(fm.horizontalAdvance(c->itemText(i)) <= room.width() && fm.height() <= room.height() + 2,
                             qPrintable(name + " " + c->itemText(i)));
            }
        }
    }
};

// Supplies main with a QApplication, which widgets need. The generated moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
