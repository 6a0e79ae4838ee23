// The window on a small screen, run once at scale 1 and once at scale 2 (QT_SCALE_FACTOR), each
// on an offscreen screen too small for the placement at 2/5 of its height: the whole window stays
// inside the available area, and every control stands clear inside its frame at either scale.
#include "app/Frm_Main.h"
#include "test_support.h"

#include <QApplication>
#include <QGroupBox>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {

// How far below a frame's top its border line runs: the first row of the frame's own drawing
// below its caption.
int Frm_BorderTop(QGroupBox* box) {
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opt.lineWidth = 1;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, box).top() - 1;
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Frm_Main::Frm_ApplyFont(*qApp); }

    void wholeWindowOnScreen() {
        ScratchDir dir;
        RecordingSink sink;
        FixedClock clock;
        Frm_Main form(sink, clock, dir.file("Wayquill.ini"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QScreen* screen = QGuiApplication::primaryScreen();
        QRect available = screen->availableGeometry();
        QRect frame = form.frameGeometry();
        qInfo("scale %g: screen %dx%d, window frame %d,%d %dx%d", screen->devicePixelRatio(), available.width(),
              available.height(), frame.x(), frame.y(), frame.width(), frame.height());
        // The screens of this test are chosen so that 2/5 of their height puts the bottom off screen.
        QVERIFY2(qRound(screen->geometry().height() / 2.5) + frame.height() > available.bottom() + 1,
                 "this screen is large enough for the window as placed; the test proves nothing here");
        QVERIFY2(available.contains(frame), "part of the window is off screen");
        QCOMPARE(frame.bottom(), available.bottom());      // moved up just enough
        QCOMPARE(form.geometry().x() - screen->geometry().x(), 33);  // the left edge stays at 500 twips
    }

    // Every control lies inside the room its frame leaves below the caption and within the border.
    void controlsStandClearInsideTheirFrames() {
        ScratchDir dir;
        RecordingSink sink;
        FixedClock clock;
        Frm_Main form(sink, clock, dir.file("Wayquill.ini"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int checked = 0;
        QStringList problems;
        for (QGroupBox* box : form.findChildren<QGroupBox*>()) {
            QStyleOptionGroupBox opt;
            opt.initFrom(box);
            opt.text = box->title();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            opt.lineWidth = 1;
            QRect room = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, box);
            for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->objectName().isEmpty()) continue;
                ++checked;
                QRect body = child->geometry();
                // A frame inside a frame (Frame2, Frame3) stands where the form has it; its caption is
                // text on its parent's ground, and what must stand clear is its border and below.
                if (auto* inner = qobject_cast<QGroupBox*>(child)) body.setTop(body.top() + Frm_BorderTop(inner));
                if (!room.contains(body))
                    problems << QStringLiteral("%1 (%2,%3 %4x%5) is not clear inside %6 (room %7,%8 %9x%10)")
                                        .arg(child->objectName())
                                        .arg(child->x())
                                        .arg(child->y())
                                        .arg(child->width())
                                        .arg(child->height())
                                        .arg(box->objectName())
                                        .arg(room.x())
                                        .arg(room.y())
                                        .arg(room.width())
                                        .arg(room.height());
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        QVERIFY2(checked > 20, "the frames' controls were not found");
    }
};

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
