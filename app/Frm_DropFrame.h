#pragma once
// The drop frame Frame1 as a control of its own: it takes keyboard focus, shows it, and asks for a
// file when it is clicked or Enter or Space is pressed on it. The drop itself stays with the window.
#include <QGroupBox>

class Frm_DropFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit Frm_DropFrame(QWidget* parent = nullptr);

signals:
    // The user asks to choose a file (click, Enter or Space).
    void activated();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool pressed_ = false;
};
