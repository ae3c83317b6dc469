// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/BaseDialog.h"

#include "presentation/page/dialogs/IconButton.h"
#include "presentation/router/RouteStack.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/shared/CustomButtonStyle.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace kavex {

namespace {

// Builds a confirmation card from plain data and ties its closing to the route stack it lives in.
// The constructor lays out labels, optional content and buttons from top to bottom; the cross
// stays outside the layout and is placed on resize. Esc and the cross both go through popNearest,
// while the buttons just run the callbacks they were given, so a callback that should close the
// card has to pop it itself. Colours are looked up at show and paint time, since the theme comes
// from the surrounding window.
QLabel* centredLabel(const QString& text, const AppTextStyle& style) {
    auto* label = new QLabel(text);
    label->setFont(style.font());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Loading and disabled states are read once, here; later changes go through actionButton() or
// secondaryButton(). An empty onPressed leaves a button that can be clicked without effect.
CustomButton* makeButton(const DialogActionButton& description, CustomButton::StyleFactory style) {
    auto* button = new CustomButton(description.text, std::move(style));
    button->setLoading(description.isLoading);
    button->setEnabled(!description.isDisabled);
    QObject::connect(button, &QAbstractButton::clicked, button, [run = description.onPressed] {
        if (run) {
            run();
        }
    });
    return button;
}

} // namespace

BaseDialog::BaseDialog(const QString& title, const std::optional<QString>& description,
                       QWidget* content, DialogActionButton action,
                       std::optional<DialogActionButton> secondaryAction, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(title);
    // The widget is 4 px wider than the card, 347 for a card of 343, to hold the overhanging
    // cross. The top and right margins grow by the same 4 px, which leaves 347 - 24 - 28 = 295 px
    // for the content.
    setFixedWidth(kCardWidth + kCloseOverhang);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding + kCloseOverhang, kPadding + kCloseOverhang,
                               kPadding);
    column->setSpacing(kSpacing);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, kTitleRoomForClose, 0);
    titleRow->addWidget(centredLabel(title, AppTextStyles::title2SemiBold));
    column->addLayout(titleRow);
    if (description) {
        column->addWidget(centredLabel(*description, AppTextStyles::body1Regular));
    }
    if (content != nullptr) {
        // The layout reparents the content, so the card owns it from here on.
        column->addWidget(content);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    if (secondaryAction) {
        _secondary = makeButton(*secondaryAction, [](const AppThemeData& colors) {
            return CustomButtonStyle::secondary(colors);
        });
        buttons->addWidget(_secondary, 1);
    }
    _action = makeButton(
        action, [](const AppThemeData& colors) { return CustomButtonStyle::primary(colors); });
    buttons->addWidget(_action, 1);
    column->addLayout(buttons);

    _close =
        new IconButton(QStringLiteral("Close"), kCloseIconSize, QStringLiteral("Закрыть"), this);
    connect(_close, &QAbstractButton::clicked, this, [this] { popNearest(this); });
    setFocusPolicy(Qt::StrongFocus);
}

QRect BaseDialog::cardRect() const {
    return rect().adjusted(0, kCloseOverhang, -kCloseOverhang, 0);
}

void BaseDialog::popNearest(const QWidget* widget) {
    if (RouteStack* stack = RouteStack::of(widget)) {
        stack->maybePop();
    }
}

void BaseDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel inwards puts the 1 px outline on pixel centres, so it stays sharp and inside
    // the card.
    card.addRoundedRect(QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(card, AppTheme::colorsOf(this).backgroundWhite);
    // The outline keeps the card apart from a dark page, where the dimming barely shows.
    painter.setPen(QPen(AppTheme::rolesOf(this).border, 1));
    painter.drawPath(card);
}

void BaseDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The palette is known only once the card is inside the themed window.
    const QColor text = AppTheme::colorsOf(this).textDark;
    // The search is recursive, so labels inside the caller's content are recoloured too.
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    // Esc reaches the card only from the focus inside it.
    QTimer::singleShot(0, this, [this] {
        // Waits one turn of the event loop and then respects a focus already given to something
        // inside the card.
        if (focusWidget() == nullptr) {
            setFocus(Qt::PopupFocusReason);
        }
    });
}

void BaseDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popNearest(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BaseDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At a width of 347 the cross starts at x = 323, y = 0 and sticks out 4 px past the card's top
    // and right edges.
    _close->move(width() - kCloseIconSize, 0);
    _close->raise();
}

} // namespace kavex
