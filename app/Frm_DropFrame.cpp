#include "Frm_DropFrame.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGroupBox>

Frm_DropFrame::Frm_DropFrame(QWidget* parent) : QGroupBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void Frm_DropFrame::paintEvent(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    if (!hasFocus()) return;
    // The group box's own styles draw no focus for a plain frame: mark the room inside it, in the
    // highlight colour and wide enough to see at a glance.
    QStyleOptionGroupBox box;
    initStyleOption(&box);
    QRect inside = style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxContents, this)
                       .adjusted(1, 1, -2, -2);
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
    p.setPen(pen);
    p.drawRect(inside);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = inside.adjusted(2, 2, -1, -1);
    focus.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
}

// Taken before the group box sees them: it keeps Space for the check box it does not have here.
bool Frm_DropFrame::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool asks = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        if (asks && !(key->modifiers() & ~Qt::KeypadModifier)) {
            key->accept();
            if (!key->isAutoRepeat()) emit activated();
            return true;
        }
    }
    return QGroupBox::event(event);
}

void Frm_DropFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QGroupBox::mousePressEvent(event);
}

// Like a button: the click counts when the button comes up over the frame it went down on.
void Frm_DropFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        if (rect().contains(event->position().toPoint())) emit activated();
        return;
    }
    QGroupBox::mouseReleaseEvent(event);
}

void Frm_DropFrame::focusInEvent(QFocusEvent* event) {
    QGroupBox::focusInEvent(event);
    update();
}

void Frm_DropFrame::focusOutEvent(QFocusEvent* event) {
    QGroupBox::focusOutEvent(event);
    update();
}
