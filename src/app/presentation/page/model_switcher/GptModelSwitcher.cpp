// SPDX-License-Identifier: MIT
#include "presentation/page/model_switcher/GptModelSwitcher.h"

#include "presentation/page/model_switcher/MacosModelSwitcherOverlay.h"
#include "presentation/page/model_switcher/ModelIcon.h"
#include "presentation/page/model_switcher/ModelSwitchItem.h"
#include "presentation/shared/FocusRing.h"
#include "presentation/shared/KeyActivation.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/style/Animations.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace kavex {

namespace {

// Draws the model pill and runs the panel that opens above it. setModels() supplies the list and
// the selection; toggle() creates the panel when needed, fills it, places it and shows it. The
// panel answers with modelChosen or dismissRequested, and both hide it. A choice is only passed
// on: the pill keeps its old selection until the next setModels(). The most recently built pill is
// remembered in a QPointer, which closeModelSwitcherOverlay() uses and which turns null when that
// pill is destroyed.
QPointer<GptModelSwitcher>& instance() {
    static QPointer<GptModelSwitcher> switcher;
    return switcher;
}

// Blends each channel in a straight line: 0.2 and 1.0 at t = 0.5 give 0.6. Alpha is not blended,
// so the result is opaque.
QColor mix(QColor a, QColor b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

GptModelSwitcher::GptModelSwitcher(QWidget* parent)
    : QAbstractButton(parent)
    , _fade(new QVariantAnimation(this)) {
    // A later switcher takes the place of an earlier one; when the later one is destroyed, the
    // earlier one does not return.
    instance() = this;
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Модель"));
    // Tab reaches it; a click does not take the focus from the question field.
    setFocusPolicy(Qt::TabFocus);
    clickOnEnter(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _hoverValue = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &GptModelSwitcher::toggle);
    // Stays hidden until setModels() brings a selection.
    setVisible(false);
}

GptModelSwitcher::~GptModelSwitcher() {
    // The panel is a child of the window, not of the pill, so it would otherwise outlive the pill.
    // If the window has already deleted it, the QPointer is null.
    delete _panel;
}

GptModelSwitcher* GptModelSwitcher::current() {
    return instance();
}

void GptModelSwitcher::setModels(const QList<GptModel>& models,
                                 const std::optional<GptModel>& selected) {
    _models = models;
    _selected = selected;
    if (!selected) {
        hidePanel();
    }
    setVisible(selected.has_value());
    // The size policy is fixed and the hint depends on the icon and the title, so the layout has
    // to ask for it again.
    updateGeometry();
    update();
}

QSize GptModelSwitcher::sizeHint() const {
    if (!_selected) {
        return {0, 0};
    }
    const QPixmap icon = renderModelIcon(_selected->svg, kIconHeight, 1.0);
    const QFontMetrics metrics(AppTextStyles::body2Regular.font());
    // The same steps as in paintEvent(), so change both together. An icon 20 wide and a title 60
    // wide give 10 + 20 + 6 + 60 + 6 + 20 + 10 = 132.
    const int width = kPaddingH + int(icon.deviceIndependentSize().width()) + kSpace +
                      metrics.horizontalAdvance(_selected->title) + kSpace + kChevronSize +
                      kPaddingH;
    return {width, kHeight};
}

bool GptModelSwitcher::isPanelShown() const {
    return _panel && _panel->isVisible();
}

void GptModelSwitcher::toggle() {
    if (!_selected) {
        return;
    }
    if (isPanelShown()) {
        hidePanel();
        return;
    }
    QWidget* top = window();
    if (!_panel) {
        _panel = new MacosModelSwitcherOverlay(top);
        connect(_panel, &MacosModelSwitcherOverlay::modelChosen, this,
                [this](const GptModel& model) {
                    // Must be read before hidePanel(), because hiding the panel takes the focus
                    // away from its rows.
                    const bool fromKeyboard = _panel->isAncestorOf(QApplication::focusWidget());
                    hidePanel();
                    if (fromKeyboard) {
                        setFocus(Qt::TabFocusReason);
                    }
                    Q_EMIT modelChosen(model);
                });
        connect(_panel, &MacosModelSwitcherOverlay::dismissRequested, this, [this] {
            hidePanel();
            // The Tab reason lets focusInEvent() treat this as focus from the keyboard.
            setFocus(Qt::TabFocusReason);
        });
        // The filter lets the pill see the window's resize events, on which the panel's size
        // depends.
        top->installEventFilter(this);
    }
    // setModels() must come before _placePanel(), which needs the panel's final height to put its
    // lower edge above the pill.
    _panel->setModels(_models, top->size(), _drawerFraction);
    _placePanel();
    _panel->show();
    _panel->raise();
    // Opened from the keyboard, the keyboard goes on into the panel.
    if (hasFocus() && !_panel->rows().isEmpty()) {
        _panel->rows().constFirst()->setFocus(Qt::TabFocusReason);
    }
    _announceExpanded();
    update();
}

void GptModelSwitcher::_announceExpanded() {
    QAccessible::State changed;
    // In this event the flags name the states that changed, not their new values; expanded and
    // collapsed flip together, so both are set.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QString GptModelSwitcher::spokenName() const {
    return _selected ? accessibleName() + QStringLiteral(": ") + _selected->title
                     : accessibleName();
}

void GptModelSwitcher::focusInEvent(QFocusEvent* event) {
    // Kept for paintEvent(), because hasFocus() alone does not tell how the focus arrived.
    _keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void GptModelSwitcher::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void GptModelSwitcher::_placePanel() {
    if (!_panel) {
        return;
    }
    // Left-aligned with the pill, its lower edge a gap above it.
    const QPoint topLeft = mapTo(window(), QPoint(0, 0));
    // With the pill's top at 700 and a panel 300 high, the panel starts at 700 - 8 - 300 = 392 and
    // ends at 692.
    _panel->move(topLeft.x(), topLeft.y() - kPanelGap - _panel->height());
}

void GptModelSwitcher::hidePanel() {
    // A panel that is already hidden is left alone, so callers need not check first and no false
    // change is announced.
    if (isPanelShown()) {
        _panel->hide();
        _announceExpanded();
        update();
    }
}

bool GptModelSwitcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Resize && isPanelShown()) {
        // The panel's width and height limits come from the window, so it is filled again for the
        // new size and then moved.
        _panel->setModels(_models, window()->size(), _drawerFraction);
        _placePanel();
    }
    return QAbstractButton::eventFilter(watched, event);
}

void GptModelSwitcher::_setHover(bool hovered) {
    _hovered = hovered;
    const int duration = animations::duration(kHoverMs);
    _fade->stop();
    // With no duration the end value is set at once, without starting the animation.
    if (duration == 0) {
        _hoverValue = hovered ? 1 : 0;
        update();
        return;
    }
    _fade->setDuration(duration);
    // Starts from the current value, so a pointer that leaves at 0.4 fades from 0.4 to 0 without a
    // jump.
    _fade->setStartValue(_hoverValue);
    _fade->setEndValue(hovered ? 1.0 : 0.0);
    _fade->start();
}

void GptModelSwitcher::enterEvent(QEnterEvent*) {
    _setHover(true);
}
void GptModelSwitcher::leaveEvent(QEvent*) {
    _setHover(false);
}

void GptModelSwitcher::paintEvent(QPaintEvent*) {
    if (!_selected) {
        return;
    }
    const AppThemeData& colours = AppTheme::colorsOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::rolesOf(this).border, 1));
    painter.setBrush(mix(colours.backgroundWhite, AppTheme::rolesOf(this).surface, _hoverValue));
    // The half-pixel inset keeps the 1-pixel outline inside the widget: at height 32 the path runs
    // from 0.5 to 31.5 and the line covers 0 to 32.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    qreal x = kPaddingH;
    const QPixmap icon = renderModelIcon(_selected->svg, kIconHeight, devicePixelRatioF());
    painter.drawPixmap(QPointF(x, (height() - kIconHeight) / 2.0), icon);
    x += icon.deviceIndependentSize().width() + kSpace;
    painter.setFont(AppTextStyles::body2Regular.font());
    painter.setPen(AppTheme::rolesOf(this).textMuted);
    const int titleWidth = painter.fontMetrics().horizontalAdvance(_selected->title);
    painter.drawText(QRectF(x, 0, titleWidth, height()), Qt::AlignVCenter, _selected->title);
    x += titleWidth + kSpace;
    const QRectF chevron(x, (height() - kChevronSize) / 2.0, kChevronSize, kChevronSize);
    if (isPanelShown()) {
        // rotate() turns around the origin, so the chevron's centre is moved there and back; an
        // open panel shows it upside down.
        painter.translate(chevron.center());
        painter.rotate(180);
        painter.translate(-chevron.center());
    }
    SvgIcon::paint(painter, QStringLiteral("arrow-chewron"), chevron,
                   AppTheme::rolesOf(this).textMuted);
    if (_keyboardFocus && hasFocus()) {
        // Drops the chevron's rotation, so the ring is drawn in the widget's own coordinates.
        painter.resetTransform();
        paintFocusRing(painter, QRectF(rect()), height() / 2.0, colours.systemInfo500);
    }
}

void closeModelSwitcherOverlay() {
    if (GptModelSwitcher* switcher = GptModelSwitcher::current()) {
        switcher->hidePanel();
    }
}

} // namespace kavex
