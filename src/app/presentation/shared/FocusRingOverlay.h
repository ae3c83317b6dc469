// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

namespace kavex {

// The focus ring of a control whose face is made of child widgets that would paint over a
// ring of its own: a see-through layer above those children that draws the ring while the
// control has keyboard focus.
class FocusRingOverlay : public QWidget {
public:
    // Owned by target.
    static FocusRingOverlay* attach(QWidget* target, double radius);

    [[nodiscard]] bool showsRing() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRingOverlay(QWidget* target, double radius);

    QPointer<QWidget> _target;
    double _radius;
};

} // namespace kavex
