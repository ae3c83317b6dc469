// SPDX-License-Identifier: MIT
#include "presentation/page/placeholder/PlaceholderDialogPage.h"

#include "presentation/router/RouteStack.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/style/CustomButtonStyle.h"
#include "presentation/theme/AppTheme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kavex {

namespace {

// Builds a dialog card with a centred title and text above a close button, and paints its rounded
// background. The button looks up the surrounding route stack when clicked, so the page needs no
// reference to whatever opened it. The labels start without a parent and become the page's
// children when the layout takes them.
QLabel* label(const QString& text, const AppTextStyle& style) {
    auto* label = new QLabel(text);
    label->setFont(style.font());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

PlaceholderDialogPage::PlaceholderDialogPage(const QString& title, const QString& text,
                                             QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(12);
    layout->addWidget(label(title, AppTextStyles::title3Bold));
    // The stretch gives the text the spare height, which keeps the button at the bottom edge.
    layout->addWidget(label(text, AppTextStyles::body2Regular), 1);
    auto* close = new CustomButton(QStringLiteral("Закрыть"), [](const AppThemeData& colors) {
        return CustomButtonStyle::secondary(colors);
    });
    layout->addWidget(close);
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Outside a route stack the lookup gives null and the click does nothing.
        if (RouteStack* stack = RouteStack::of(this)) {
            stack->maybePop();
        }
    });
}

void PlaceholderDialogPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The corners outside this path stay unpainted, so what lies behind the card shows there.
    card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(card, AppTheme::colorsOf(this).backgroundWhite);
}

} // namespace kavex
