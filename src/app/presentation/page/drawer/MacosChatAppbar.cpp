// SPDX-License-Identifier: MIT
#include "presentation/page/drawer/MacosChatAppbar.h"

#include "platform/window/FullScreenWatcher.h"
#include "platform/window/WindowChrome.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/page/drawer/DrawerToggle.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shared/AppLogo.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/shared/IconView.h"
#include "presentation/shared/NewChatButton.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppTheme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <functional>

namespace kavex {

namespace {

// Draws and lays out the title bar from the drawer's state and the bar's own width. Drawer
// changes, resizes and full-screen changes all lead to _relayout, which sets the new-chat button's
// opacity, places the toggle group and the settings button, centres the logo between them and lets
// _updateLogo decide on a fade. Clicks come back to _startNewChat and _openSettings, which both
// drop keyboard focus before acting. The full-screen watcher is attached on the first show inside
// a window, because it needs that window.
void dropFocus() {
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
}

// The logo image and its lettering, side by side.
class LogoView : public QWidget {
public:
    LogoView() {
        // Clicks on the logo fall through to the bar beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("Кавекс"));
    }

    [[nodiscard]] QSize sizeHint() const override {
        return {imageWidth() + MacosChatAppbar::kLogoGap + letteringRect().toRect().width(),
                MacosChatAppbar::kLogoHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int top = (height() - MacosChatAppbar::kLogoHeight) / 2;
        AppLogo::paint(painter, QRect(0, top, imageWidth(), MacosChatAppbar::kLogoHeight));
        // The rectangle comes back at the origin, so it is moved right of the image and centred
        // vertically by its own, smaller height.
        QRectF lettering = letteringRect();
        lettering.moveTo(imageWidth() + MacosChatAppbar::kLogoGap,
                         (height() - lettering.height()) / 2.0);
        SvgIcon::paint(painter, QStringLiteral("logo-lettering"), lettering,
                       AppTheme::colorsOf(this).textDark);
    }

private:
    [[nodiscard]] static int imageWidth() {
        return AppLogo::widthFor(MacosChatAppbar::kLogoHeight);
    }
    [[nodiscard]] static QRectF letteringRect() {
        // Fit the lettering into a generous box of the right height to learn its width.
        const QRectF box(0, 0, 20.0 * MacosChatAppbar::kLetteringHeight,
                         MacosChatAppbar::kLetteringHeight);
        const QRectF fitted = SvgIcon::fittedRect(QStringLiteral("logo-lettering"), box);
        // Drops the offset that fitting may add inside the box; callers need only the size.
        return QRectF(0, 0, fitted.width(), fitted.height());
    }
};

} // namespace

MacosChatAppbar::MacosChatAppbar(ControllerProvider& controllers, QWidget* parent)
    : QWidget(parent)
    , _controllers(controllers)
    , _drawer(controllers.read<MacosDrawerCubit>())
    , _group(new DrawerToggle([this] { _drawer.toggle(); }))
    , _newChat(new HoverButton(new NewChatButton([this] { _startNewChat(); })))
    , _newChatEffect(new QGraphicsOpacityEffect(_newChat))
    , _logo(new LogoView)
    , _logoEffect(new QGraphicsOpacityEffect(_logo))
    , _logoFade(new QVariantAnimation(this))
    , _settings(HoverButton::withIcon(QStringLiteral("settings"), kIconSize,
                                      QStringLiteral("Настройки"))) {
    setAccessibleName(QStringLiteral("Заголовок чата"));
    _group->setParent(this);
    auto* groupLayout = new QHBoxLayout(_group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    // The button's padding already adds to the visible distance, so it is taken off the spacing.
    groupLayout->setSpacing(kGroupGap - HoverButton::kPadding);
    auto* menu = new IconView(QStringLiteral("menu"), QSize(kIconSize, kIconSize));
    // Lets clicks on the icon reach the DrawerToggle that contains it.
    menu->setAttribute(Qt::WA_TransparentForMouseEvents);
    groupLayout->addWidget(menu);
    _group->setIcon(menu);
    groupLayout->addWidget(_newChat);
    _newChat->setAccessibleName(QStringLiteral("Новый чат"));
    _newChat->setGraphicsEffect(_newChatEffect);
    // The HoverButton takes the click and passes it to its content. The cast relies on the
    // NewChatButton given to it in the initializer list, so changing that content means changing
    // this too.
    connect(_newChat, &QAbstractButton::clicked, this,
            [this] { static_cast<NewChatButton*>(_newChat->content())->trigger(); });

    _logo->setParent(this);
    _logo->setGraphicsEffect(_logoEffect);
    // Starts hidden to agree with _logoWanted being false; the first _updateLogo on a wide bar
    // then fades it in.
    _logoEffect->setOpacity(0.0);
    _logo->hide();
    _logoFade->setDuration(kLogoFadeMs);
    // Hides the logo outright at zero opacity and shows it again with the first value above zero.
    connect(_logoFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _logoEffect->setOpacity(value.toDouble());
        _logo->setVisible(value.toDouble() > 0.0);
    });

    _settings->setParent(this);
    connect(_settings, &QAbstractButton::clicked, this, &MacosChatAppbar::_openSettings);

    // The cubit also signals while the drawer animates, so the inset and the button's opacity
    // follow it frame by frame.
    connect(&_drawer, &MacosDrawerCubit::stateChanged, this, &MacosChatAppbar::_relayout);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _relayout();
}

MacosChatAppbar::~MacosChatAppbar() = default;

QWidget* MacosChatAppbar::menuGroup() const {
    return _group;
}

// Makes room for the window buttons as the drawer closes. With a buttons inset of 80, an
// animationValue of 0.25 leaves a closed share of 0.75 and gives 60; a fully open drawer gives 0.
int MacosChatAppbar::groupInset() const {
    const double closedShare = 1.0 - _drawer.state().animationValue;
    return qRound(window_chrome::windowButtonsInset(_fullScreen) * closedShare);
}

double MacosChatAppbar::newChatOpacity() const {
    return 1.0 - _drawer.state().animationValue;
}

void MacosChatAppbar::setFullScreen(bool fullScreen) {
    if (_fullScreen != fullScreen) {
        _fullScreen = fullScreen;
        _relayout();
    }
}

QSize MacosChatAppbar::sizeHint() const {
    return {kLogoAboveWidth, kHeight};
}

// Zero width lets the bar shrink below the 600 of sizeHint, which is what makes the logo disappear
// on narrow windows.
QSize MacosChatAppbar::minimumSizeHint() const {
    return {0, kHeight};
}

void MacosChatAppbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppThemeData& colors = AppTheme::colorsOf(this);
    painter.fillRect(rect(), colors.backgroundWhite);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.systemNeutral100);
}

void MacosChatAppbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _relayout();
}

void MacosChatAppbar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Registers with the window once it is on screen; the watcher goes with the bar.
    if (!_fullScreenWatcher && window() != this) {
        _fullScreenWatcher = new FullScreenWatcher(window(), this);
        connect(_fullScreenWatcher, &FullScreenWatcher::fullScreenChanged, this,
                &MacosChatAppbar::setFullScreen);
        // The signal reports only later changes, so a window that is already full screen must be
        // read once here.
        setFullScreen(_fullScreenWatcher->isFullScreen());
    }
}

void MacosChatAppbar::_relayout() {
    const int barHeight = height() > 0 ? height() : kHeight;
    const double opacity = newChatOpacity();
    _newChatEffect->setOpacity(opacity);
    // Fully transparent, it must not catch the taps meant for the drawer toggle, nor the
    // keyboard.
    _newChat->setAttribute(Qt::WA_TransparentForMouseEvents, opacity <= 0.0);
    _newChat->setFocusPolicy(opacity <= 0.0 ? Qt::NoFocus : Qt::TabFocus);
    // Follows the open flag, which flips as soon as the drawer is toggled, while the opacity above
    // follows the animation.
    _group->setExpanded(_drawer.state().isOpen);

    // The new-chat button is only made transparent, never hidden, so the group keeps its full
    // width and the toggle's tap area does not change.
    const QSize group = _group->sizeHint();
    _group->setGeometry(kSidePadding + groupInset(), (barHeight - group.height()) / 2,
                        group.width(), group.height());
    const QSize settings = _settings->sizeHint();
    // The button's box overhangs the side margin by its padding, so that the icon inside lines up
    // with the margin.
    _settings->setGeometry(width() - kSidePadding - settings.width() + HoverButton::kPadding,
                           (barHeight - settings.height()) / 2, settings.width(),
                           settings.height());

    const QSize logo = _logo->sizeHint();
    // QRect::right() is the last pixel inside, hence the 1. The group and the settings button must
    // be placed first: free space from 100 to 700 puts a logo 200 wide at 300.
    const int freeLeft = _group->geometry().right() + 1;
    const int freeRight = _settings->geometry().left();
    _logo->setGeometry(freeLeft + (freeRight - freeLeft - logo.width()) / 2,
                       (barHeight - logo.height()) / 2, logo.width(), logo.height());
    _updateLogo();
    update();
}

void MacosChatAppbar::_updateLogo() {
    const bool wanted = width() > kLogoAboveWidth;
    // Runs on each relayout, so a fade under way is not restarted by every resize step; only
    // crossing the 600 limit gets past here.
    if (wanted == _logoWanted) {
        return;
    }
    _logoWanted = wanted;
    _logoFade->stop();
    // Stopping leaves the effect at the opacity last shown, so a reversed fade continues from
    // there without a jump.
    const double from = _logoEffect->opacity();
    const double to = wanted ? 1.0 : 0.0;
    // Scales the time by the distance left to keep the speed even: from 0.25 to 1 takes 150 of 200
    // ms.
    const int duration = int(animations::duration(kLogoFadeMs) * std::abs(to - from));
    // With animations off, or nothing left to fade, no value would be animated, so the end state
    // is set directly.
    if (duration <= 0) {
        _logoEffect->setOpacity(to);
        _logo->setVisible(wanted);
        return;
    }
    _logoFade->setStartValue(from);
    _logoFade->setEndValue(to);
    _logoFade->setDuration(duration);
    _logoFade->start();
}

void MacosChatAppbar::_startNewChat() {
    dropFocus();
    ChatCubit& chat = _controllers.read<ChatCubit>();
    // Generation is stopped while the old chat is still the current one.
    chat.stopGeneration();
    chat.newChat();
}

void MacosChatAppbar::_openSettings() {
    dropFocus();
    // Without a route stack around the bar, the click only drops focus.
    if (RouteStack* stack = RouteStack::of(this)) {
        stack->push(MacosSettingsModalRoute());
    }
}

} // namespace kavex
