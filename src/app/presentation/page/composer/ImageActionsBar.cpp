// SPDX-License-Identifier: MIT
#include "presentation/page/composer/ImageActionsBar.h"

#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace kavex {

namespace {

class PromptChip : public QAbstractButton {
public:
    PromptChip(const QString& prompt, QWidget* parent)
        : QAbstractButton(parent) {
        setText(prompt);
        setAccessibleName(prompt);
        setCursor(Qt::PointingHandCursor);
        setFont(AppTextStyles::body2Regular.font());
        const int width =
            fontMetrics().horizontalAdvance(prompt) + 2 * ImageActionsBar::kChipPadding;
        setFixedSize(width, ImageActionsBar::kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeData& colours = AppTheme::colorsOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            painter.setOpacity(0.7);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.backgroundGray);
        painter.drawRoundedRect(rect(), ImageActionsBar::kChipRadius, ImageActionsBar::kChipRadius);
        painter.setPen(colours.textAbsolutedark);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

ImageActionsBar::ImageActionsBar(const QStringList& actions, QWidget* parent)
    : QScrollArea(parent)
    , _actions(actions) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(kHeight);
    setWidgetResizable(false);
    setAccessibleName(QStringLiteral("Быстрые вопросы"));
    viewport()->setAutoFillBackground(false);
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
    strip->adjustSize();
    setWidget(strip);
}

QList<QAbstractButton*> ImageActionsBar::chips() const {
    return widget()->findChildren<QAbstractButton*>();
}

} // namespace kavex
