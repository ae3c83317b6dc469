// SPDX-License-Identifier: MIT
#include "presentation/shared/CustomButton.h"

#include "presentation/shared/CustomProgressIndicator.h"
#include "presentation/shared/FocusRing.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppTheme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kavex {
namespace {

// Paints a push button whose background, border and radius blend when it is enabled or disabled,
// and which can show a spinner in place of its label. _targetLook() derives the look from the
// current style, and shownLook() mixes it with _lookFrom by _lookProgress, which the animation
// drives from 0 to 1. paintEvent() draws that mixture. While loading, mouse and key presses are
// turned away, and the spinner is placed by hand because no layout holds it.
QColor mix(const QColor& a, const QColor& b, double t) {
    auto channel = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

} // namespace

CustomButton::CustomButton(const QString& text, StyleFactory style, QWidget* parent)
    : QAbstractButton(parent)
    , _style(std::move(style))
    , _spinner(new CustomProgressIndicator(Qt::white, SystemPlatform::system,
                                           CustomProgressIndicator::kDefaultStrokeWidth, this))
    , _lookAnimation(new QVariantAnimation(this)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(kMinimumHeight);
    _spinner->hide();
    // Set before _targetLook() runs, which reads it to choose the background.
    _lookEnabled = isEnabled();
    _lookFrom = _targetLook();
    _lookAnimation->setStartValue(0.0);
    _lookAnimation->setEndValue(1.0);
    connect(_lookAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _lookProgress = value.toDouble();
        update();
    });
}

CustomButton::~CustomButton() = default;

CustomButtonStyle CustomButton::currentStyle() const {
    const AppThemeData& colors = AppTheme::colorsOf(this);
    // Asked anew on each call, so the style follows the palette; without a factory the primary
    // style is used.
    return _style ? _style(colors) : CustomButtonStyle::primary(colors);
}

void CustomButton::setLoading(bool loading) {
    if (loading == _loading) {
        return;
    }
    _loading = loading;
    if (loading) {
        // Lets go of a press already under way, so that releasing the mouse or key no longer
        // clicks.
        setDown(false);
    }
    _spinner->setVisible(loading);
    _placeSpinner();
    update();
}

CustomButton::Look CustomButton::_targetLook() const {
    const CustomButtonStyle style = currentStyle();
    Look look;
    look.background =
        _lookEnabled ? style.backgroundColor : AppTheme::colorsOf(this).projectPrimary400;
    if (style.border) {
        look.borderColor = style.border->color;
        look.borderWidth = style.border->width;
    } else {
        look.borderColor = QColor(Qt::transparent);
    }
    look.radius = style.radius();
    return look;
}

CustomButton::Look CustomButton::shownLook() const {
    // The target follows the palette directly (the palette animates by itself); only the
    // button's own changes blend from the previous look.
    const Look target = _targetLook();
    if (_lookProgress >= 1.0) {
        return target;
    }
    const double t = _lookProgress;
    Look look;
    // At t 0.25 a channel going from 100 to 200 shows 125; alpha is mixed the same way.
    look.background = mix(_lookFrom.background, target.background, t);
    look.borderColor = mix(_lookFrom.borderColor, target.borderColor, t);
    look.borderWidth = _lookFrom.borderWidth + (target.borderWidth - _lookFrom.borderWidth) * t;
    look.radius = _lookFrom.radius + (target.radius - _lookFrom.radius) * t;
    return look;
}

void CustomButton::_animateLook() {
    // Captured before the progress is reset, so a change in the middle of a blend goes on from
    // what is on screen. Halfway from a border of 0 to 2, the next blend starts at 1.
    _lookFrom = shownLook();
    _lookAnimation->stop();
    const int duration = animations::duration(kLookChangeMs);
    // With no time to animate, the target look applies at once and the caller's update() paints
    // it.
    if (duration <= 0) {
        _lookProgress = 1.0;
        return;
    }
    // Reset before the start, so that a repaint ahead of the first tick still shows the old look.
    _lookProgress = 0.0;
    _lookAnimation->setDuration(duration);
    _lookAnimation->start();
}

double CustomButton::contentOpacity() const {
    return isDown() && isEnabled() ? kPressedOpacity : 1.0;
}

QSize CustomButton::sizeHint() const {
    const CustomButtonStyle style = currentStyle();
    const QFontMetrics metrics(style.textStyle.font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int height =
        qMax(kMinimumHeight, qCeil(style.textStyle.lineHeight()) + 2 * kPaddingVertical);
    return {textWidth + 2 * kPaddingHorizontal, height};
}

QSize CustomButton::minimumSizeHint() const {
    // Leaves out the text's width, so a layout may make the button narrower than its label, which
    // paintEvent() then shortens with an ellipsis.
    return {2 * kPaddingHorizontal, sizeHint().height()};
}

void CustomButton::paintEvent(QPaintEvent*) {
    const Look look = shownLook();
    const CustomButtonStyle style = currentStyle();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // A pen is centred on its path, so half the border would fall outside the widget. A width of 2
    // moves the shape in by 1 on each side.
    const double inset = look.borderWidth / 2.0;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Caps the corners at half the shorter side: a shape 38 high gets at most 19, which makes its
    // ends half circles.
    const double radius = qMin(look.radius, qMin(shape.width(), shape.height()) / 2.0);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, look.background);
    if (look.borderWidth > 0 && look.borderColor.alpha() > 0) {
        painter.strokePath(path, QPen(look.borderColor, look.borderWidth));
    }

    if (showsFocusRing()) {
        // The path's radius runs along the middle of the border, so adding the inset gives the
        // radius of the outer edge. The ring is drawn before the loading check and therefore stays
        // while the spinner shows.
        paintFocusRing(painter, QRectF(rect()), radius + inset,
                       AppTheme::colorsOf(this).systemInfo500);
    }
    if (_loading) {
        return; // the spinner child takes the label's place
    }
    // Set after the background and border are painted, so a press dims only the label.
    painter.setOpacity(contentOpacity());
    painter.setFont(style.textStyle.font());
    painter.setPen(style.textColor);
    const QRect content = rect().adjusted(kPaddingHorizontal, kPaddingVertical, -kPaddingHorizontal,
                                          -kPaddingVertical);
    const QString label = painter.fontMetrics().elidedText(text(), Qt::ElideRight, content.width());
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, label);
}

void CustomButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    _placeSpinner();
}

void CustomButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && _lookEnabled != isEnabled()) {
        // Must run before _lookEnabled changes: it captures the shown look, which still has to be
        // the one of the old state. Swapped, the blend would start from its own target.
        _animateLook();
        _lookEnabled = isEnabled();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void CustomButton::keyPressEvent(QKeyEvent* event) {
    if (_loading) {
        // An ignored key goes on to the parent widget instead of pressing the button.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CustomButton::focusInEvent(QFocusEvent* event) {
    // The reason is known only from this event, so it is kept until focus leaves.
    _keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void CustomButton::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

bool CustomButton::hitButton(const QPoint& pos) const {
    // While loading the button takes no press at all, so nothing reaches clicked().
    return !_loading && QAbstractButton::hitButton(pos);
}

void CustomButton::_placeSpinner() {
    const QSize side = _spinner->sizeHint();
    QRect box(QPoint(), side);
    box.moveCenter(rect().center());
    _spinner->setGeometry(box);
}

} // namespace kavex
