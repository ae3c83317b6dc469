// SPDX-License-Identifier: MIT
#include "presentation/page/settings/AppearanceSelector.h"

#include "presentation/shared/CustomCard.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"
#include "presentation/theme/AppThemeBuilder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kavex {
namespace {

// Offers the three appearance modes as a row of exclusive buttons in a card. The button group
// holds the selection, with each mode's enum value as its button id. A click marks the button and
// passes the mode to the surrounding AppThemeBuilder, while showing the widget goes the other way
// and marks the mode the current theme reports.
constexpr int kOptionHeight = 32;
constexpr int kOptionPadding = 10;
constexpr double kOptionRadius = 8;

// One of the three choices: the chosen one sits on the page colour, like a raised tab.
class AppearanceOption : public QAbstractButton {
public:
    explicit AppearanceOption(const QString& text) {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Tab alone gives focus, so a mouse click never leaves the ring behind.
        setFocusPolicy(Qt::TabFocus);
        setFont(AppTextStyles::footnoteSemiBold.font());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override {
        // A text 60 px wide asks for 80 by 32; the expanding policy then lets the option grow
        // sideways but not in height.
        return {fontMetrics().horizontalAdvance(text()) + 2 * kOptionPadding, kOptionHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeRoles roles = AppTheme::rolesOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked() || hasFocus()) {
            QPainterPath path;
            // The 2 px pen is centred on the path and reaches 1 px beyond it, so the 1 px inset
            // keeps the ring from being clipped.
            path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kOptionRadius,
                                kOptionRadius);
            if (isChecked()) {
                painter.fillPath(path, AppTheme::colorsOf(this).backgroundWhite);
            }
            if (hasFocus()) {
                painter.setPen(QPen(roles.link, 2));
                painter.drawPath(path);
            }
        }
        // Set again because the focus ring may have left the painter with the link colour.
        painter.setPen(roles.onSurface);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

AppearanceSelector::AppearanceSelector(QWidget* parent)
    : QWidget(parent)
    , _group(new QButtonGroup(this)) {
    setAccessibleName(QStringLiteral("Оформление"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new ThemedLabel(QStringLiteral("Оформление"), &AppThemeRoles::onSurface);
    title->setFont(AppTextStyles::body1Regular.font());
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    const std::pair<AppThemeMode, QString> options[] = {
        {AppThemeMode::system, QStringLiteral("Системное")},
        {AppThemeMode::light, QStringLiteral("Светлое")},
        {AppThemeMode::dark, QStringLiteral("Тёмное")},
    };
    for (const auto& [mode, text] : options) {
        auto* option = new AppearanceOption(text);
        // Using the enum value as the id lets option(), shownMode() and the click handler convert
        // with a plain cast.
        _group->addButton(option, int(mode));
        row->addWidget(option, 1);
    }
    column->addLayout(row);
    // idClicked comes from clicks and not from setChecked(), so marking the theme's mode in
    // showEvent() does not store it as a choice.
    connect(_group, &QButtonGroup::idClicked, this, [this](int id) { _choose(AppThemeMode(id)); });

    auto* card = new CustomCard(body, false);
    card->setCursor(Qt::ArrowCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // A starting mark, so that shownMode() has a checked button to read before the first show;
    // showEvent() replaces it with the theme's mode.
    _showMode(AppThemeMode::light);
}

QAbstractButton* AppearanceSelector::option(AppThemeMode mode) const {
    return _group->button(int(mode));
}

AppThemeMode AppearanceSelector::shownMode() const {
    return AppThemeMode(_group->checkedId());
}

void AppearanceSelector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Looked up on each show and not in the constructor, where the widget may have no parent yet.
    // Without a theme the last mark stays.
    if (const AppTheme* theme = AppTheme::of(this)) {
        _showMode(theme->mode());
    }
}

void AppearanceSelector::_choose(AppThemeMode mode) {
    _showMode(mode);
    // Without a builder around it the selector still moves its mark, but no mode is applied.
    if (AppThemeBuilder* builder = AppThemeBuilder::of(this)) {
        builder->chooseMode(mode);
    }
}

void AppearanceSelector::_showMode(AppThemeMode mode) {
    if (QAbstractButton* button = option(mode)) {
        // The group is exclusive, so checking this button unchecks the previous one.
        button->setChecked(true);
    }
}

} // namespace kavex
