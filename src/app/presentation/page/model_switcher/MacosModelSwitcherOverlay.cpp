// SPDX-License-Identifier: MIT
#include "presentation/page/model_switcher/MacosModelSwitcherOverlay.h"

#include "presentation/page/model_switcher/ModelSwitchItem.h"
#include "presentation/shared/AppScrollArea.h"
#include "presentation/theme/AppTheme.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kavex {

// Shows the models as a scrollable column of rows in a rounded panel that floats inside the
// window. setModels() works out the size from the window and the drawer fraction and builds new
// rows. A click on a row emits modelChosen, while a key filter on the rows moves the focus with Up
// and Down and turns Escape into dismissRequested. Placing the panel and hiding it afterwards are
// left to the owner.
MacosModelSwitcherOverlay::MacosModelSwitcherOverlay(QWidget* window)
    : QWidget(window)
    , _scroll(new AppScrollArea(this)) {
    setAccessibleName(QStringLiteral("Выбор модели"));
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    // An explicit hide keeps the panel from appearing along with its parent window.
    hide();
}

int MacosModelSwitcherOverlay::panelHeight(QSize windowSize) {
    // A window lower than kWindowMargin gives 0 instead of a negative height.
    return std::max(0, std::min(windowSize.height() - kWindowMargin, kMaxHeight));
}

int MacosModelSwitcherOverlay::rowWidth(QSize windowSize, double drawerFraction) {
    const double available =
        windowSize.width() - kSideMargin - kDrawerWidth * std::clamp(drawerFraction, 0.0, 1.0);
    return std::max(0, std::min(kMaxRowWidth, int(std::floor(available))));
}

void MacosModelSwitcherOverlay::setModels(const QList<GptModel>& models, QSize windowSize,
                                          double drawerFraction) {
    const int width = rowWidth(windowSize, drawerFraction);
    const bool icons = showsIcons(windowSize);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    for (const GptModel& model : models) {
        auto* row = new ModelSwitchItem(model, icons, width);
        // The model is captured by value, because the caller's list may be gone by the time the
        // row is clicked.
        connect(row, &QAbstractButton::clicked, this, [this, model] { Q_EMIT modelChosen(model); });
        row->installEventFilter(this);
        column->addWidget(row);
    }
    column->addStretch(1);
    // Padding is added on both sides, so the rows keep the full computed width.
    content->setFixedWidth(width + 2 * kPadding);
    content->adjustSize();
    _scroll->setWidget(content);
    const QSize size(width + 2 * kPadding, panelHeight(windowSize));
    resize(size);
    _scroll->setGeometry(QRect(QPoint(0, 0), size));
}

bool MacosModelSwitcherOverlay::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<ModelSwitchItem*>(watched);
    if (row == nullptr || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        Q_EMIT dismissRequested();
        return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const QList<ModelSwitchItem*> all = rows();
        // With three rows, Down on index 2 gives 3 and Up on index 0 gives -1; both fall outside
        // the list, so the focus stays and does not wrap around.
        const qsizetype at = all.indexOf(row) + (key == Qt::Key_Down ? 1 : -1);
        if (at >= 0 && at < all.size()) {
            all[at]->setFocus(Qt::TabFocusReason);
            _scroll->ensureWidgetVisible(all[at], 0, 0);
        }
        // Consumed even at the ends of the list, so the button's own arrow key handling does not
        // run.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QList<ModelSwitchItem*> MacosModelSwitcherOverlay::rows() const {
    // findChildren() returns the rows in the order they were added, which the Up and Down steps
    // rely on. Before the first setModels() the list may be empty.
    return _scroll->widget() ? _scroll->widget()->findChildren<ModelSwitchItem*>()
                             : QList<ModelSwitchItem*>();
}

void MacosModelSwitcherOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::colorsOf(this).backgroundWhite);
    painter.drawRoundedRect(rect(), kRadius, kRadius);
    QPainterPath clip;
    clip.addRoundedRect(rect(), kRadius, kRadius);
    // The scroll area is a rectangular child drawn over this background, so its corners are cut to
    // the same rounding. Doing it on each paint keeps the mask in step with the size.
    _scroll->setMask(clip.toFillPolygon().toPolygon());
}

} // namespace kavex
