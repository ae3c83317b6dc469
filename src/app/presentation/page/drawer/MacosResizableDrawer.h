// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QSplitter;
class QVariantAnimation;

namespace kavex {

class DrawerPane;
class MacosDrawerCubit;

// The two-pane layout of the main page: the history drawer on the left, resizable between
// 250 and 300 by dragging the divider, and the chat area taking the rest. Follows the
// drawer controller's open flag with a 250 ms animation, and sets the window's minimum
// size for each state.
class MacosResizableDrawer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDrawerStartWidth = 250;
    static constexpr int kDrawerMaxWidth = 300;
    static constexpr int kAnimationMs = 250;
    static constexpr int kDividerWidth = 1;
    static constexpr QRgb kDividerColor = 0xFFD6CACE;
    static constexpr QSize kWindowMinimumOpen{600, 400};
    static constexpr QSize kWindowMinimumClosed{350, 400};
    static constexpr int kOpeningWindowWidth = 600;

    MacosResizableDrawer(QWidget* drawer, QWidget* body, MacosDrawerCubit& cubit,
                         QWidget* parent = nullptr);
    ~MacosResizableDrawer() override;

    [[nodiscard]] int drawerWidth() const;
    [[nodiscard]] int minimumDrawerWidth() const { return _minimumDrawerWidth; }
    [[nodiscard]] double rememberedWidth() const { return _rememberedWidth; }
    [[nodiscard]] QSplitter* splitter() const { return _splitter; }
    [[nodiscard]] QVariantAnimation* animation() const { return _animation; }
    [[nodiscard]] QWidget* body() const { return _body; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _onDrawerStateChanged();
    void _close();
    void _open();
    void _run(bool towardsClosed);
    void _onTick(double t);
    void _onFinished();
    void _setMinimumDrawerWidth(int width);
    void _applyDrawerWidth();

    MacosDrawerCubit& _cubit;
    QSplitter* _splitter;
    DrawerPane* _drawerPane;
    QPointer<QWidget> _body;
    QVariantAnimation* _animation;
    bool _isOpen = true;
    int _minimumDrawerWidth = kDrawerStartWidth;
    double _rememberedWidth = kDrawerStartWidth;
    double _requestedWidth = kDrawerStartWidth; // t × 250 at the last tick
    double _drawerWidth = kDrawerStartWidth;    // what the drawer pane is given
};

} // namespace kavex
