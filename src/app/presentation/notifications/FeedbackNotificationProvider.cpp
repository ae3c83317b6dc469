// SPDX-License-Identifier: MIT
#include "presentation/notifications/FeedbackNotificationProvider.h"

#include "presentation/notifications/FeedbackToast.h"
#include "presentation/style/Animations.h"

#include <QAccessible>
#include <QChildEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <vector>

namespace kavex {
namespace {

// Drives one toast over a content widget. Its position comes from two values, the linear slide
// progress _slideT and the drag offset; toastRect() combines them and _placeToast() applies the
// result whenever either changes. Showing a message fills the toast and runs the slide forwards;
// the timer or an upward flick runs it backwards, and reaching 0 resets the drag and hides the
// toast. Layers also enter themselves in a shared list, through which callers without a widget
// find the newest visible one.
QEasingCurve cubic(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// Sliding in starts quick and settles softly; sliding out uses a cubic ease-out, or the
// standard ease after a flick so that the toast carries on from the release.
QEasingCurve linearToEaseOut() {
    return cubic(0.35, 0.91, 0.33, 0.97);
}
QEasingCurve easeOutCubic() {
    return cubic(0.215, 0.61, 0.355, 1.0);
}
QEasingCurve standardEase() {
    return cubic(0.25, 0.1, 0.25, 1.0);
}

// Holds plain pointers in order of creation, newest last. The constructor adds and the destructor
// removes each layer, so no entry outlives its object. There is no locking: layers are widgets and
// belong to the GUI thread.
std::vector<FeedbackNotificationProvider*>& providers() {
    static std::vector<FeedbackNotificationProvider*> list;
    return list;
}

} // namespace

FeedbackNotificationProvider::FeedbackNotificationProvider(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , _slide(new QVariantAnimation(this))
    , _forwardCurve(linearToEaseOut())
    , _backwardCurve(easeOutCubic()) {
    // Made here, not in the initialiser list: its ChildAdded arrives while it is being made.
    _toast = new FeedbackToast(this);
    // A child that was never hidden explicitly would appear together with the layer.
    _toast->hide();
    // The animation yields plain progress; slideValue() applies the curve. Easing here as well
    // would bend the movement twice.
    _slide->setEasingCurve(QEasingCurve::Linear);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _slideT = value.toDouble();
        _placeToast();
    });
    connect(_slide, &QVariantAnimation::finished, this,
            &FeedbackNotificationProvider::_onSlideFinished);
    connect(_toast, &FeedbackToast::dragMoved, this, &FeedbackNotificationProvider::_onDragMoved);
    connect(_toast, &FeedbackToast::dragReleased, this,
            &FeedbackNotificationProvider::_onDragReleased);
    // Has to follow the creation of the toast, which setContent() raises.
    setContent(content);
    providers().push_back(this);
}

FeedbackNotificationProvider::~FeedbackNotificationProvider() {
    auto& list = providers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

FeedbackNotificationProvider* FeedbackNotificationProvider::current() {
    const auto& list = providers();
    // Newest first. isVisible() also requires visible ancestors, so a layer on a hidden page is
    // passed over.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->isVisible()) {
            return *it;
        }
    }
    return nullptr;
}

FeedbackNotificationProvider* FeedbackNotificationProvider::of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto* layer = qobject_cast<const FeedbackNotificationProvider*>(w)) {
            return const_cast<FeedbackNotificationProvider*>(layer);
        }
    }
    return nullptr;
}

// Takes ownership: the previous content is deleted at once, and null leaves the layer empty.
// Passing the current content again returns early, since it would otherwise be deleted and then
// used.
void FeedbackNotificationProvider::setContent(QWidget* content) {
    if (content == _content) {
        return;
    }
    delete _content;
    _content = content;
    if (content != nullptr) {
        content->setParent(this);
        _layoutContent();
        content->show();
    }
    // Newly parented content lands on top of its siblings and would cover the toast.
    _toast->raise();
}

void FeedbackNotificationProvider::show(const QString& message) {
    _present(false, message);
}

void FeedbackNotificationProvider::showError(const QString& message) {
    _present(true, message);
}

// There is a single toast, so a new message replaces the one on show. If that one is fully out,
// the slide has no distance left and only the text and size change.
void FeedbackNotificationProvider::_present(bool isError, const QString& message) {
    _toast->setContent(isError, message);
    _toast->raise();
    // Must come before placing, because _placeToast() skips a hidden toast.
    _toast->show();
    _runSlide(true);
    _placeToast();
    // Readers speak an alert at once, wherever the user is.
    QAccessibleEvent announce(_toast, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    // Every show starts its own timer; the first to fire dismisses, later ones find the
    // toast hidden or moving and do nothing.
    QTimer::singleShot(kDismissAfterMs, Qt::PreciseTimer, this,
                       &FeedbackNotificationProvider::dismiss);
}

// Acts only on a toast at rest; a slide in either direction is left to finish.
void FeedbackNotificationProvider::dismiss() {
    if (_slideT <= 0.0 || isSliding()) {
        return;
    }
    _runSlide(false);
}

// Continues from the current progress and shortens the time to match the remaining distance: with
// a full duration of 400 ms, going forwards from 0.25 takes 300 ms.
void FeedbackNotificationProvider::_runSlide(bool forwards) {
    const double target = forwards ? 1.0 : 0.0;
    _slide->stop();
    _forwards = forwards;
    const int duration = qRound(animations::duration(kSlideMs) * std::abs(target - _slideT));
    // With no time to fill, the end state is set by hand, including the clean-up that the finished
    // signal would have started.
    if (duration <= 0) {
        _slideT = target;
        _placeToast();
        _onSlideFinished();
        return;
    }
    _slide->setStartValue(_slideT);
    _slide->setEndValue(target);
    _slide->setDuration(duration);
    _slide->start();
}

void FeedbackNotificationProvider::_onSlideFinished() {
    // Also runs after sliding in, where the toast stays up and nothing is reset.
    if (_slideT > 0.0) {
        return;
    }
    // Fully hidden: forget the drag and the flick curve, and take no more input.
    _backwardCurve = easeOutCubic();
    _setDragOffset(0.0);
    _toast->hide();
}

// Both curves map 0 to 0 and 1 to 1, so changing direction at either end does not make the toast
// jump.
double FeedbackNotificationProvider::slideValue() const {
    const QEasingCurve& curve = _forwards ? _forwardCurve : _backwardCurve;
    return curve.valueForProgress(_slideT);
}

bool FeedbackNotificationProvider::isSliding() const {
    return _slide->state() == QAbstractAnimation::Running;
}

bool FeedbackNotificationProvider::isSpringingBack() const {
    return _springBack && _springBack->state() == QAbstractAnimation::Running;
}

bool FeedbackNotificationProvider::isError() const {
    return _toast->isError();
}

QString FeedbackNotificationProvider::message() const {
    return _toast->message();
}

// A layer 400 wide gives a toast of 360; at 1000 the limit of 500 applies and the toast starts at
// x 250. The top runs from -188 when hidden to 12 when shown, and a drag of -50 lifts the latter
// to -38.
QRect FeedbackNotificationProvider::toastRect() const {
    const int toastWidth = std::min(kMaxWidth, qRound(width() * kWidthShare));
    const int toastHeight = _toast->heightForWidth(toastWidth);
    const double top = kTopMargin - (1.0 - slideValue()) * kHiddenShift + _dragOffset;
    return {(width() - toastWidth) / 2, qRound(top), toastWidth, toastHeight};
}

void FeedbackNotificationProvider::_onDragMoved(double deltaY) {
    const double next = _dragOffset + deltaY;
    // A step that would leave the range is dropped whole, not clamped: at -5, a step of 8 leaves
    // the offset at -5.
    if (next < -kMaxDrag || next > 0.0) {
        return;
    }
    if (_springBack) {
        // Otherwise its next value would overwrite the offset set by the new drag.
        _springBack->stop(); // deletes itself once stopped
    }
    _setDragOffset(next);
}

// Less than 20 pixels up springs back; 20 or more dismisses. Released at -10, the spring has eased
// to 0.75 at half time, which puts the offset at -2.5.
void FeedbackNotificationProvider::_onDragReleased() {
    if (_dragOffset > -kFlickDistance) {
        const double releasedAt = _dragOffset;
        const int duration = animations::duration(kSpringBackMs);
        if (duration <= 0 || releasedAt == 0.0) {
            _setDragOffset(0.0);
            return;
        }
        auto* spring = new QVariantAnimation(this);
        spring->setStartValue(0.0);
        spring->setEndValue(1.0);
        spring->setDuration(duration);
        spring->setEasingCurve(QEasingCurve::OutQuad); // decelerating
        connect(spring, &QVariantAnimation::valueChanged, this,
                [this, releasedAt](const QVariant& t) {
                    _setDragOffset((1.0 - t.toDouble()) * releasedAt);
                });
        _springBack = spring;
        spring->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // Set before dismiss(), whose slide reads this curve. The drag offset is kept, so the toast
    // leaves from where it was released.
    _backwardCurve = standardEase();
    dismiss();
}

void FeedbackNotificationProvider::_setDragOffset(double offset) {
    _dragOffset = offset;
    _placeToast();
}

void FeedbackNotificationProvider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutContent();
    _placeToast();
}

void FeedbackNotificationProvider::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // Whatever else is put on the layer goes below the toast.
    if (event->added() && event->child() != _toast && _toast != nullptr) {
        // The event arrives while the child may still be under construction, so raising waits for
        // the event loop. With the toast as context, the call is dropped if the toast goes first.
        QTimer::singleShot(0, _toast, [toast = _toast] { toast->raise(); });
    }
}

void FeedbackNotificationProvider::_layoutContent() {
    if (_content) {
        _content->setGeometry(rect());
    }
}

void FeedbackNotificationProvider::_placeToast() {
    if (_toast->isVisible()) {
        _toast->setGeometry(toastRect());
    }
}

} // namespace kavex
