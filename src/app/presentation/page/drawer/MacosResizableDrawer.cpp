// SPDX-License-Identifier: MIT
#include "presentation/page/drawer/MacosResizableDrawer.h"

#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/page/drawer/DrawerDivider.h"
#include "presentation/page/drawer/DrawerPane.h"
#include "presentation/style/Animations.h"

#include <QHBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace kavex {

namespace {

// The standard ease-in-out: cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve easeInOut() {
    // The segment runs from the implicit (0, 0) through two control points to (1, 1), where an
    // easing curve has to end.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

MacosResizableDrawer::MacosResizableDrawer(QWidget* drawer, QWidget* body, MacosDrawerCubit& cubit,
                                           QWidget* parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _splitter(new DrawerSplitter(this))
    , _drawerPane(new DrawerPane(drawer))
    , _body(body)
    , _animation(new QVariantAnimation(this))
    , _isOpen(cubit.state().isOpen) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_splitter);

    _drawerPane->setMaximumWidth(kDrawerMaxWidth);
    _splitter->addWidget(_drawerPane);
    if (_body) {
        _body->setMinimumWidth(1); // the window's minimum size, not the body's, bounds it
        _splitter->addWidget(_body);
    }
    // Extra window width goes to the body; the drawer keeps its own.
    _splitter->setStretchFactor(0, 0);
    _splitter->setStretchFactor(1, 1);

    // Forwards runs from open (1) to closed (0).
    _animation->setStartValue(1.0);
    _animation->setEndValue(0.0);
    _animation->setEasingCurve(easeInOut());
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _onTick(value.toDouble()); });
    connect(_animation, &QVariantAnimation::finished, this, &MacosResizableDrawer::_onFinished);
    // Remembers the width the user drags to; setSizes does not emit this signal, so only drags
    // arrive here.
    connect(_splitter, &QSplitter::splitterMoved, this, [this] {
        if (_animation->state() != QAbstractAnimation::Running) {
            _drawerWidth = _splitter->sizes().value(0);
        }
    });
    connect(&_cubit, &MacosDrawerCubit::stateChanged, this,
            &MacosResizableDrawer::_onDrawerStateChanged);

    // A drawer that starts closed needs both widths at 0, so that the first opening tick computes
    // its step from 0.
    if (!_isOpen) {
        _drawerWidth = _requestedWidth = 0;
        _setMinimumDrawerWidth(0);
    } else {
        _setMinimumDrawerWidth(kDrawerStartWidth);
    }
    _applyDrawerWidth();
}

MacosResizableDrawer::~MacosResizableDrawer() {
    // Ends the ticks while the members _onTick uses still exist; the animation, a child object, is
    // only destroyed later by the base class.
    _animation->stop();
}

int MacosResizableDrawer::drawerWidth() const {
    return _drawerPane->width();
}

void MacosResizableDrawer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sizes set in the constructor were computed before the splitter had its real width, so
    // they are applied again.
    _applyDrawerWidth();
}

void MacosResizableDrawer::_onDrawerStateChanged() {
    const bool isOpen = _cubit.state().isOpen;
    if (isOpen == _isOpen) {
        return; // only the open flag counts; animation values are our own echo
    }
    _isOpen = isOpen;
    if (isOpen) {
        _open();
    } else {
        _close();
    }
}

void MacosResizableDrawer::_close() {
    if (QWidget* win = window(); win != this) {
        // The smaller minimum lets the user shrink the window once the drawer is out of the way.
        win->setMinimumSize(kWindowMinimumClosed);
    }
    // Has to come before the animation, because the pane cannot get narrower than its minimum; it
    // also locks the divider.
    _setMinimumDrawerWidth(0);
    // Takes the width actually on screen, and falls back to the stored one when the splitter
    // reports 0.
    _rememberedWidth = _splitter->sizes().value(0) > 0 ? _splitter->sizes().value(0) : _drawerWidth;
    _drawerWidth = _rememberedWidth;
    _run(true);
}

void MacosResizableDrawer::_open() {
    if (QWidget* win = window(); win != this) {
        // A window too narrow for both parts is widened first, keeping its height. The pane's own
        // minimum stays 0 until _onFinished, or the drawer would jump to full width at once.
        if (win->width() < kOpeningWindowWidth) {
            win->resize(kOpeningWindowWidth, win->height());
        }
        win->setMinimumSize(kWindowMinimumOpen);
    }
    _run(false);
}

void MacosResizableDrawer::_run(bool towardsClosed) {
    _animation->setDirection(towardsClosed ? QAbstractAnimation::Forward
                                           : QAbstractAnimation::Backward);
    _animation->setDuration(std::max(1, animations::duration(kAnimationMs)));
    if (_animation->state() == QAbstractAnimation::Running) {
        return; // a toggle mid-way reverses from where it is
    }
    // With animations off, the last tick and the finish are run by hand, in the order the
    // animation would give them.
    if (animations::duration(kAnimationMs) == 0) {
        _onTick(towardsClosed ? 0.0 : 1.0);
        _onFinished();
        return;
    }
    // Started backwards, a stopped animation begins at its end value, so opening runs from 0 to 1.
    _animation->start();
}

void MacosResizableDrawer::_onTick(double t) {
    // The cubit's signal comes back to _onDrawerStateChanged, which ignores it because the open
    // flag has not changed.
    _cubit.updateAnimationValue(t);
    const double requested = t * kDrawerStartWidth;
    const double delta = requested - _requestedWidth;
    _requestedWidth = requested;
    // Narrowing scales by the remembered width, so a drawer dragged wider still reaches 0
    // exactly when the animation does; widening always ends at the start width.
    const double applied = delta >= 0 ? delta : delta * _rememberedWidth / kDrawerStartWidth;
    _drawerWidth = std::clamp(_drawerWidth + applied, 0.0, double(kDrawerMaxWidth));
    _applyDrawerWidth();
}

void MacosResizableDrawer::_onFinished() {
    // Only an open drawer gets its minimum and a draggable divider back; a closed one stays at 0.
    if (_isOpen) {
        _setMinimumDrawerWidth(kDrawerStartWidth);
    }
}

void MacosResizableDrawer::_setMinimumDrawerWidth(int width) {
    _minimumDrawerWidth = width;
    _drawerPane->setMinimumWidth(width);
    // Handle 1 is the one between drawer and body; without a body there is none, hence the check.
    if (QSplitterHandle* handle = _splitter->handle(1)) {
        handle->setEnabled(width > 0); // no dragging while the drawer is closing or closed
    }
}

void MacosResizableDrawer::_applyDrawerWidth() {
    const int drawer = qRound(_drawerWidth);
    // The divider takes its share first: with a splitter 1000 wide, a handle of 1 and a drawer of
    // 250, the body gets 749. It gets 0 when the drawer alone is wider than the space.
    const int total = _splitter->width() - _splitter->handleWidth();
    _splitter->setSizes({drawer, std::max(0, total - drawer)});
}

} // namespace kavex
