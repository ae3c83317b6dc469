// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

namespace kavex {

// The focus ring of a control whose face is made of child widgets that would paint over a
// ring of its own: a see-through layer above the control, `outset` pixels larger on every
// side so the ring keeps clear of the face, that draws the ring while the control has
// keyboard focus. It lives beside the control (in the control's parent) while shown, and
// goes with the control.
class FocusRingOverlay : public QWidget {
    Q_OBJECT

public:
    static FocusRingOverlay* attach(QWidget* target, double radius, int outset = 0);

    [[nodiscard]] bool showsRing() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRingOverlay(QWidget* target, double radius, int outset);
    void _place();

    QPointer<QWidget> _target;
    double _radius;
    int _outset;
};

} // namespace kavex
