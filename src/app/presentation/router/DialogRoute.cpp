// SPDX-License-Identifier: MIT
#include "presentation/router/DialogRoute.h"

#include "presentation/style/Animations.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace kavex {

DialogRoute::DialogRoute(QWidget* page, QWidget* parent)
    : QWidget(parent)
    , _page(page) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Holds the keyboard while the page is still a picture fading in.
    setFocusPolicy(Qt::StrongFocus);
    _focusBefore = QApplication::focusWidget();
    if (_page) {
        _page->setParent(this);
        _placePage();
    }
}

QRect DialogRoute::pageRect() const {
    if (!_page) {
        return {};
    }
    const QRect area = rect().adjusted(kMinMargin, kMinMargin, -kMinMargin, -kMinMargin);
    QSize size = _page->sizeHint().expandedTo(_page->minimumSizeHint());
    if (!size.isValid() || size.isEmpty()) {
        size = area.size();
    }
    // A fixed width (the cards') wins over the hint, and the height follows that width.
    size = size.expandedTo(_page->minimumSize()).boundedTo(_page->maximumSize());
    if (_page->hasHeightForWidth()) {
        size.setHeight(std::max(_page->heightForWidth(size.width()), _page->minimumHeight()));
    }
    size = size.boundedTo(area.size()).expandedTo(QSize(0, 0));
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(rect().center());
    return placed;
}

void DialogRoute::playEnter() {
    if (isVisible()) {
        setFocus(Qt::PopupFocusReason);
    }
    _run(0.0, 1.0, animations::duration(kEnterMs), false);
}

void DialogRoute::playExitAndDelete() {
    if (_exiting) {
        return;
    }
    _exiting = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QWidget* focused = focusWidget()) {
        focused->clearFocus();
    }
    _run(_presence, 0.0, int(animations::duration(kExitMs) * _presence), true);
    // Nothing in the leaving dialog may take the focus again (a late focus request of the
    // page would, and then drop it when the page goes); disabled after the exit picture
    // was taken, so the picture keeps the live look.
    setEnabled(false);
    _giveFocusBack();
}

void DialogRoute::_run(double from, double to, int durationMs, bool exiting) {
    if (_animation) {
        _animation->stop();
        _animation->deleteLater();
    }
    if (durationMs <= 0 || !isVisible()) {
        _setPresence(to);
        _finish();
        return;
    }
    if (_page) {
        _placePage();
        _snapshot = _page->grab();
        _page->hide();
    }
    _setPresence(from);
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(from);
    _animation->setEndValue(to);
    _animation->setDuration(durationMs);
    _animation->setEasingCurve(exiting ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _setPresence(value.toDouble()); });
    connect(_animation, &QVariantAnimation::finished, this, &DialogRoute::_finish);
    _animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DialogRoute::_setPresence(double value) {
    _presence = value;
    update();
}

void DialogRoute::_finish() {
    _snapshot = QPixmap();
    if (_exiting) {
        hide();
        deleteLater();
        return;
    }
    if (_page) {
        _page->show();
        _takeFocus();
    }
    update();
}

void DialogRoute::_takeFocus() {
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && _page->isAncestorOf(focused)) {
        return; // the page chose its own (the rename field)
    }
    if (_page->focusPolicy() != Qt::NoFocus) {
        _page->setFocus(Qt::PopupFocusReason);
        return;
    }
    for (QWidget* w = _page->nextInFocusChain(); w != _page; w = w->nextInFocusChain()) {
        if (_page->isAncestorOf(w) && w->isVisibleTo(_page) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
}

void DialogRoute::_giveFocusBack() {
    // Back where it was, unless that widget went away or is inside this dialog.
    if (_focusBefore && !isAncestorOf(_focusBefore) && _focusBefore->isVisible() &&
        _focusBefore->isEnabled()) {
        _focusBefore->setFocus(Qt::OtherFocusReason);
    }
}

bool DialogRoute::focusNextPrevChild(bool next) {
    // Tab stays inside the page: it walks the page's focus chain and wraps around.
    if (!_page || _exiting) {
        return true;
    }
    QList<QWidget*> chain;
    for (QWidget* w = _page->nextInFocusChain(); w != _page; w = w->nextInFocusChain()) {
        if (_page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            chain << w;
        }
    }
    if (chain.isEmpty()) {
        _page->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0) {
        to = next ? 0 : chain.size() - 1;
    } else {
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    }
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DialogRoute::_placePage() {
    if (_page) {
        _page->setGeometry(pageRect());
    }
}

void DialogRoute::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor barrier = QColor::fromRgba(kBarrierColor);
    barrier.setAlphaF(barrier.alphaF() * _presence);
    painter.fillRect(rect(), barrier);
    if (_snapshot.isNull()) {
        return;
    }
    const double scale = _exiting ? 1.0 : kEnterScale + (1.0 - kEnterScale) * _presence;
    const QRectF target = pageRect();
    const QPointF centre = target.center();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(_presence);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawPixmap(target, _snapshot, QRectF(_snapshot.rect()));
}

void DialogRoute::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placePage();
}

void DialogRoute::mousePressEvent(QMouseEvent* event) {
    // Presses the page leaves unhandled come up here too: only those outside it count.
    _pressOnBarrier = !_page || !_page->geometry().contains(event->position().toPoint());
    event->accept();
}

void DialogRoute::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = _pressOnBarrier && rect().contains(event->position().toPoint()) &&
                        (!_page || !_page->geometry().contains(event->position().toPoint()));
    _pressOnBarrier = false;
    event->accept();
    if (tapped && !_exiting) {
        emit barrierTapped();
    }
}

bool DialogRoute::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        _placePage(); // the page's size hint changed
    }
    return QWidget::event(event);
}

} // namespace kavex
