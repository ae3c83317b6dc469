// SPDX-License-Identifier: MIT
#include "presentation/page/chat/HelloScreen.h"

#include "presentation/shared/AppLogo.h"
#include "presentation/shared/AppScrollArea.h"
#include "presentation/style/Animations.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kavex {

namespace {

// Builds a scrollable greeting column, a painted logo over two centred lines of text, and fades it
// in through an opacity effect. The constructor assembles the widgets and ties the animation's
// value to the effect. showEvent then starts the fade from zero, or shows the greeting at once
// when the animation duration comes out as zero or less. A finished fade leaves the effect
// disabled until the next show turns it on again.
class Logo : public QWidget {
public:
    Logo() { setFixedHeight(HelloScreen::kLogoHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        AppLogo::paint(painter, rect());
    }
};

class Line : public QLabel {
public:
    Line(const QString& text, const AppTextStyle& style)
        : QLabel(text)
        , _style(style) {
        setFont(style.font());
        setAlignment(Qt::AlignHCenter);
        setWordWrap(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // QLabel draws its text with the palette's WindowText, so the theme colour has to be in
        // the palette before the base class paints. Taking it here lets a plain repaint pick up a
        // changed theme.
        QPalette p = palette();
        p.setColor(QPalette::WindowText, AppTheme::colorsOf(this).textDark);
        setPalette(p);
        QLabel::paintEvent(event);
    }

private:
    AppTextStyle _style;
};

} // namespace

HelloScreen::HelloScreen(QWidget* parent)
    : QWidget(parent)
    , _effect(new QGraphicsOpacityEffect(this))
    , _fade(new QVariantAnimation(this)) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kSidePadding, kTopSpace, kSidePadding, kBottomSpace);
    layout->setSpacing(0);
    layout->addWidget(new Logo);
    layout->addSpacing(kLogoSpace);
    layout->addWidget(new Line(QStringLiteral("Привет!"), AppTextStyles::title2SemiBold));
    layout->addWidget(
        new Line(QStringLiteral("Чем я могу тебе помочь?"), AppTextStyles::title2Regular));
    layout->addStretch();

    auto* scroll = new AppScrollArea;
    scroll->setWidget(column);
    // The column takes the viewport's width, so the word-wrapped lines reflow; with the horizontal
    // bar off they could not be reached otherwise.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    setGraphicsEffect(_effect);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    connect(_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _effect->setOpacity(value.toDouble()); });
    // Faded in, the greeting paints itself again: an opacity effect keeps a picture of its
    // source that a resize (the drawer opening or closing) leaves where it was.
    connect(_fade, &QVariantAnimation::finished, this, [this] { _effect->setEnabled(false); });
}

void HelloScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const int duration = animations::duration(kFadeMs);
    // This branch never starts the animation, so finished will not come to disable the effect; the
    // end state is set here.
    if (duration <= 0) {
        _effect->setOpacity(1.0);
        _effect->setEnabled(false);
        return;
    }
    _effect->setEnabled(true);
    // The effect may still hold 1.0 from the last fade; zero goes in before the start so the
    // greeting does not flash.
    _effect->setOpacity(0.0);
    _fade->setDuration(duration);
    _fade->start();
}

} // namespace kavex
