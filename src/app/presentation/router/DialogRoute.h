// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace kavex {

// A dialog entry of a route stack: the platform's dimming barrier over everything below,
// with the page centred on it at the page's own size. A tap on the barrier (outside the
// page) asks to close the dialog without a result. Enters with a fade and a slight
// shrink to full size; leaves with a fade. The dialog is modal for the keyboard too: it
// takes the focus when it opens, Tab cycles inside the page, and the focus goes back to
// where it was when the dialog leaves.
class DialogRoute : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kBarrierColor = 0x33000000; // black at 20 %
    static constexpr int kEnterMs = 250;
    static constexpr int kExitMs = 200;
    static constexpr double kEnterScale = 1.1;
    static constexpr int kMinMargin = 16; // kept free around a page larger than the window

    explicit DialogRoute(QWidget* page, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* page() const { return _page; }
    // Where the page lies: its real size (fixed sizes and height-for-width included),
    // centred.
    [[nodiscard]] QRect pageRect() const;
    [[nodiscard]] bool isExiting() const { return _exiting; }
    // 0 hidden, 1 fully shown.
    [[nodiscard]] double presence() const { return _presence; }

    void playEnter();
    // Fades out, then deletes itself; no input reaches the page meanwhile.
    void playExitAndDelete();

signals:
    void barrierTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void _run(double from, double to, int durationMs, bool exiting);
    void _setPresence(double value);
    void _finish();
    void _placePage();
    void _takeFocus();
    void _giveFocusBack();

    QPointer<QWidget> _page;
    QPointer<QVariantAnimation> _animation;
    QPointer<QWidget> _focusBefore; // where the keyboard was when the dialog opened
    QPixmap _snapshot;              // what is painted while the page is scaled
    double _presence = 1.0;
    bool _exiting = false;
    bool _pressOnBarrier = false;
};

} // namespace kavex
