// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace kavex {

// A thin scroll bar in the app's look that lies over the right edge of a scroll area's
// content instead of taking room beside it: no arrow buttons, a rounded handle that widens
// while the pointer is over it. It drives the area's own (hidden) vertical scroll bar, so
// the area scrolls exactly as before; it shows only while there is something to scroll.
class OverlayScrollBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThinWidth = 6;
    static constexpr int kHoverWidth = 10;
    static constexpr int kMargin = 2;
    static constexpr int kMinHandle = 24;

    // Hides the area's own vertical bar and lays the overlay over it.
    static OverlayScrollBar* attach(QAbstractScrollArea* area);

    [[nodiscard]] QRect handleRect() const;
    [[nodiscard]] bool isHovered() const { return _hovered; }
    // Whether the bar may show at all (a growing field wants none until it stops growing).
    void setAllowed(bool allowed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit OverlayScrollBar(QAbstractScrollArea* area);
    void _place();
    void _sync();
    [[nodiscard]] QScrollBar* _bar() const;

    // Held as plain widgets: filters and signals still arrive while the area is being
    // destroyed, when it is no longer a scroll area.
    QPointer<QWidget> _area;
    QPointer<QWidget> _viewport;
    QPointer<QScrollBar> _scrollBar;
    bool _hovered = false;
    bool _allowed = true;
    bool _dragging = false;
    int _dragOffset = 0;
};

} // namespace kavex
