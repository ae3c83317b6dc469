// SPDX-License-Identifier: MIT
#include "presentation/page/composer/ImageActionsBar.h"

#include "presentation/shared/FocusRing.h"
#include "presentation/shared/KeyActivation.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace kavex {

namespace {

// Builds a strip of prompt buttons inside a scroll area whose scroll bars are hidden. A chip fixes
// its size from its text when constructed, paints itself in the theme's colours and remembers
// whether focus came from the keyboard. The bar creates one chip for each string, lays the chips
// out in a row and turns a click into actionTriggered carrying that string. The row is built once,
// in the constructor, so a different list of prompts takes a new bar.
class PromptChip : public QAbstractButton {
public:
    PromptChip(const QString& prompt, QWidget* parent)
        : QAbstractButton(parent) {
        setText(prompt);
        setAccessibleName(prompt);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        clickOnEnter(this);
        setFont(AppTextStyles::body2Regular.font());
        // Measured with the font set just above, so setFont has to come first. A prompt 100 pixels
        // wide gives a chip of 100 + 2 * 8 = 116 by 32.
        const int width =
            fontMetrics().horizontalAdvance(prompt) + 2 * ImageActionsBar::kChipPadding;
        setFixedSize(width, ImageActionsBar::kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeRoles roles = AppTheme::rolesOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            painter.setOpacity(0.7);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(roles.surface);
        painter.drawRoundedRect(rect(), ImageActionsBar::kChipRadius, ImageActionsBar::kChipRadius);
        painter.setPen(roles.onSurface);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (_keyboardFocus && hasFocus()) {
            // A pressed chip is painted at 0.7; the ring goes back to full strength.
            painter.setOpacity(1.0);
            paintFocusRing(painter, QRectF(rect()), ImageActionsBar::kChipRadius,
                           AppTheme::colorsOf(this).systemInfo500);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        _keyboardFocus = isKeyboardFocusReason(event->reason());
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        _keyboardFocus = false;
        QAbstractButton::focusOutEvent(event);
    }

private:
    bool _keyboardFocus = false;
};

} // namespace

ImageActionsBar::ImageActionsBar(const QStringList& actions, QWidget* parent)
    : AppScrollArea(parent)
    , _actions(actions) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(kHeight);
    // The strip keeps its own size, so a row wider than the bar runs past its edge and can be
    // scrolled instead of being squeezed.
    setWidgetResizable(false);
    setAccessibleName(QStringLiteral("Быстрые вопросы"));
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kChipSpace);
    for (const QString& prompt : actions) {
        auto* chip = new PromptChip(prompt, strip);
        connect(chip, &QAbstractButton::clicked, this,
                [this, prompt] { Q_EMIT actionTriggered(prompt); });
        row->addWidget(chip);
    }
    // Sized only once the chips are in the row: chips 116 and 84 wide give 116 + 16 + 84 = 216.
    // The scroll area then takes ownership of the strip.
    strip->adjustSize();
    setWidget(strip);
}

QList<QAbstractButton*> ImageActionsBar::chips() const {
    return widget()->findChildren<QAbstractButton*>();
}

} // namespace kavex
