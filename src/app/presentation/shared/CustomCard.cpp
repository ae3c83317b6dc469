// SPDX-License-Identifier: MIT
#include "presentation/shared/CustomCard.h"

#include "presentation/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kavex {
namespace {

// The card's face: the rounded fill with the child laid out inside the padding.
class CardSurface : public QWidget {
public:
    // Draws a rounded card around a child widget and lets it dim under the pointer. CardSurface
    // paints the fill and pads the child, and CustomCard hands that surface to HoverableOpacity as
    // its content, so fill and child fade together.
    CardSurface(QWidget* child, const QMargins& padding) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding);
        layout->setSpacing(0);
        if (child != nullptr) {
            layout->addWidget(child);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), CustomCard::kRadius, CustomCard::kRadius);
        painter.fillPath(path, AppTheme::rolesOf(this).surface);
    }
};

} // namespace

// A card that is not hoverable passes 1.0, which equals the resting opacity, so hovering changes
// nothing. The base's content() is the surface; _child keeps the inner widget.
CustomCard::CustomCard(QWidget* child, bool hoverable, const QMargins& padding, QWidget* parent)
    : HoverableOpacity(new CardSurface(child, padding), hoverable ? kHoverOpacity : 1.0,
                       kDefaultDurationMs, parent)
    , _hoverable(hoverable)
    , _child(child) {
    setCursor(Qt::PointingHandCursor);
}

} // namespace kavex
